// Reading runs only where the formatting can change gives what reading every character gives,
// after loading and after the edits a teacher makes.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include "components/models_text.h"
#include "services/access/richtext.h"

namespace lumora {
namespace {

// The runs as a character-by-character walk of the signatures finds them.
std::vector<TextStyleSpan> runs_by_character(wxTextCtrl& ctrl, std::int64_t default_size) {
    // The open run begins at start and closes at the first character that looks different. With
    // four characters of which the first two are bold, ch = 2 closes 0 to 2 and ch = 4 closes the
    // plain rest, which is not recorded. Empty text never enters the loop and gives no runs.
    std::vector<TextStyleSpan> spans;
    const long length = static_cast<long>(ctrl.GetValue().length());
    long start = 0;
    for (long ch = 1; ch <= length; ++ch) {
        const StyleSignature sig = style_signature(ctrl, start, default_size);
        // At ch == length there is no character left to compare, so the test falls through and the
        // last run is closed.
        if (ch < length && style_signature(ctrl, ch, default_size) == sig) {
            continue;
        }
        // A size is recorded only when it differs from the default, so a run whose sole feature is
        // the default size counts as plain.
        std::optional<std::int64_t> size;
        if (sig.size != default_size) {
            size = sig.size;
        }
        if (sig.bold || sig.italic || sig.underline || sig.foreground || sig.background || size) {
            spans.emplace_back(start, ch, sig.bold, sig.italic, sig.underline, sig.foreground,
                               sig.background, size);
        }
        start = ch;
    }
    return spans;
}

// Comparing the lists as text makes a failure print both of them in full.
std::string dumps(const std::vector<TextStyleSpan>& spans) {
    Fields list = Fields::array();
    for (const auto& span : spans) {
        list.push_back(span.to_dict());
    }
    return list.dump();
}

struct Edit {
    const char* name;
    std::function<void(wxTextCtrl&)> act;
};

void select_and(wxTextCtrl& ctrl, long from, long to, const StyleChanges& changes) {
    ctrl.SetSelection(from, to);
    apply_to_selection(ctrl, changes);
}

TEST(RichTextRuns, ReadingAtFormattingChangesMatchesReadingEveryCharacter) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "runs");
    auto* ctrl = new wxTextCtrl(frame, wxID_ANY, "", wxDefaultPosition, wxSize(600, 300),
                                wxTE_MULTILINE | wxTE_RICH2);
    TextComponent component("Hi \xF0\x9F\x98\x80 there,\nbold and bright words\n\nend",
                            Fields{{"font_size", 30}});
    // Offsets count the emoji as one character, so the second line starts at 12 and "end" is 35 to
    // 38. The first two runs overlap at 4 to 6, and 30 to 35 is left plain.
    component.spans = {{0, 6, true},
                       {4, 12, false, true, false, std::string("#FF0000")},
                       {12, 20, false, false, true, std::nullopt, std::string("#FFFF00"), 44},
                       {20, 25, true},
                       {25, 30, true},  // meets the run before it with the same look
                       {35, 38, false, false, false, std::nullopt, std::nullopt, 30}};
    // The edits act on one control in turn, so their offsets refer to the text left by the edits
    // before. By "highlight removed" 37 characters remain (38 + 3 + 2 - 6), and its selection to
    // 40 reaches past the end.
    const std::vector<Edit> edits = {
        {"loaded", [](wxTextCtrl&) {}},
        {"typed inside a run", [](wxTextCtrl& c) { c.SetInsertionPoint(14); c.WriteText("xyz"); }},
        {"typed at the end", [](wxTextCtrl& c) { c.SetInsertionPointEnd(); c.WriteText("!!"); }},
        {"deleted across runs", [](wxTextCtrl& c) { c.Remove(3, 9); }},
        {"bold over runs", [](wxTextCtrl& c) { select_and(c, 2, 18, {.bold = true}); }},
        {"size on part of a run",
         [](wxTextCtrl& c) { select_and(c, 15, 17, {.font_size = 60.0}); }},
        {"highlight removed",
         [](wxTextCtrl& c) { select_and(c, 0, 40, {.background = std::string()}); }},
        {"cleared", [](wxTextCtrl& c) { c.SetSelection(5, 22); clear_selection_formatting(c, 30); }},
        {"replaced over a selection",
         [](wxTextCtrl& c) { c.SetSelection(1, 8); c.WriteText("new words"); }},
    };
    apply_component_to_ctrl(*ctrl, component);
    for (const Edit& edit : edits) {
        edit.act(*ctrl);
        // Each size hides a different loaded run's size: 30 matches the run on "end", 44 the run
        // at 12 to 20.
        for (std::int64_t default_size : {30, 44}) {
            EXPECT_EQ(dumps(extract_spans(*ctrl, default_size)),
                      dumps(runs_by_character(*ctrl, default_size)))
                << edit.name << " at " << default_size;
        }
    }
    // Destroying the frame takes its child control with it.
    frame->Destroy();
}

}  // namespace
}  // namespace lumora
