/*
 * Edits a lesson, records it, sends undo and redo as menu events, and checks the lesson, lists,
 * title, views and spoken sentence that result. A step can put other objects in the frame, so the
 * tests read `f.board` and its components again after each one instead of keeping earlier
 * pointers. Recording comes after the edit, since a step is the difference between two recorded
 * states. A running timer is the exception to going back: it keeps its live time.
 */
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>

#include "components/visit.h"
#include "core/sources.h"
#include "services/access/visibility.h"
#include "services/storage/persistence.h"
#include "support/frame_commands.h"
#include "support/main_frame_fixture.h"
#include "support/test_env.h"
#include "ui/presentation/board_canvas.h"
#include "ui/presentation/presentation_frame.h"
#include "ui/presentation/presenter_console.h"

namespace lumora::testing {
namespace {

using UndoRedoTest = MainFrameTest;

// An edit of the current board as the commands end it: recorded, then shown.
ComponentPtr add_question(TestMainFrame& f, double x = 0.1) {
    // At the default x the question covers 0.1 to 0.4 of the width, so one at 0.6 stands clear of
    // it and one at 0.2 overlaps it.
    auto question = std::make_shared<QuestionComponent>(Fields{{"x", x}, {"width", 0.3}});
    f.board->add(question);
    f.record_lesson();
    f.refresh_components();
    return question;
}

// The event is handled before this returns, so the result can be checked on the next line.
void undo(MainFrame& f) {
    wxCommandEvent event(wxEVT_MENU, wxID_UNDO);
    f.ProcessWindowEvent(event);
}
void redo(MainFrame& f) {
    wxCommandEvent event(wxEVT_MENU, wxID_REDO);
    f.ProcessWindowEvent(event);
}

// The teacher cleared a list's entries in its editor: undo gives them back, redo and a saved
// and opened file keep the list empty.
TEST_F(UndoRedoTest, AnEmptiedListStaysEmptyThroughRedoAndTheLessonFile) {
    auto& f = make_frame();
    auto list = std::make_shared<ListComponent>(std::vector<std::string>{"Seeds", "Roots"});
    f.board->add(list);
    f.record_lesson();
    // Recorded once with entries and once without, so a single undo lands on the full list.
    list->items.clear();
    f.record_lesson();
    f.refresh_components();
    // Looks the list up on each call, because after a step the `list` pointer above may no longer
    // be the one on the board.
    const auto items = [&f] { return as_kind<ListComponent>(f.board->components.back())->items; };
    undo(f);
    EXPECT_EQ(items(), (std::vector<std::string>{"Seeds", "Roots"}));
    redo(f);
    EXPECT_EQ(items(), std::vector<std::string>{});
    EXPECT_EQ(f.component_list->GetString(f.component_list->GetCount() - 1).utf8_string(),
              "Bullet list: 0 items");
    // An empty list must also be read back as empty, and not be filled with default entries when
    // the file is opened.
    const std::string path = (make_temp_dir("lessons") / "empty-list.json").string();
    save_lesson(*f.lesson, path);
    const LessonPtr opened = load_lesson(path);
    const auto& read = *as_kind<ListComponent>(opened->boards[0]->components.back());
    EXPECT_EQ(read.items, std::vector<std::string>{});
    EXPECT_EQ(read.to_dict(), as_kind<ListComponent>(f.board->components.back())->to_dict());
}

// A text deleted beside the timer running in front of the class, and Ctrl+Z: the text comes
// back, the timer runs on with its live time and the sentence is the undo's own; so on redo.
TEST_F(UndoRedoTest, AStepBesideARunningTimerLeavesItRunning) {
    ScopedSources restore;
    double now = 1000.0;
    sources().monotonic = [&now] { return now; };
    auto& f = make_frame();
    // 300 s is 5:00, so after the 32 s below the timer stands at 4:28.
    auto timer = std::make_shared<TimerComponent>(300);
    auto text = std::make_shared<TextComponent>("Roots");
    f.board->add(timer);
    f.board->add(text);
    f.record_lesson();
    f.refresh_components();
    // Started only after the lesson was recorded. The recorded state therefore has the timer at
    // rest with 5:00, which the undo must not bring back.
    choose_in_menu(f, timer, {"Timer actions", "Start / pause"});
    now += 32.0;
    // Row 1 is the text, added after the timer.
    select_rows(f, {1});
    run_list_command(f, WXK_DELETE);
    ASSERT_EQ(f.board->components.size(), 1u);
    spoken->clear();
    undo(f);
    ASSERT_FALSE(spoken->empty());
    // The first sentence is checked and not the last, which leaves room for others to follow it.
    EXPECT_EQ(spoken->front(), "Undone. Board 1 of 1: Board 1. 2 components.");
    ASSERT_EQ(f.board->components.size(), 2u);
    const auto running = [&f] { return as_kind<TimerComponent>(f.board->components[0]); };
    EXPECT_EQ(running()->label(), "Sand timer: 4:28, running");
    EXPECT_EQ(f.component_list->GetString(0).utf8_string(), "Sand timer: running");
    // Moving the clock shows that the restored timer really runs and doesn't just carry the word
    // in its label.
    now += 2.0;
    EXPECT_EQ(running()->label(), "Sand timer: 4:26, running");

    redo(f);
    EXPECT_EQ(f.board->components.size(), 1u);
    // Still 4:26: redo goes back neither to the 4:28 of the deletion nor to the recorded 5:00.
    EXPECT_EQ(running()->label(), "Sand timer: 4:26, running");
}

TEST_F(UndoRedoTest, RightAfterStartUpThereIsNothingToDoEitherWay) {
    auto& f = make_frame();
    // Kept to compare pointers at the end: with nothing to do, the frame must hold the very same
    // lesson and not an equal copy.
    const LessonPtr before = f.lesson;
    undo(f);
    EXPECT_EQ(spoken->back(), "Nothing to undo.");
    redo(f);
    EXPECT_EQ(spoken->back(), "Nothing to redo.");
    EXPECT_EQ(f.lesson, before);
}

TEST_F(UndoRedoTest, NavigationAloneIsNoUndoStep) {
    auto& f = make_frame();
    install(f, {"One", "Two", "Three"});
    // The current index changes, but no step is recorded for it. The refused undo must also leave
    // the teacher on this board.
    f.switch_board(2);
    undo(f);
    EXPECT_EQ(spoken->back(), "Nothing to undo.");
    EXPECT_EQ(f.lesson->current_index, 2);
}

TEST_F(UndoRedoTest, EachStepLandsOnTheBoardThatWasCurrentInThatState) {
    auto& f = make_frame();
    install(f, {"One", "Two", "Three"});
    add_question(f);
    // Moves on after the question was recorded. Undo goes back to board One, where the earlier
    // state was, and redo returns here to board Three.
    f.switch_board(2);

    undo(f);
    EXPECT_EQ(spoken->back(), "Undone. Board 1 of 3: One. 0 components.");
    EXPECT_EQ(f.lesson->current_index, 0);
    // The frame, the lesson and the preview must all refer to the same board object, or later
    // edits would go to one that is not shown.
    EXPECT_EQ(f.board, f.lesson->current_board_ptr());
    EXPECT_TRUE(f.board->components.empty());
    EXPECT_EQ(f.preview->board(), f.board);
    EXPECT_EQ(f.board_list->GetSelection(), 0);
    EXPECT_EQ(f.component_list->GetCount(), 0u);

    redo(f);
    EXPECT_EQ(spoken->back(), "Redone. Board 3 of 3: Three. 0 components.");
    EXPECT_EQ(f.lesson->current_index, 2);
    // The question is back on board One although the frame now shows board Three.
    EXPECT_EQ(f.lesson->boards[0]->components.size(), 1u);
    EXPECT_EQ(f.board_list->GetSelection(), 2);
    EXPECT_EQ(f.preview->board(), f.board);
}

TEST_F(UndoRedoTest, OneComponentKeepsTheFixedWording) {
    auto& f = make_frame();
    add_question(f);
    add_question(f, 0.6);
    undo(f);
    EXPECT_EQ(spoken->back(), "Undone. Board 1 of 1: Board 1. 1 components.");
    EXPECT_EQ(f.component_list->GetCount(), 1u);
    EXPECT_EQ(f.component_list->GetString(0), "Question: Question");
}

TEST_F(UndoRedoTest, AnUndoneBoardDeletionComesBackInPlace) {
    auto& f = make_frame();
    // "Two" is made current, so it is the board that the command deletes.
    install(f, {"One", "Two", "Three"}, 1);
    run_command(f, "Delete board");
    ASSERT_EQ(f.lesson->boards.size(), 2u);

    undo(f);
    ASSERT_EQ(f.lesson->boards.size(), 3u);
    // Back at index 1, between its neighbours, and not added at the end.
    EXPECT_EQ(f.lesson->boards[1]->name, "Two");
    EXPECT_EQ(f.board_list->GetString(1), "2. Two");
    EXPECT_EQ(spoken->back(), "Undone. Board 2 of 3: Two. 0 components.");

    redo(f);
    ASSERT_EQ(f.lesson->boards.size(), 2u);
    EXPECT_EQ(f.board_list->GetCount(), 2u);
    EXPECT_EQ(f.lesson->boards[1]->name, "Three");
}

TEST_F(UndoRedoTest, UndoingPastASaveBringsTheUnsavedMarkBack) {
    auto& f = make_frame();
    add_question(f);
    const std::string path = (make_temp_dir("lessons") / "week.json").string();
    // With a path already set, the save has a file to write to.
    f.current_path = path;
    ASSERT_TRUE(f.save_current_lesson());
    EXPECT_EQ(f.GetTitle(), "week.json - Lumora");

    undo(f);
    // The state before the question differs from the saved one, so the star appears; the path is
    // not part of the history and stays.
    EXPECT_EQ(f.GetTitle(), "* week.json - Lumora");
    EXPECT_EQ(f.current_path, path);
    redo(f);
    // Redo arrives at the saved state again, so the star goes. The mark follows the content and
    // not the number of commands run.
    EXPECT_EQ(f.GetTitle(), "week.json - Lumora");
}

TEST_F(UndoRedoTest, TheRestoredBoardReachesThePupilViewAndTheConsole) {
    auto& f = make_frame();
    auto* pupil = new PresentationFrame(&f, f.board);
    auto* console = new PresenterConsole(&f);
    f.presentation = pupil;
    f.presenter_console = console;
    add_question(f);
    // A second recorded step, so the undo takes back only the new name and leaves the question on
    // the board.
    f.board->name = "Renamed";
    f.record_lesson();

    undo(f);
    EXPECT_EQ(pupil->canvas->board(), f.board);
    // The expected summary is made from the restored lesson, so a console still showing the old
    // name would fail.
    EXPECT_EQ(console->summary->GetValue().utf8_string(), presenter_summary(*f.lesson));
    EXPECT_EQ(f.board->name, "Board 1");
}

TEST_F(UndoRedoTest, AVisibilityProblemOnTheRestoredBoardIsWarnedAfterTheSentence) {
    auto& f = make_frame();
    add_question(f, 0.1);
    add_question(f, 0.2);  // overlaps the first
    // The step to be undone. It doesn't touch the other two, so their overlap is still there in
    // the restored state.
    add_question(f, 0.6);
    undo(f);
    AnalysisSurface surface = f.analysis_surface();
    // Checked on the frame's own surface, so the messages are the ones its warning is made of.
    const auto issues = check_board(surface.measurer, *f.board, surface.size);
    ASSERT_FALSE(issues.empty());
    std::string warning = "Warning:";
    for (const VisibilityIssue& issue : issues) {
        warning += " " + issue.message;
    }
    // Guards the index below: with fewer than two sentences, `size() - 2` would wrap round to a
    // huge number.
    ASSERT_GE(spoken->size(), 2u);
    EXPECT_EQ((*spoken)[spoken->size() - 2], "Undone. Board 1 of 1: Board 1. 2 components.");
    EXPECT_EQ(spoken->back(), warning);
}

}  // namespace
}  // namespace lumora::testing
