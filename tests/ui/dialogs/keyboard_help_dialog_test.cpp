// The keyboard help: its text, its two controls, focus and closing.
#include "ui/dialogs/keyboard_help_dialog.h"

#include <string>
#include <vector>

#include "core/pytext.h"
#include "dialog_support.h"
#include "ui/main_frame/command_table.h"

namespace lumora::testing {
namespace {

using KeyboardHelpTest = DialogTest;

// The text is cut into sections at empty lines and then into rows, so a missing, added or
// misplaced row shows up under its heading. The check against a final "\n\n" makes the empty lines
// separators and not terminators.
TEST(KeyboardHelpText, EightSectionsOfRowsBetweenEmptyLines) {
    const std::string& help = keyboard_help_text();
    EXPECT_EQ(text::length(help), 1894u);
    EXPECT_TRUE(text::starts_with(help, "Global commands\nF1: Keyboard commands\n"));
    EXPECT_TRUE(text::ends_with(help, "\nOverflow protection\nAccessibility menu: Choose Prevent "
                                      "overflow, Warn but allow, or Allow overflow silently\n"));
    EXPECT_FALSE(text::ends_with(help, "\n\n"));

    // The final newline is dropped first; otherwise the last section would split into an extra
    // empty line and count 2 rows in place of 1.
    const std::vector<std::string> sections = text::split(help.substr(0, help.size() - 1), "\n\n");
    const std::vector<std::string> headings = {"Global commands", "Add components", "Components",
                                               "Timers", "Interactive classroom components",
                                               "Lessons", "Tables", "Overflow protection"};
    // Rows without their heading: a section of 10 lines counts as 9.
    const std::vector<std::size_t> rows = {9, 4, 18, 5, 3, 8, 5, 1};
    // Stops the test on a mismatch, because the loop uses one index for all three vectors.
    ASSERT_EQ(sections.size(), headings.size());
    for (std::size_t i = 0; i < sections.size(); ++i) {
        SCOPED_TRACE(headings[i]);
        const std::vector<std::string> lines = text::split(sections[i], "\n");
        EXPECT_EQ(lines.front(), headings[i]);
        EXPECT_EQ(lines.size() - 1, rows[i]);
        // Starts at 1 to skip the heading. Every other line must hold a ": " between the keys and
        // what they do.
        for (std::size_t j = 1; j < lines.size(); ++j) {
            EXPECT_NE(lines[j].find(": "), std::string::npos) << lines[j];
        }
    }
    EXPECT_NE(help.find("\nMenu key in grid: Open cell actions\n"), std::string::npos);
    EXPECT_NE(help.find("\nCtrl+Down in board list: Move board later\n"), std::string::npos);
}

// The value is compared with keyboard_help_text() itself, so the control must not alter line
// breaks or drop the last one.
TEST_F(KeyboardHelpTest, ReadOnlyTextAndCloseButtonNamedForTheScreenReader) {
    KeyboardHelpDialog dialog(host, keyboard_help_text());
    EXPECT_EQ(dialog.GetTitle(), "Keyboard commands");
    EXPECT_EQ(dialog.GetSize(), wxSize(720, 560));
    EXPECT_EQ(dialog.GetParent(), host);
    const std::vector<wxWindow*> controls = panel_controls(dialog);
    ASSERT_EQ(controls.size(), 2u);
    EXPECT_EQ(controls[0], dialog.text);
    EXPECT_EQ(controls[1], dialog.close_btn);

    EXPECT_EQ(dialog.text->GetValue().utf8_string(), keyboard_help_text());
    EXPECT_TRUE(dialog.text->IsMultiLine());
    EXPECT_FALSE(dialog.text->IsEditable());
    EXPECT_EQ(dialog.text->GetName(), "Keyboard commands help");
    EXPECT_EQ(dialog.text->GetHelpText(),
              "Read-only list of keyboard commands grouped by section.");
    EXPECT_EQ(dialog.text->GetToolTipText(),
              "Read-only list of keyboard commands grouped by section.");

    EXPECT_EQ(dialog.close_btn->GetId(), wxID_OK);
    EXPECT_EQ(dialog.close_btn->GetLabel(), "Close");
    EXPECT_EQ(dialog.close_btn->GetName(), "Close keyboard commands");
    EXPECT_TRUE(dialog.close_btn->GetHelpText().empty());
}

// Both ways out must give wxID_OK. The guard in run_modal ends a stuck loop with -1, which would
// fail the comparison.
TEST_F(KeyboardHelpTest, FocusStartsInTheTextAndEscapeClosesAsCloseDoes) {
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "Close");
        KeyboardHelpDialog dialog(host, keyboard_help_text());
        // Recorded inside the modal loop and checked after it, so a wrong focus does not keep the
        // dialog from being closed.
        bool focus_in_text = false;
        const int result = run_modal(dialog, [&] {
            // The toolkit places the focus some time after the dialog appears, so it is awaited
            // before the key or click; closing first would leave nothing to read.
            focus_in_text = settled_when([&] { return focus_inside_on(dialog, dialog.text); });
            if (escape) {
                // press_key sends the key to the dialog's own hook, not to the text control.
                press_key(dialog, WXK_ESCAPE);
            } else {
                click(dialog.close_btn);
            }
        });
        EXPECT_TRUE(focus_in_text);
        EXPECT_EQ(result, wxID_OK);
        EXPECT_FALSE(dialog.IsShown());
    }
}

}  // namespace
}  // namespace lumora::testing
