// The text editor's controls, formatting commands, keys and `apply`.
#include <algorithm>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include "text_edit_fixture.h"

namespace lumora::testing {
namespace {

// Only builds the event; the test sends it to the control itself. Letters are given as capitals,
// as the toolkit reports them in a character hook, and the same event later tells through
// `GetSkipped` whether the handler passed the key on.
wxKeyEvent hook_key(int code, bool control = false, bool shift = false, bool alt = false) {
    wxKeyEvent event(wxEVT_CHAR_HOOK);
    event.m_keyCode = code;
    event.m_controlDown = control;
    event.m_shiftDown = shift;
    event.m_altDown = alt;
    return event;
}

// Every window under `window` in creation order, which is the tab order.
void windows_in_order(wxWindow* window, std::vector<wxWindow*>& out) {
    for (wxWindow* child : window->GetChildren()) {
        // The window goes in before its own children, so a composite control comes ahead of its
        // inner parts.
        out.push_back(child);
        windows_in_order(child, out);
    }
}

// One expected control. An empty `label` or `name` means it is not compared, since the toolkit
// gives some controls a default name of its own. `help` and `tooltip` are always compared, so an
// empty one there states that the control has none.
struct ControlRow {
    const char* kind;  // "static", "text", "button", "spin", "check"
    const char* label;
    const char* name;
    const char* help;
    const char* tooltip;
};

bool is_kind(wxWindow* w, const std::string& kind) {
    if (kind == "static") return dynamic_cast<wxStaticText*>(w) != nullptr;
    if (kind == "text") return dynamic_cast<wxTextCtrl*>(w) != nullptr;
    if (kind == "button") return dynamic_cast<wxButton*>(w) != nullptr;
    if (kind == "spin") return dynamic_cast<wxSpinCtrl*>(w) != nullptr;
    if (kind == "check") return dynamic_cast<wxCheckBox*>(w) != nullptr;
    // An unknown kind matches nothing, so a misspelt row in the table fails the test instead of
    // passing unnoticed.
    return false;
}

using TextEditDialogTest = TextEditFixture;

TEST_F(TextEditDialogTest, ControlsNamesAndTabOrderFollowTheTable) {
    TextEditDialog& d = open();
    EXPECT_EQ(d.GetTitle(), "Edit rich text");
    EXPECT_EQ(d.GetSize(), wxSize(760, 540));

    const char* wrap_tip = "When on, text wraps within the component. When off, long lines are "
                           "clipped and reported as visibility problems.";
    // The order of the rows is the tab order, and `controls` is matched to it by index. A new
    // control therefore needs its row at the right place here, and the fixed indexes 1 and 10
    // checked at the end of the test move if it comes before them.
    const std::vector<ControlRow> expected = {
        {"static", "Text. Select text then use the formatting buttons or shortcuts.", "", "", ""},
        {"text", "", "Rich text content", "Edit the pupil-facing rich text.",
         "Edit the pupil-facing rich text."},
        {"button", "Bold (Ctrl+B)", "Bold formatting", "", ""},
        {"button", "Italic (Ctrl+I)", "Italic formatting", "", ""},
        {"button", "Underline (Ctrl+U)", "Underline formatting", "", ""},
        {"button", "Highlight (Ctrl+Shift+H)", "Highlight formatting", "", ""},
        {"button", "Text colour", "Text colour", "", ""},
        {"button", "Clear formatting (Ctrl+Backslash)", "Clear formatting", "", ""},
        {"button", "Describe formatting (F9)", "Describe formatting", "", ""},
        {"static", "Default font size", "", "", ""},
        {"spin", "", "Default font size in points", "", ""},
        {"static", "Selection font size", "", "", ""},
        {"spin", "", "Selected text font size in points", "", ""},
        {"button", "Apply to selection", "Apply font size to selected text", "", ""},
        {"check", "Wrap text inside its box", "Wrap text inside its box", "", wrap_tip},
    };
    std::vector<wxWindow*> windows;
    // Must hold before `front()` is used below, so it stops the test at once.
    ASSERT_EQ(d.GetChildren().size(), 1u);  // one panel holds everything
    windows_in_order(d.GetChildren().front(), windows);
    // The controls of the table, leaving out the inner parts of composite controls.
    std::vector<wxWindow*> controls;
    for (wxWindow* w : windows) {
        if (w->GetParent() == d.GetChildren().front()) {
            controls.push_back(w);
        }
    }
    // The table has 15 rows and OK and Cancel follow, so at least 17 controls are needed; with
    // fewer, the indexing below would run past the end of the vector.
    ASSERT_GE(controls.size(), expected.size() + 2);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const ControlRow& row = expected[i];
        wxWindow* w = controls[i];
        SCOPED_TRACE(i);
        EXPECT_TRUE(is_kind(w, row.kind)) << row.kind;
        if (*row.label) {
            EXPECT_EQ(w->GetLabel(), row.label);
        }
        if (*row.name) {
            EXPECT_EQ(w->GetName(), row.name);
        }
        EXPECT_EQ(w->GetHelpText(), row.help);
        EXPECT_EQ(w->GetToolTipText(), row.tooltip);
    }
    // OK and Cancel close the order, placed as the toolkit places them.
    std::vector<int> closing = {controls[expected.size()]->GetId(),
                                controls[expected.size() + 1]->GetId()};
    // Platforms differ in which of the two buttons comes first. Sorting the ids, of which
    // `wxID_OK` is the lower, makes the check hold for either order.
    std::sort(closing.begin(), closing.end());
    EXPECT_EQ(closing, (std::vector<int>{wxID_OK, wxID_CANCEL}));
    EXPECT_EQ(d.GetDefaultItem(), d.FindWindow(wxID_OK));
    EXPECT_EQ(controls[1], d.text);
    EXPECT_EQ(controls[10], d.font_size);
    EXPECT_TRUE(d.text->IsMultiLine());
}

TEST_F(TextEditDialogTest, StartsFromTheComponentWithoutCheckingOrPreviewing) {
    // Uses values unlike the usual ones, an oversized font and clipped text, so a dialog that
    // showed its own defaults would be caught.
    make_component("Hello world", {{"font_size", 120}, {"wrap_mode", "clip"}});
    component().spans = {bold_run(0, 5)};
    TextEditDialog& d = open();
    flush();
    EXPECT_EQ(value(), "Hello world");
    EXPECT_EQ(dumps(extract_spans(ctrl(), 120)), dumps({bold_run(0, 5)}));
    // A stored size beyond the usual range stays, in both size controls.
    EXPECT_EQ(d.font_size->GetValue(), 120);
    EXPECT_EQ(d.selection_size->GetValue(), 120);
    EXPECT_FALSE(d.wrap_text->IsChecked());
    // Filling the control while opening must not count as an edit: nothing is sent to the checker
    // and no preview is waiting, yet the stored text is already the last safe one.
    EXPECT_TRUE(checker.checked.empty());
    EXPECT_FALSE(d.live_preview_scheduled());
    EXPECT_EQ(d.last_safe_text(), "Hello world");

    d.Show();
    // The focus arrives only as the toolkit handles events, so the test waits for it, and then
    // makes sure that showing the dialog and taking the focus started no check either.
    ASSERT_TRUE(pump_until([&] { return wxWindow::FindFocus() == d.text; }));
    EXPECT_EQ(wxWindow::FindFocus(), d.text);
    EXPECT_TRUE(checker.checked.empty());
}

// ---- Toggles and keys -----------------------------------------------------------------------------

TEST_F(TextEditDialogTest, ToggleJudgesTheSelectionByItsFirstCharacter) {
    // Only the first of the five selected characters is bold. As that one decides, the first
    // toggle turns bold off for the whole selection, and the second, which finds a plain first
    // character, turns it on for all five.
    component().spans = {bold_run(0, 1)};
    TextEditDialog& d = open();
    ctrl().SetSelection(0, 5);
    wxKeyEvent ctrl_b = hook_key('B', true);
    ctrl().ProcessWindowEvent(ctrl_b);
    EXPECT_EQ(spans(), std::vector<TextStyleSpan>{});
    EXPECT_EQ(last_said(), "Bold off for selection.");

    // Shift is not looked at: Ctrl+Shift+B toggles bold too.
    ctrl().SetSelection(0, 5);
    wxKeyEvent ctrl_shift_b = hook_key('B', true, true);
    ctrl().ProcessWindowEvent(ctrl_shift_b);
    EXPECT_EQ(dumps(spans()), dumps({bold_run(0, 5)}));
    EXPECT_EQ(last_said(), "Bold on for selection.");
    EXPECT_FALSE(ctrl_shift_b.GetSkipped());
    (void)d;
}

TEST_F(TextEditDialogTest, KeysRunTheirCommandsAndPassOthersOn) {
    // A key to send with the selection `from` to `to`; `consumed` is true when the handler keeps
    // the key and does not skip it. An empty `said` means nothing may be spoken.
    struct KeyCase {
        const char* name;
        wxKeyEvent event;
        long from, to;
        bool consumed;
        std::string said;
        std::string spans;
    };
    // The values after the start and end are bold, italic and underline, followed by text colour,
    // highlight and size.
    const TextStyleSpan italic{0, 5, false, true};
    const TextStyleSpan underline{0, 5, false, false, true};
    // Alt does not stop Ctrl+U, and Shift or Ctrl does not stop F9. Ctrl+H without Shift is not
    // the highlight command and must go on to the text control, as must a plain letter. Formatting
    // keys pressed without a selection are still consumed, so they speak the hint and do not reach
    // the text.
    const std::vector<KeyCase> cases = {
        {"Ctrl+I", hook_key('I', true), 0, 5, true, "Italic on for selection.", dumps({italic})},
        {"Ctrl+Alt+U", hook_key('U', true, false, true), 0, 5, true, "Underline on for selection.",
         dumps({underline})},
        {"Ctrl+H passes on", hook_key('H', true), 0, 5, false, "", "[]"},
        {"F9", hook_key(WXK_F9), 2, 2, true, "Formatting: 32 point, no additional formatting.", "[]"},
        {"Shift+F9", hook_key(WXK_F9, false, true), 2, 2, true,
         "Formatting: 32 point, no additional formatting.", "[]"},
        {"Ctrl+F9", hook_key(WXK_F9, true), 2, 2, true,
         "Formatting: 32 point, no additional formatting.", "[]"},
        {"Ctrl+B without a selection", hook_key('B', true), 3, 3, true, "Select some text first.",
         "[]"},
        {"Ctrl+Backslash without a selection", hook_key(92, true), 3, 3, true,
         "Select some text first.", "[]"},
        {"a letter", hook_key('B'), 0, 5, false, "", "[]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh component and dialog for each case, made in this order because the dialog takes
        // its text from the component; formatting from one key cannot then show up in the next.
        make_component("Hello world");
        said.clear();
        open();
        ctrl().SetSelection(c.from, c.to);
        // Handling an event changes its skipped flag and the cases are const, so a copy is sent.
        wxKeyEvent event = c.event;
        ctrl().ProcessWindowEvent(event);
        EXPECT_EQ(!event.GetSkipped(), c.consumed);
        EXPECT_EQ(last_said(), c.said);
        EXPECT_EQ(dumps(spans()), c.spans);
    }
    // None of these keys may open a colour dialog, least of all Ctrl+H, which is one modifier away
    // from the one that does.
    EXPECT_TRUE(prompter.asked.empty());
}

TEST_F(TextEditDialogTest, CtrlShiftHAsksForTheHighlightColour) {
    open();
    // The answer is set up before the key is sent, because the handler asks for the colour while
    // the event is still being processed.
    prompter.answer_colour(wxColour(255, 255, 0));
    ctrl().SetSelection(6, 11);
    wxKeyEvent event = hook_key('H', true, true);
    ctrl().ProcessWindowEvent(event);
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked[0].text, "Choose highlight colour");
    EXPECT_EQ(prompter.asked[0].initial, wxColour(255, 255, 0));
    EXPECT_EQ(last_said(), "Applied highlight #FFFF00 to selection.");
    EXPECT_EQ(dumps(spans()),
              dumps({{6, 11, false, false, false, std::nullopt, YELLOW}}));
}

// ---- Colours ------------------------------------------------------------------------------------

TEST_F(TextEditDialogTest, ColourCommandsAskFirstThenApplyOrExplain) {
    struct ColourCase {
        const char* name;
        bool highlight;
        long from, to;
        bool cancel;
        std::string title;
        wxColour initial;
        std::vector<std::string> said;
        std::string spans;
    };
    // The colour is asked for before the selection is looked at: with the caret at 4 and nothing
    // selected, the dialog still opens once and only then comes "Select some text first.".
    // Cancelling says nothing and changes nothing. The picker starts at black for text and at
    // yellow for a highlight.
    const std::vector<ColourCase> cases = {
        {"text colour", false, 0, 5, false, "Choose text colour", wxColour(0, 0, 0),
         {"Applied text colour #FF0000 to selection."},
         dumps({{0, 5, false, false, false, std::string("#FF0000")}})},
        {"highlight without a selection", true, 4, 4, false, "Choose highlight colour",
         wxColour(255, 255, 0), {"Select some text first."}, "[]"},
        {"cancelled colour dialog", false, 0, 5, true, "Choose text colour", wxColour(0, 0, 0),
         {}, "[]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        said.clear();
        // The prompter keeps its record from case to case, so it is emptied here for the count of
        // one below to mean this case alone.
        prompter.asked.clear();
        // Opened anew for each case and never applied, so the red run of the first case is gone
        // when the second expects no runs.
        TextEditDialog& d = open();
        if (c.cancel) {
            prompter.cancel_colour();
        } else {
            prompter.answer_colour(wxColour(255, 0, 0));
        }
        ctrl().SetSelection(c.from, c.to);
        c.highlight ? d.on_highlight_colour() : d.on_text_colour();
        ASSERT_EQ(prompter.asked.size(), 1u);
        EXPECT_EQ(prompter.asked[0].kind, "colour");
        EXPECT_EQ(prompter.asked[0].text, c.title);
        EXPECT_EQ(prompter.asked[0].initial, c.initial);
        EXPECT_EQ(said, c.said);
        EXPECT_EQ(dumps(spans()), c.spans);
    }
}

// ---- Clearing, selection size, describing ----------------------------------------------------------

TEST_F(TextEditDialogTest, ClearingAndSelectionSizeUseTheCurrentSizes) {
    // The run has its own size of 48 beside its styles and colours, so clearing has a size to take
    // away as well.
    component().spans = {{0, 5, true, true, false, std::string("#FF0000"), YELLOW, 48}};
    TextEditDialog& d = open("allow");
    // Changed after opening, so clearing must use the size now in the control, not the one the
    // dialog opened with.
    d.font_size->SetValue(40);
    ctrl().SetSelection(0, 5);
    d.on_clear_formatting();
    EXPECT_EQ(last_said(), "Formatting cleared from selection.");
    EXPECT_EQ(spans(), std::vector<TextStyleSpan>{});  // plain at the new default size

    // Unlike the default of 40, so the run has to carry its own size of 60; its styles and colours
    // stay unset.
    d.selection_size->SetValue(60);
    ctrl().SetSelection(6, 11);
    d.on_selection_size();
    EXPECT_EQ(last_said(), "Selection set to 60 point.");
    EXPECT_EQ(dumps(spans()), dumps({{6, 11, false, false, false, std::nullopt, std::nullopt, 60}}));

    ctrl().SetSelection(3, 3);
    // Runs both commands through member pointers with only a caret at 3. `said` is emptied each
    // time, so the hint must be spoken exactly once by each.
    for (auto command : {&TextEditDialog::on_clear_formatting, &TextEditDialog::on_selection_size}) {
        said.clear();
        (d.*command)();
        EXPECT_EQ(said, std::vector<std::string>{"Select some text first."});
    }
}

TEST_F(TextEditDialogTest, DescribeSpeaksTheCharacterAtTheInsertionPoint) {
    // Styles only the last of eleven characters, from 10 up to but not including 11, so the
    // description shows which character was read. With the insertion point at 11 there is no
    // character after it, and the one before must be used.
    component().spans = {{10, 11, true, false, false, std::nullopt, YELLOW}};
    TextEditDialog& d = open();
    ctrl().SetInsertionPointEnd();  // after the last character: the last one is described
    d.on_describe_formatting();
    EXPECT_EQ(last_said(), "Formatting: 32 point, bold, highlight #FFFF00.");
    // The plain first character has no size of its own, so its description follows the control at
    // once and says 40 point before anything is applied.
    d.font_size->SetValue(40);
    ctrl().SetInsertionPoint(0);
    d.on_describe_formatting();
    EXPECT_EQ(last_said(), "Formatting: 40 point, no additional formatting.");

    // Empty text has no character to describe, so the sentence says so and gives the default size
    // alone.
    make_component("");
    TextEditDialog& empty = open();
    empty.on_describe_formatting();
    EXPECT_EQ(last_said(), "Formatting: Empty text. 32 point.");
}

// ---- apply and Cancel ---------------------------------------------------------------------------

TEST_F(TextEditDialogTest, ApplyWritesTheWholeTextFlagsIntoRuns) {
    // Bold is stored here as a flag for the whole text and not as a run. Applying must turn the
    // flag off and put bold into the runs, or the text would lose its weight.
    make_component("Hello world", {{"bold", true}, {"font_size", 30}});
    TextEditDialog& d = open();
    d.font_size->SetValue(36);
    d.wrap_text->SetValue(false);
    d.apply();
    EXPECT_FALSE(component().bold);
    EXPECT_FALSE(component().underline);
    EXPECT_EQ(component().font_size, 36);
    EXPECT_EQ(component().wrap_mode, "clip");
    ASSERT_FALSE(component().spans.empty());
    // Walks the runs in order: each must start where the one before ended, beginning at 0. Ending
    // at 11, the length of "Hello world", then shows that bold covers the whole text with no gap
    // or overlap.
    std::int64_t covered = 0;
    for (const auto& span : component().spans) {
        EXPECT_TRUE(span.bold);
        EXPECT_EQ(span.start, covered);
        covered = span.end;
    }
    EXPECT_EQ(covered, 11);

    // Starts with a bold flag and a stored run of three characters over no text at all. Neither
    // may leave a run behind, since there is nothing for it to cover.
    make_component("", {{"bold", true}, {"spans", Fields::array({bold_run(0, 3).to_dict()})}});
    open().apply();
    EXPECT_EQ(component().text, "");
    EXPECT_TRUE(component().spans.empty());
    EXPECT_EQ(component().wrap_mode, "wrap");
}

TEST_F(TextEditDialogTest, CancelAfterFormattingLeavesTheComponentAsItWas) {
    component().spans = {bold_run(0, 5)};
    // Taken before the dialog opens, so comparing the whole dictionary at the end catches a change
    // to any field it holds, not only those edited here.
    const Fields before = component().to_dict();
    TextEditDialog& d = open();
    prompter.answer_colour(wxColour(255, 0, 0));
    ctrl().SetSelection(0, 11);
    // Mixes formatting, colour, clearing, typing and a size change, since each takes its own route
    // through the dialog and none may write to the component before `apply`.
    d.format("italic");
    d.on_text_colour();
    d.on_clear_formatting();
    type(" and more");
    d.font_size->SetValue(50);
    // Shows that the edits really left a preview waiting; without this, the check after Cancel
    // could pass with nothing to stop. Cancel has to drop the waiting preview so that it does not
    // run for a dialog already dismissed.
    EXPECT_TRUE(d.live_preview_scheduled());
    press(wxID_CANCEL);
    EXPECT_FALSE(d.live_preview_scheduled());
    EXPECT_EQ(component().to_dict(), before);
}

}  // namespace
}  // namespace lumora::testing
