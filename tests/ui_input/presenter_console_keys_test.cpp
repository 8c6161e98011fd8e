#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "support/settle.h"
#include "ui/presenter_console.h"

namespace lumora {
namespace {

using testing::settle;

void typed() {
    for (int i = 0; i < 5; ++i) {
        wxMilliSleep(10);
        settle(1);
    }
}

class ConsoleKeys : public ::testing::Test {
protected:
    ConsoleKeys() {
        console = new PresenterConsole(nullptr, [this](const std::string& notes, const BoardPtr& b) {
            saved.push_back(notes);
            saved_board = b;
        });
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
    std::vector<std::string> saved;
    BoardPtr saved_board;
    BoardPtr intro = std::make_shared<Board>(std::vector<ComponentPtr>{}, "Intro", "Homework");
    BoardPtr starter = std::make_shared<Board>(std::vector<ComponentPtr>{}, "Starter", "Sheets");
    Lesson lesson{{intro, starter}};
};

TEST_F(ConsoleKeys, TypedNotesTabbedAwayFromSurviveTheRefreshesAndAreSaved) {
    console->notes->SetFocus();
    console->notes->SetInsertionPointEnd();
    typed();
    ASSERT_TRUE(console->notes->HasFocus());
    wxUIActionSimulator sim;
    sim.Text(" check");
    typed();
    sim.Char(WXK_TAB);
    typed();
    ASSERT_EQ(wxWindow::FindFocus(), console->save_button);
    for (int i = 0; i < 4; ++i) {
        console->update_lesson(lesson);
    }
    EXPECT_EQ(console->notes->GetValue(), "Homework check");
    sim.Char(WXK_SPACE);
    typed();
    EXPECT_EQ(saved, std::vector<std::string>{"Homework check"});
    EXPECT_EQ(saved_board, intro);
}

TEST_F(ConsoleKeys, TheFocusedNotesBoxIsLeftAloneAndAnUnfocusedOneFollowsTheBoard) {
    console->notes->SetFocus();
    typed();
    ASSERT_TRUE(console->notes->HasFocus());
    lesson.current_index = 1;
    console->update_lesson(lesson);
    EXPECT_EQ(console->notes->GetValue(), "Homework");
    EXPECT_TRUE(console->summary->GetValue().StartsWith("Current board: 2 of 2 - Starter"));
    console->save_button->SetFocus();
    typed();
    console->update_lesson(lesson);
    EXPECT_EQ(console->notes->GetValue(), "Sheets");
    EXPECT_EQ(console->notes_board, starter);
}

}  // namespace
}  // namespace lumora
