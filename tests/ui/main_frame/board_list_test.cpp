/*
 * Checks the board list of the main window: its rows, switching between boards, and the keys it
 * handles itself. Switches go through switch_board, after which the lesson's index, the frame's
 * board, the preview and the selected row have to agree. Keys are handed straight to the list's
 * handler as made-up events, so no test depends on keyboard focus.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/listbox.h>

#include "support/main_frame_fixture.h"
#include "ui/presentation/board_canvas.h"

namespace lumora::testing {
namespace {

using BoardListTest = MainFrameTest;

std::vector<std::string> rows_of(const wxListBox& list) {
    std::vector<std::string> rows;
    for (unsigned i = 0; i < list.GetCount(); ++i) {
        rows.push_back(list.GetString(i).utf8_string());
    }
    return rows;
}

// Returns whether the handler skipped the event: true means the key was passed on to the list's
// own handling, false that it was used up here.
bool key(MainFrame& f, int code, bool ctrl = false) {
    wxKeyEvent event(wxEVT_CHAR_HOOK);
    event.m_keyCode = code;
    event.SetControlDown(ctrl);
    f.on_board_list_key(event);
    return event.GetSkipped();
}

TEST_F(BoardListTest, RowsAreNumberedNamesWithTheCurrentBoardSelected) {
    auto& f = make_frame();
    EXPECT_EQ(rows_of(*f.board_list), (std::vector<std::string>{"1. Board 1"}));
    EXPECT_EQ(f.board_list->GetSelection(), 0);
    install(f, {"Starter", "", "Plenary"}, 2);
    // A board without a name keeps its number, with the space after it.
    EXPECT_EQ(rows_of(*f.board_list), (std::vector<std::string>{"1. Starter", "2. ", "3. Plenary"}));
    EXPECT_EQ(f.board_list->GetSelection(), 2);
}

TEST_F(BoardListTest, SwitchingClampsAndSpeaksTheLongSentence) {
    auto& f = make_frame();
    install(f, {"Board 1", "Board 2", "Board 3", "Board 4"});
    // Out-of-range indices are clamped: with four boards, 99 becomes 3 and -5 below becomes 0.
    f.switch_board(99);
    EXPECT_EQ(f.lesson->current_index, 3);
    EXPECT_EQ(f.board, f.lesson->boards[3]);
    EXPECT_EQ(f.preview->board(), f.board);
    EXPECT_EQ(f.board_list->GetSelection(), 3);
    EXPECT_EQ(spoken->back(), "Board 4 of 4. Board 4. 0 components.");
    f.switch_board(-5);
    EXPECT_EQ(spoken->back(), "Board 1 of 4. Board 1. 0 components.");
    f.board->add(std::make_shared<QuestionComponent>());
    // The board is already current, so the short sentence without the component count is spoken,
    // even though a component was just added.
    f.switch_board(0);
    EXPECT_EQ(spoken->back(), "Board 1 of 4. Board 1.");
}

TEST_F(BoardListTest, AnotherBoardObjectAtTheSameIndexGetsTheFullSwitch) {
    auto& f = make_frame();
    install(f, {"Board 1", "Board 2"});
    // Puts a new object at the current index. If the switch compared indices alone, the frame and
    // the preview would keep the replaced board.
    f.lesson->boards[0] = std::make_shared<Board>(
        std::vector<ComponentPtr>{std::make_shared<QuestionComponent>()}, "Replaced");
    f.switch_board(0);
    EXPECT_EQ(f.board, f.lesson->boards[0]);
    EXPECT_EQ(f.preview->board(), f.board);
    EXPECT_EQ(f.component_list->GetCount(), 1u);
    EXPECT_EQ(spoken->back(), "Board 1 of 2. Replaced. 1 components.");
}

TEST_F(BoardListTest, ASilentSwitchChangesEverythingAndSaysNothing) {
    auto& f = make_frame();
    install(f, {"Board 1", "Board 2"});
    const auto said = spoken->size();
    f.switch_board(1, false);
    EXPECT_EQ(spoken->size(), said);
    EXPECT_EQ(f.board, f.lesson->boards[1]);
    EXPECT_EQ(f.board_list->GetSelection(), 1);
}

TEST_F(BoardListTest, SwitchingIsNoUndoStepAndUndoReturnsToTheBoardOfTheChange) {
    auto& f = make_frame();
    install(f, {"Board 1", "Board 2", "Board 3", "Board 4"});
    f.switch_board(1);
    EXPECT_FALSE(f.history->can_undo());
    f.board->name = "Changed";
    // Recorded while index 1 is current; the switch to index 3 that follows is not recorded.
    f.history->record(*f.lesson);
    f.switch_board(3);
    const LessonPtr before = f.history->undo();
    ASSERT_TRUE(before);
    // The undone state points at the board that was changed, neither at 0, where the lesson
    // started, nor at 3, where the user went afterwards.
    EXPECT_EQ(before->current_index, 1);
    EXPECT_EQ(before->boards[1]->name, "Board 2");
}

TEST_F(BoardListTest, DeleteAsksThenDeletesTheBoardOfTheSelectedRow) {
    auto& f = make_frame();
    install(f, {"Board 1", "Starter", "Plenary"});
    // SetSelection sends no event, so the first board stays current while the third row is
    // selected. The key has to act on the row.
    f.board_list->SetSelection(2);
    prompter->answer_message(wxYES);
    EXPECT_FALSE(key(f, WXK_DELETE));
    ASSERT_EQ(prompter->asked.size(), 1u);
    EXPECT_EQ(prompter->asked[0].text, "Delete board 3, Plenary?");
    EXPECT_EQ(prompter->asked[0].caption, "Delete board");
    // No is the default button, so a stray Enter does not delete the board.
    EXPECT_EQ(prompter->asked[0].style, wxYES_NO | wxNO_DEFAULT | wxICON_WARNING);
    EXPECT_EQ(spoken->back(), "Deleted Plenary. Board 2 of 2: Starter.");
    EXPECT_EQ(f.lesson->boards.size(), 2u);
}

TEST_F(BoardListTest, DeleteAnsweredNoChangesNothing) {
    auto& f = make_frame();
    install(f, {"Intro"});
    prompter->answer_message(wxNO);
    // The numeric pad's Delete counts as well. With a single board the question speaks of
    // clearing, since the lesson keeps one.
    key(f, WXK_NUMPAD_DELETE);
    EXPECT_EQ(prompter->asked[0].text,
              "Clear the only board, Intro? This removes all components from it.");
    EXPECT_EQ(prompter->asked[0].caption, "Clear board");
    EXPECT_EQ(spoken->back(), "Board deletion cancelled.");
    EXPECT_EQ(f.board->name, "Intro");
    EXPECT_FALSE(f.history->can_undo());
}

TEST_F(BoardListTest, CtrlArrowsMoveTheBoardWithinTheList) {
    auto& f = make_frame();
    install(f, {"A", "B", "C"});
    const auto said = spoken->size();
    EXPECT_TRUE(key(f, WXK_UP, true));  // the first row: passed on, silent
    EXPECT_EQ(spoken->size(), said);
    f.switch_board(2);
    // At the last row the key is used up and the refusal spoken, unlike Ctrl+Up on the first row.
    EXPECT_FALSE(key(f, WXK_DOWN, true));
    EXPECT_EQ(spoken->back(), "Board cannot move further in that direction.");
    EXPECT_FALSE(key(f, WXK_UP, true));
    EXPECT_EQ(spoken->back(), "Board moved to position 2 of 3.");
    EXPECT_EQ(rows_of(*f.board_list), (std::vector<std::string>{"1. A", "2. C", "3. B"}));
    EXPECT_TRUE(key(f, WXK_DOWN));  // without Ctrl: the list's own
    // Space is the list's own key even without Ctrl, while a plain letter is passed on.
    EXPECT_FALSE(key(f, WXK_SPACE));
    EXPECT_TRUE(key(f, 'a'));
}

}  // namespace
}  // namespace lumora::testing
