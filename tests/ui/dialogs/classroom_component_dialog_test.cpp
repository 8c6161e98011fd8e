// The classroom component dialog: one block per kind, what `apply` writes, where the focus starts.
#include "ui/dialogs/classroom_component_dialog.h"

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/textctrl.h>

#include "dialog_support.h"

namespace lumora::testing {
namespace {

using ClassroomTest = DialogTest;

// Finds the control by its field key and gives null if it is not a text box. `check` and `choice`
// do the same for their classes.
wxTextCtrl* box(ClassroomComponentDialog& d, const std::string& key) {
    return dynamic_cast<wxTextCtrl*>(d.control(key));
}
wxCheckBox* check(ClassroomComponentDialog& d, const std::string& key) {
    return dynamic_cast<wxCheckBox*>(d.control(key));
}
wxChoice* choice(ClassroomComponentDialog& d, const std::string& key) {
    return dynamic_cast<wxChoice*>(d.control(key));
}
// Turns the state of a control into text, so that one table column can hold the expected value for
// text boxes, tick boxes and choices alike. Null or another class gives "?", which matches no row
// and so fails the comparison.
std::string value_of(wxWindow* control) {
    if (auto* text = dynamic_cast<wxTextCtrl*>(control)) return text->GetValue().utf8_string();
    if (auto* tick = dynamic_cast<wxCheckBox*>(control)) return tick->GetValue() ? "ticked" : "clear";
    if (auto* list = dynamic_cast<wxChoice*>(control)) {
        return list->GetStringSelection().utf8_string();
    }
    return "?";
}

// Blanks around the number are ignored and one sign is allowed. Anything else that is not an ASCII
// digit makes the whole text count as no number, so "12.5" gives the fallback and not 12.
TEST(WholeNumber, SignAndAsciiDigitsElseTheFallback) {
    using std::nullopt;
    constexpr auto max64 = std::numeric_limits<std::int64_t>::max();
    constexpr auto min64 = std::numeric_limits<std::int64_t>::min();
    struct Case {
        const char* typed;
        // An empty bound means no limit on that side. It also decides what a number too large for
        // 64 bits becomes.
        std::optional<std::int64_t> minimum, maximum;
        std::int64_t want;
    };
    const Case cases[] = {
        {"200", 10, 96, 96},
        {"4", 10, 96, 10},
        {" 40 ", 10, 96, 40},
        {"\t40\n", 10, 96, 40},
        {"+41", 10, 96, 41},
        {"12.5", 10, 96, 30},
        {"abc", 10, 96, 30},
        {"", 10, 96, 30},
        {"1e3", nullopt, nullopt, 30},
        {"3.0", nullopt, nullopt, 30},
        {"-", nullopt, nullopt, 30},
        {"1_000", nullopt, nullopt, 30},
        {"- 2", nullopt, nullopt, 30},
        {"\xd9\xa3", nullopt, nullopt, 30},  // an Arabic-Indic three
        {"-2", nullopt, nullopt, -2},
        {"150", 0, 100, 100},
        {"-5", 0, 100, 0},
        {"9223372036854775807", nullopt, nullopt, max64},
        {"-9223372036854775808", nullopt, nullopt, min64},
        // Beyond 64 bits: the bound on that side, or the fallback without one.
        {"9223372036854775808", 10, 96, 96},
        {"-99999999999999999999", 0, 100, 0},
        {"99999999999999999999", nullopt, nullopt, 30},
        {"-9223372036854775809", nullopt, nullopt, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The fallback 30 lies inside the bounds used in the table, so a result of 30 shows that
        // the text was refused, while 10, 96, 0 or 100 can show that a number was read and then
        // bounded.
        EXPECT_EQ(whole_number_or(c.typed, 30, c.minimum, c.maximum), c.want);
    }
    // A fallback outside the bounds is bounded too.
    EXPECT_EQ(whole_number_or("x", 200, 10, 96), 96);
}

// Each kind's block: title, then (key, control name, help, initial value) in creation order.
struct BlockRow {
    // Field key under which the dialog files the control, the same key as in the component's
    // dictionary form.
    const char* key;
    const char* name;
    // Expected as help text and as tooltip. It is empty for tick boxes and choices.
    const char* help;
    // The start value in the form that `value_of` gives, for example "ticked" for a tick box or
    // the shown entry for a choice.
    const char* value;
};
struct Block {
    const char* kind;
    // Fields set when the component is made. A row whose key is not listed here shows the default
    // of the kind, such as font size 28 for the list.
    Fields named;
    const char* title;
    std::vector<BlockRow> rows;
};

// Goes through the kinds with a block of their own and compares the controls by position, so the
// table rows must stand in creation order. That order matters to the user too, as the focus has to
// start on the first control.
TEST_F(ClassroomTest, EachKindShowsItsBlockAndStartsOnItsFirstControl) {
    const std::vector<Block> blocks = {
        {"question", {{"text", "Why?"}, {"font_size", 40}}, "Edit question",
         {{"text", "Question text", "Edit question text.", "Why?"},
          {"font_size", "Font size", "Edit font size.", "40"}}},
        {"list", {{"items", {"a", " b "}}, {"ordered", true}}, "Edit list",
         {{"items", "One item per line", "Edit one item per line.", "a\n b "},
          {"font_size", "Font size", "Edit font size.", "28"},
          {"ordered", "Numbered list instead of bullets", "", "ticked"}}},
        {"clock", {{"show_seconds", true}, {"use_24_hour", false}}, "Edit clock",
         {{"show_seconds", "Show seconds", "", "ticked"},
          {"use_24_hour", "Use 24-hour time", "", "clear"}}},
        {"date", {{"format_style", "weekday"}}, "Edit date",
         {{"format_style", "Date format", "", "Weekday: Saturday 22 August 2026"},
          {"font_size", "Font size", "Edit font size.", "32"}}},
        {"traffic_light", {{"state", "amber"}}, "Edit traffic light",
         {{"state", "Traffic light state", "", "amber"}}},
        {"progress", {{"value", 70}, {"label_text", "Reading"}}, "Edit progress",
         {{"label_text", "Label", "Edit label.", "Reading"},
          {"value", "Progress percentage, 0 to 100", "Edit progress percentage, 0 to 100.",
           "70"}}},
        {"reveal", {{"prompt", "P"}, {"answer", "A"}}, "Edit reveal",
         {{"prompt", "Hidden/prompt text", "Edit hidden/prompt text.", "P"},
          {"answer", "Revealed text", "Edit revealed text.", "A"},
          {"font_size", "Font size", "Edit font size.", "30"}}},
        {"scoreboard", {{"left_score", 3}, {"right_score", -1}}, "Edit scoreboard",
         {{"left_name", "Left/team A name", "Edit left/team a name.", "Team A"},
          {"left_score", "Left/team A score", "Edit left/team a score.", "3"},
          {"right_name", "Right/team B name", "Edit right/team b name.", "Team B"},
          {"right_score", "Right/team B score", "Edit right/team b score.", "-1"}}},
        {"random_picker", {{"names", {"Ann", "Bob"}}}, "Edit random picker",
         {{"names", "Pupil names, one per line", "Edit pupil names, one per line.",
           "Ann\nBob"}}},
    };
    for (const Block& block : blocks) {
        SCOPED_TRACE(block.kind);
        // The component is declared before the dialog, so it is destroyed after it and outlives
        // the dialog that edits it.
        ComponentPtr c = make_component(block.kind, block.named);
        ClassroomComponentDialog d(host, *c);
        EXPECT_EQ(d.GetTitle(), block.title);
        EXPECT_EQ(d.GetSize(), wxSize(620, 520));
        // Stops the test on a wrong count, because the loop below uses the row index on both
        // lists.
        ASSERT_EQ(d.controls.size(), block.rows.size());
        for (std::size_t i = 0; i < block.rows.size(); ++i) {
            const BlockRow& row = block.rows[i];
            SCOPED_TRACE(row.key);
            wxWindow* control = d.controls[i].second;
            EXPECT_EQ(d.controls[i].first, row.key);
            EXPECT_EQ(control->GetName(), row.name);
            EXPECT_EQ(control->GetHelpText(), row.help);
            EXPECT_EQ(control->GetToolTipText(), row.help);
            EXPECT_EQ(value_of(control), row.value);
            // Just the text boxes have a line mode to check. Tick boxes and choices skip this.
            if (auto* text = dynamic_cast<wxTextCtrl*>(control)) {
                // The multi-line boxes are the ones whose value may hold several lines.
                const bool multiline = std::string(row.key) == "text" ||
                                       std::string(row.key) == "items" ||
                                       std::string(row.key) == "prompt" ||
                                       std::string(row.key) == "answer" ||
                                       std::string(row.key) == "names";
                EXPECT_EQ(text->IsMultiLine(), multiline);
            }
        }
        auto* ok = d.FindWindow(wxID_OK);
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(ok->GetName(), "Save component changes");
        EXPECT_EQ(d.FindWindow(wxID_CANCEL)->GetName(), "Cancel component changes");
        // The default item is the button that Enter presses. Here it must not be OK, unlike in the
        // properties dialog.
        EXPECT_NE(d.GetDefaultItem(), ok);
        EXPECT_TRUE(shown_with_focus_on(d, d.controls.front().second));
        // Taken off the screen before the next block shows its own dialog and asks for the focus.
        d.Hide();
    }
}

// The order of the entries is part of the contract, since other tests select by index: 2 is "red"
// and 1 is the long date format.
TEST_F(ClassroomTest, ChoicesListTheirEntriesInOrder) {
    auto light = make_component("traffic_light", {{"state", "red"}});
    ClassroomComponentDialog lights(host, *light);
    wxChoice* state = choice(lights, "state");
    ASSERT_NE(state, nullptr);
    // `wxArrayString` takes a count and a plain array, so the 3 must match the number of strings
    // in the list. The temporary vector lives until the comparison is done.
    EXPECT_EQ(state->GetStrings(), wxArrayString(3, std::vector<wxString>{"green", "amber", "red"}.data()));
    EXPECT_EQ(state->GetSelection(), 2);

    auto date = make_component("date", {{"format_style", "long"}});
    ClassroomComponentDialog dates(host, *date);
    wxChoice* format = choice(dates, "format_style");
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->GetCount(), 3u);
    EXPECT_EQ(format->GetString(0), "Numeric: 22/08/2026");
    EXPECT_EQ(format->GetString(1), "Long: 22 August 2026");
    EXPECT_EQ(format->GetSelection(), 1);
}

// One edit: what is typed or chosen, then the component's dictionary form checked.
struct ApplyCase {
    const char* what;
    const char* kind;
    Fields named;
    std::function<void(ClassroomComponentDialog&)> edit;
    // Fields not listed here are still checked: they must keep the value they had before the edit.
    Fields want;  // keys of the dictionary form after apply
};

// The rules differ by field. List items lose their blank lines but keep the blanks inside a line,
// so "  apples  \n\n pears" gives "  apples  " and " pears", while picker names are trimmed as
// well. A blank progress label becomes "Progress", but an empty question stays empty. Numbers are
// bounded, and a text that is no whole number leaves the old value, so 44 stays after "12.5".
TEST_F(ClassroomTest, ApplyWritesEachKind) {
    // Makes an edit that replaces the text of one box. The inner function keeps the bare pointers,
    // so the arguments must outlive the table, as string literals do.
    const auto type = [](const char* key, const char* text) {
        return [key, text](ClassroomComponentDialog& d) {
            // `ChangeValue` sends no text event, unlike `SetValue`, so the result depends on what
            // `apply` finds in the box.
            box(d, key)->ChangeValue(wxString::FromUTF8(text));
        };
    };
    const std::vector<ApplyCase> cases = {
        {"font 200 stored as 96", "question", {{"font_size", 40}}, type("font_size", "200"),
         {{"font_size", 96}}},
        {"font 4 stored as 10", "reveal", Fields::object(), type("font_size", "4"),
         {{"font_size", 10}}},
        {"font with blanks", "list", Fields::object(), type("font_size", " 40 "),
         {{"font_size", 40}}},
        {"font 12.5 keeps the size", "date", {{"font_size", 44}}, type("font_size", "12.5"),
         {{"font_size", 44}}},
        {"question text as typed", "question", Fields::object(), type("text", "  Why?\n "),
         {{"text", "  Why?\n "}}},
        {"empty question allowed", "question", Fields::object(), type("text", ""), {{"text", ""}}},
        {"list lines keep their blanks", "list", Fields::object(),
         type("items", "  apples  \n\n pears"), {{"items", {"  apples  ", " pears"}}}},
        {"list of blank lines", "list", Fields::object(), type("items", "  \n\t\n"),
         {{"items", Fields::array()}}},
        {"list lines split at CR and CRLF", "list", Fields::object(), type("items", "a\r\nb\rc"),
         {{"items", {"a", "b", "c"}}}},
        {"numbered list", "list", Fields::object(),
         [](ClassroomComponentDialog& d) { check(d, "ordered")->SetValue(true); },
         {{"ordered", true}}},
        {"picker names trimmed", "random_picker", Fields::object(),
         type("names", "  Ann  \n\n Bob"), {{"names", {"Ann", "Bob"}}}},
        {"empty picker", "random_picker", {{"names", {"Ann"}}}, type("names", ""),
         {{"names", Fields::array()}}},
        {"blank progress label", "progress", Fields::object(), type("label_text", "   "),
         {{"label_text", "Progress"}}},
        {"progress label trimmed", "progress", Fields::object(), type("label_text", " Reading "),
         {{"label_text", "Reading"}}},
        {"progress 150", "progress", Fields::object(), type("value", "150"), {{"value", 100}}},
        {"progress -5", "progress", Fields::object(), type("value", "-5"), {{"value", 0}}},
        {"progress empty", "progress", {{"value", 70}}, type("value", ""), {{"value", 70}}},
        {"score -2", "scoreboard", Fields::object(), type("left_score", "-2"),
         {{"left_score", -2}}},
        {"score 1e3 keeps", "scoreboard", {{"right_score", 4}}, type("right_score", "1e3"),
         {{"right_score", 4}}},
        {"names as typed", "scoreboard", Fields::object(), type("left_name", " Red "),
         {{"left_name", " Red "}}},
        {"clock boxes", "clock", Fields::object(),
         [](ClassroomComponentDialog& d) {
             // Both boxes are set outright and not toggled, so the case does not depend on the
             // defaults of the clock.
             check(d, "show_seconds")->SetValue(true);
             check(d, "use_24_hour")->SetValue(false);
         },
         {{"show_seconds", true}, {"use_24_hour", false}}},
        {"date format long", "date", Fields::object(),
         [](ClassroomComponentDialog& d) { choice(d, "format_style")->SetSelection(1); },
         {{"format_style", "long"}}},
        {"untouched weekday", "date", {{"format_style", "weekday"}},
         [](ClassroomComponentDialog&) {}, {{"format_style", "weekday"}}},
        {"traffic light red", "traffic_light", Fields::object(),
         [](ClassroomComponentDialog& d) { choice(d, "state")->SetSelection(2); },
         {{"state", "red"}}},
        {"reveal texts", "reveal", {{"revealed", true}},
         [](ClassroomComponentDialog& d) {
             // `revealed` has no control in this dialog. The case makes it true beforehand to show
             // that `apply` leaves it alone.
             box(d, "prompt")->ChangeValue(" Q ");
             box(d, "answer")->ChangeValue("");
         },
         {{"prompt", " Q "}, {"answer", ""}, {"revealed", true}}},
    };
    for (const ApplyCase& c : cases) {
        SCOPED_TRACE(c.what);
        ComponentPtr component = make_component(c.kind, c.named);
        // Taken from the finished component, so it also holds the defaults for fields that `named`
        // leaves out. It must be read before `apply` changes the component.
        const Fields before = component->to_dict();
        ClassroomComponentDialog d(host, *component);
        c.edit(d);
        d.apply();
        // The expected form is the old one with the listed keys laid over it. For "font 200 stored
        // as 96" the font size goes from 40 to 96 and the rest stays equal.
        Fields want = before;
        for (const auto& [key, value] : c.want.items()) {
            want[key] = value;
        }
        // Comparing the whole dictionary also catches a write to a field that the edit did not
        // touch.
        EXPECT_EQ(component->to_dict(), want);
    }
}

// A kind without a block still gets a working dialog with a title, OK and Cancel. With no control
// to start on, the focus goes to OK, and `apply` must change nothing.
TEST_F(ClassroomTest, AnotherKindGetsOnlyTheButtons) {
    auto text = make_component("text", Fields::object());
    const Fields before = text->to_dict();
    ClassroomComponentDialog d(host, *text);
    EXPECT_EQ(d.GetTitle(), "Edit text");
    EXPECT_TRUE(d.controls.empty());
    // The two are OK and Cancel.
    EXPECT_EQ(panel_controls(d).size(), 2u);
    EXPECT_TRUE(shown_with_focus_on(d, d.FindWindow(wxID_OK)));
    d.apply();
    EXPECT_EQ(text->to_dict(), before);
}

}  // namespace
}  // namespace lumora::testing
