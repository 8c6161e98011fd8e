// F1 opens the keyboard commands, a fresh dialog each time, with the focus in the text.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editing_support.h"
#include "support/frame_commands.h"
#include "support/main_frame_fixture.h"
#include "ui/dialogs/keyboard_help_dialog.h"
#include "ui/main_frame/command_table.h"

namespace lumora::testing {
namespace {

using KeyboardHelpCommandTest = MainFrameTest;

TEST_F(KeyboardHelpCommandTest, TheHelpMenuItemShowsTheListAndChangesNothing) {
    auto& f = make_frame();
    spoken->clear();
    const std::string status = status_text();
    std::vector<const wxDialog*> shown;
    for (int i = 0; i < 2; ++i) {
        // The answer is queued before the menu item is chosen, because the command stays inside
        // the modal dialog until it is answered. The dialog is examined in the callback, while it
        // is certainly still open.
        prompter->answer_modal([&](wxDialog& d) {
            auto* help = dynamic_cast<KeyboardHelpDialog*>(&d);
            // An ASSERT would not compile in a lambda that returns a value, so the cast is
            // expected and then tested again before the pointer is used.
            EXPECT_NE(help, nullptr);
            if (help) {
                EXPECT_EQ(help->GetParent(), &f);
                EXPECT_EQ(help->text->GetValue().utf8_string(), keyboard_help_text());
                EXPECT_TRUE(focus_within_window_on(*help, help->text));
            }
            shown.push_back(&d);
            return wxID_OK;
        });
        choose(f, item_id(f, "Keyboard commands"));
        pump();
    }
    // Asserted because the next line reads the first entry.
    ASSERT_EQ(prompter->asked.size(), 2u);
    EXPECT_EQ(prompter->asked[0].text, "Keyboard commands");
    EXPECT_EQ(shown.size(), 2u);
    EXPECT_TRUE(spoken->empty());
    EXPECT_EQ(status_text(), status);
    EXPECT_FALSE(f.history->can_undo());
}

}  // namespace
}  // namespace lumora::testing
