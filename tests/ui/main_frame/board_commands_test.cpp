/*
 * Sends the main window's board commands by their menu ids and checks what each does to the
 * lesson, the board list, the preview, the undo history and the spoken sentence. A test installs a
 * named set of boards, chooses a command and compares the sentence in full. Where it matters which
 * command made an undo step, the history is first reset to the lesson as it stands, so that
 * can_undo answers for that command alone.
 */
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/listbox.h>
#include <wx/menu.h>

#include "core/errors.h"
#include "services/access/visibility.h"
#include "support/frame_commands.h"
#include "support/main_frame_fixture.h"
#include "ui/presentation/board_canvas.h"

namespace lumora::testing {
namespace {

using BoardCommandsTest = MainFrameTest;

TEST_F(BoardCommandsTest, ANewBlankBoardComesAfterTheCurrentOne) {
    auto& f = make_frame();
    // The last argument is the zero-based index of the current board, so Board 2 is current here.
    install(f, {"Board 1", "Board 2", "Board 3"}, 1);
    choose(f, f.id_board_new);
    EXPECT_EQ(spoken->back(), "New blank board added. Board 3 of 4.");
    // Name and place differ: the new board stands third of four but is called Board 4, and the old
    // Board 3 moves on to index 3.
    EXPECT_EQ(f.board->name, "Board 4");
    EXPECT_EQ(f.lesson->boards[3]->name, "Board 3");
    EXPECT_EQ(f.board, f.lesson->current_board_ptr());
    EXPECT_EQ(f.board_list->GetSelection(), 2);
    EXPECT_EQ(f.board_list->GetString(2), "3. Board 4");
    EXPECT_EQ(f.preview->board(), f.board);
    EXPECT_TRUE(f.history->can_undo());
    // The asterisk marks unsaved changes.
    EXPECT_EQ(f.GetTitle(), "* Lesson - Lumora");
}

TEST_F(BoardCommandsTest, DuplicatingAnUnnamedBoardNamesTheCopyByPosition) {
    auto& f = make_frame();
    install(f, {"Board 1", "", "Board 3"}, 1);
    auto original = std::make_shared<QuestionComponent>();
    f.board->add(original);
    choose(f, f.id_board_duplicate);
    // The copy's name comes from the original's place, 2, as the original has no name; the copy
    // itself stands third.
    EXPECT_EQ(spoken->back(), "Board duplicated. Board 3 of 4: Board 2 copy.");
    ASSERT_EQ(f.board->components.size(), 1u);
    // The copied component needs an id of its own, or two components in one lesson would share
    // one.
    EXPECT_NE(f.board->components[0]->id, original->id);
    EXPECT_EQ(f.component_list->GetCount(), 1u);
}

TEST_F(BoardCommandsTest, DeletingTheOnlyBoardClearsItAsOneUndoStep) {
    auto& f = make_frame();
    install(f, {"Intro"});
    f.board->add(std::make_shared<QuestionComponent>());
    f.board->teacher_notes = "notes";
    // The component and the notes were put in directly, past the commands. Taking them as the
    // history's starting point leaves the delete as the only step.
    f.history->reset(*f.lesson);
    choose(f, f.id_board_delete);
    // The menu command asks nothing, unlike the Delete key in the board list.
    EXPECT_TRUE(prompter->asked.empty());
    EXPECT_EQ(spoken->back(), "Cleared Intro. The lesson keeps one blank board.");
    EXPECT_EQ(f.board->name, "Board 1");
    EXPECT_TRUE(f.board->components.empty());
    EXPECT_TRUE(f.board->teacher_notes.empty());
    EXPECT_EQ(f.component_list->GetCount(), 0u);
    // One undo uses up the history, so name, components and notes were cleared in a single step.
    ASSERT_TRUE(f.history->undo());
    EXPECT_FALSE(f.history->can_undo());
}

TEST_F(BoardCommandsTest, DeletingTheLastBoardMakesTheNewLastCurrent) {
    auto& f = make_frame();
    install(f, {"A", "B", "C"}, 2);
    choose(f, f.id_board_delete);
    // Index 2 no longer exists among two boards, so the current one falls back to index 1, which
    // is B.
    EXPECT_EQ(spoken->back(), "Deleted C. Board 2 of 2: B.");
}

TEST_F(BoardCommandsTest, RenamingStoresTheTrimmedNameAndIgnoresBlanksAndTheSameName) {
    auto& f = make_frame();
    install(f, {"Intro"});
    // The first three rows leave the name alone, so the board is still called Intro when the last
    // row renames it.
    const struct {
        const char* typed;
        bool cancel;
        const char* name;
        bool recorded;
    } cases[] = {
        {"   ", false, "Intro", false},
        {"  Intro ", false, "Intro", false},
        {"", true, "Intro", false},
        {"  Warm up ", false, "Warm up", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Starts each row with nothing to undo, whatever the row before recorded.
        f.history->reset(*f.lesson);
        const auto said = spoken->size();
        c.cancel ? (void)prompter->cancel_text() : (void)prompter->answer_text(c.typed);
        choose(f, f.id_board_rename);
        EXPECT_EQ(prompter->asked.back().text, "Board name");
        EXPECT_EQ(prompter->asked.back().caption, "Rename board");
        EXPECT_EQ(f.board->name, c.name);
        EXPECT_EQ(f.history->can_undo(), c.recorded);
        EXPECT_EQ(spoken->size(), said + (c.recorded ? 1 : 0));
    }
    // The last dialog opened before the rename, so it offered the old name.
    EXPECT_EQ(prompter->asked.back().default_value, "Intro");
    EXPECT_EQ(spoken->back(), "Board renamed Warm up.");
    EXPECT_EQ(f.board_list->GetString(0), "1. Warm up");
}

TEST_F(BoardCommandsTest, MovingReportsThePositionOrThatItCannotMove) {
    auto& f = make_frame();
    install(f, {"A", "B", "C"}, 1);
    // B goes from index 1 to 0 and stays the current board.
    choose(f, f.id_board_up);
    EXPECT_EQ(spoken->back(), "Board moved to position 1 of 3.");
    EXPECT_EQ(f.board->name, "B");
    EXPECT_EQ(f.board_list->GetString(0), "1. B");
    EXPECT_TRUE(f.history->can_undo());
    f.history->reset(*f.lesson);
    // B is first now, so the move is refused aloud and leaves no undo step.
    choose(f, f.id_board_up);
    EXPECT_EQ(spoken->back(), "Board cannot move further in that direction.");
    EXPECT_FALSE(f.history->can_undo());
    choose(f, f.id_board_down);
    EXPECT_EQ(spoken->back(), "Board moved to position 2 of 3.");
}

TEST_F(BoardCommandsTest, EachTemplateItemAddsItsOwnTemplate) {
    auto& f = make_frame();
    for (const char* name : {"Starter", "Independent work", "Discussion", "Plenary"}) {
        SCOPED_TRACE(name);
        // A fresh lesson of one board each round, so the template always arrives as board 2 of 2.
        install(f, {"Board 1"});
        spoken->clear();
        choose(f, item_id(f, name));
        EXPECT_EQ(f.board->name, name);
        ASSERT_FALSE(spoken->empty());
        EXPECT_EQ(spoken->front(), std::string(name) + " template added as board 2 of 2.");
        // A second sentence only when the board does not fit the preview.
        AnalysisSurface surface = f.analysis_surface();
        // Whether a template fits depends on how its text measures, so the expected number of
        // sentences comes from the same check and not from a fixed figure.
        const bool fits = check_board(surface.measurer, *f.board, surface.size).empty();
        EXPECT_EQ(spoken->size(), fits ? 1u : 2u);
        if (!fits) {
            EXPECT_TRUE(spoken->back().starts_with("Warning: "));
        }
    }
}

TEST_F(BoardCommandsTest, AnUnknownTemplateChangesNothing) {
    auto& f = make_frame();
    // The unknown name has to be turned down before the lesson is touched: still one board and no
    // undo step.
    EXPECT_THROW(f.on_add_template("blank-ish"), ValueError);
    EXPECT_EQ(f.lesson->boards.size(), 1u);
    EXPECT_FALSE(f.history->can_undo());
}

TEST_F(BoardCommandsTest, PreviousAndNextBoardClampAtTheEnds) {
    auto& f = make_frame();
    install(f, {"Board 1", "Board 2", "Plenary"}, 2);
    const auto said = spoken->size();
    choose(f, f.id_board_next);
    EXPECT_EQ(spoken->size(), said + 1);
    // Already on the last board, the command stays there but still speaks, so that the key is not
    // met with silence. The sentence lacks the component count that a real change of board gets.
    EXPECT_EQ(spoken->back(), "Board 3 of 3. Plenary.");
    EXPECT_EQ(f.lesson->current_index, 2);
    choose(f, f.id_board_previous);
    EXPECT_EQ(spoken->back(), "Board 2 of 3. Board 2. 0 components.");
}

TEST_F(BoardCommandsTest, AVisibilityWarningNamesEveryProblem) {
    auto& f = make_frame();
    // Two components with one misplaced field each, so that the check finds two separate problems.
    f.board->add(std::make_shared<QuestionComponent>(Fields{{"x", 1.5}}));
    f.board->add(std::make_shared<QuestionComponent>(Fields{{"y", 1.5}}));
    spoken->clear();
    f.announce_visibility_if_broken();
    AnalysisSurface surface = f.analysis_surface();
    const auto issues = check_board(surface.measurer, *f.board, surface.size);
    ASSERT_EQ(issues.size(), 2u);
    // Both messages are joined into one spoken sentence under a single warning.
    EXPECT_EQ(*spoken, (std::vector<std::string>{"Warning: " + issues[0].message + " " + issues[1].message}));
    f.board->components.clear();
    // With the components gone there is nothing to report, so the count of sentences stays at 1.
    f.announce_visibility_if_broken();
    EXPECT_EQ(spoken->size(), 1u);
}

}  // namespace
}  // namespace lumora::testing
