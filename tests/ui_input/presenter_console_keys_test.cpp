#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/textctrl.h>

#include "support/settle.h"
#include "ui/presentation/presenter_console.h"

namespace lumora {
namespace {

using testing::settle;

void wait_a_moment() {
    for (int i = 0; i < 5; ++i) {
        wxMilliSleep(10);
        settle(1);
    }
}

class ConsoleKeys : public ::testing::Test {
protected:
    ConsoleKeys() {
        console = new PresenterConsole(nullptr);
        console->update_lesson(lesson);
        console->Show();
        console->Raise();
        settle();
    }
    ~ConsoleKeys() override {
        delete console;
        settle();
    }

    PresenterConsole* console;
    BoardPtr intro = std::make_shared<Board>(std::vector<ComponentPtr>{}, "Intro", "Homework");
    BoardPtr starter = std::make_shared<Board>(std::vector<ComponentPtr>{}, "Starter", "Sheets");
    Lesson lesson{{intro, starter}};
};

TEST_F(ConsoleKeys, TheFocusedNotesBoxIsLeftAloneAndAnUnfocusedOneFollowsTheBoard) {
    console->notes->SetFocus();
    wait_a_moment();
    ASSERT_TRUE(console->notes->HasFocus());
    lesson.current_index = 1;
    console->update_lesson(lesson);
    EXPECT_EQ(console->notes->GetValue(), "Homework");
    EXPECT_TRUE(console->summary->GetValue().StartsWith("Current board: 2 of 2 - Starter"));
    console->save_button->SetFocus();
    wait_a_moment();
    console->update_lesson(lesson);
    EXPECT_EQ(console->notes->GetValue(), "Sheets");
    EXPECT_EQ(console->notes_board, starter);
}

}  // namespace
}  // namespace lumora
