// Text typed into the editor as the keyboard types it: the style it shows in, and the size the
// overflow guard measures it at.
#include <optional>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>

#include "core/pytext.h"
#include "services/layout/overflow_guard.h"
#include "text_edit_fixture.h"

namespace lumora::testing {
namespace {

using TextEditTypingTest = TextEditFixture;

// What a key press puts into the control: the text inserted at the caret, as the user types it.
void type_at(wxTextCtrl& ctrl, long position, const std::string& typed) {
    ctrl.SetInsertionPoint(position);
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(ctrl.GetConnectWidget()));
    for (char32_t letter : text::to_u32(typed)) {
        const std::string utf8 = text::to_utf8(std::u32string(1, letter));
        gtk_text_buffer_insert_interactive_at_cursor(buffer, utf8.data(),
                                                     static_cast<gint>(utf8.size()), TRUE);
    }
}

// The size and weight a character shows in.
struct Shown {
    int size = 0;
    bool bold = false;
    bool operator==(const Shown&) const = default;
};

Shown shown_at(wxTextCtrl& ctrl, long position) {
    wxTextAttr attr;
    EXPECT_TRUE(ctrl.GetStyle(position, attr));
    return {attr.HasFontSize() ? attr.GetFontSize() : 0,
            attr.HasFontWeight() && attr.GetFontWeight() == wxFONTWEIGHT_BOLD};
}

TEST_F(TextEditTypingTest, TypedLettersTakeTheStyleOfTheTextAtTheCaret) {
    struct Case {
        const char* what;
        std::string text;
        Fields named;
        long at;
        std::string typed;
        Shown shown;              // of every typed letter
        std::vector<TextStyleSpan> spans_after;  // as the editor reads them back
    };
    const std::vector<Case> cases = {
        {"plain 36-point text, at the end", "Big Question", Fields{{"font_size", 36}}, 12, "s",
         {36, false}, {}},
        {"the end of a bold run", "Big Question",
         Fields{{"font_size", 36}, {"spans", {{{"start", 0}, {"end", 3}, {"bold", true}}}}}, 3,
         "gest", {36, true}, {bold_run(0, 7)}},
        {"plain text after a bold run", "Big Question",
         Fields{{"font_size", 36}, {"spans", {{{"start", 0}, {"end", 3}, {"bold", true}}}}}, 4,
         "Hard ", {36, false}, {bold_run(0, 3)}},
        {"the start, before a bold run", "Big Question",
         Fields{{"font_size", 36}, {"spans", {{{"start", 0}, {"end", 3}, {"bold", true}}}}}, 0,
         "A ", {36, true}, {bold_run(0, 5)}},
        {"a run raised to 38 point", "Fractions",
         Fields{{"font_size", 24}, {"spans", {{{"start", 0}, {"end", 9}, {"font_size", 38}}}}}, 9,
         " of", {38, false}, {sized_run(0, 12, 38)}},
        {"an empty text at 36 point", "", Fields{{"font_size", 36}}, 0, "Hi", {36, false}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        make_component(c.text, c.named);
        open("allow", false, false);
        type_at(ctrl(), c.at, c.typed);
        flush();
        const long typed = static_cast<long>(text::length(c.typed));
        for (long i = 0; i < typed; ++i) {
            EXPECT_EQ(shown_at(ctrl(), c.at + i), c.shown) << "letter " << i;
        }
        EXPECT_EQ(dumps(spans()), dumps(c.spans_after));
    }
}

// The question comes at the very letter with which the text, all of it at 36 point as pupils
// see it, no longer fits its box; the editor's own default size is 24 point.
TEST_F(TextEditTypingTest, TheGuardAsksWhereThe36PointTextOverflows) {
    const wxSize board(1600, 900);
    wxBitmap bitmap(board, 32);
    wxMemoryDC dc(bitmap);
    const Fields box{
        {"x", 0.1}, {"y", 0.1}, {"width", 0.5}, {"height", 0.15}, {"wrap_mode", "wrap"}};
    const std::string start = "Fractions";
    const std::string typed = " of shapes: halves, thirds and quarters of circles and squares";

    // Where the text at 36 point first overflows, letter by letter.
    std::optional<std::string> first_over;
    std::string expected_message;
    for (std::size_t n = 1; n <= text::length(typed) && !first_over; ++n) {
        Fields named = box;
        named["font_size"] = 36;
        TextComponent plain(start + text::to_utf8(text::to_u32(typed).substr(0, n)), named);
        const OverflowResult result = text_overflow(dc, plain, board);
        if (!result.fits()) {
            first_over = plain.text;
            expected_message = result.message();
        }
    }
    ASSERT_TRUE(first_over) << "the typed text never overflows its box";

    Fields named = box;
    named["font_size"] = 24;
    named["spans"] = {{{"start", 0}, {"end", 9}, {"font_size", 36}}};
    make_component(start, named);
    std::optional<std::string> asked_at;
    TextEditDialog::FitChecker checker = [&](const TextComponent& candidate) {
        OverflowResult result = text_overflow(dc, candidate, board);
        if (!result.fits() && !asked_at) {
            asked_at = candidate.text;
        }
        return result;
    };
    prompter.answer_overflow("stop");
    auto dialog = std::make_unique<TextEditDialog>(nullptr, component(), announcer, "prevent",
                                                   checker, TextEditDialog::LivePreview(),
                                                   prompter);
    for (char32_t letter : text::to_u32(typed)) {
        if (asked_at) {
            break;
        }
        type_at(*dialog->text, dialog->text->GetLastPosition(),
                text::to_utf8(std::u32string(1, letter)));
        flush();
    }
    ASSERT_TRUE(asked_at) << "never asked";
    EXPECT_EQ(*asked_at, *first_over);
    ASSERT_EQ(overflow_asks(), 1u);
    EXPECT_EQ(prompter.asked.back().text.utf8_string(), expected_message);
    // Stop kept the text that fitted, the letter before.
    const std::u32string over = text::to_u32(*first_over);
    EXPECT_EQ(dialog->text->GetValue().utf8_string(),
              text::to_utf8(over.substr(0, over.size() - 1)));
}

}  // namespace
}  // namespace lumora::testing
