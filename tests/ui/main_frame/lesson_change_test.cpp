// The undo history and the dirty tracker learn of a command's change from what the command
// names, not from comparing the whole lesson. A command that changed a board it did not name
// would leave the history's snapshot unlike the lesson: after every step of a long random run
// of real commands the incremental state must equal a full comparison of the forms.
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>

#include "components/font_size_field.h"
#include "components/visit.h"
#include "support/frame_commands.h"
#include "support/main_frame_fixture.h"
#include "ui/dialogs/teacher_notes_dialog.h"
#include "ui/table_grid/table_grid_dialog.h"

namespace lumora::testing {
namespace {

using LessonChangeTest = MainFrameTest;

// Builds the event a key press would send. The call sites keep the result in a named variable,
// since on_component_key is handed an event it may alter.
wxKeyEvent change_key(int code, bool alt, bool ctrl = false, bool shift = false) {
    wxKeyEvent event(wxEVT_CHAR_HOOK);
    event.m_keyCode = code;
    event.SetAltDown(alt);
    event.SetControlDown(ctrl);
    event.SetShiftDown(shift);
    return event;
}

// One random action on the frame. The name labels failures and also tells the test which steps are
// undo and redo, so renaming those two here means renaming them there.
struct Step {
    const char* name;
    std::function<void(TestMainFrame&, std::mt19937&)> run;
};

// One row, chosen at random, selected (when the board has any).
void select_some(TestMainFrame& f, std::mt19937& random) {
    // On an empty board nothing is selected and no random number is drawn. With 3 components the
    // remainder gives row 0, 1 or 2.
    const auto count = f.board->components.size();
    if (count > 0) {
        select_rows(f, {static_cast<int>(random() % count)});
    }
}

void press(TestMainFrame& f, std::mt19937& random, wxKeyEvent event) {
    select_some(f, random);
    f.on_component_key(event);
}

// The first component of this kind on the current board, one added when there is none.
template <typename Kind>
std::shared_ptr<Kind> some(TestMainFrame& f, const char* add) {
    // Relies on the add command appending to the current board, because the new component is taken
    // from the back. When it has to add one, the calling step makes two changes in a single run.
    for (const ComponentPtr& component : f.board->components) {
        if (auto found = as_kind<Kind>(component)) {
            return found;
        }
    }
    run_command(f, add);
    return as_kind<Kind>(f.board->components.back());
}

// The returned steps outlive this call, so they hold the path and the prompter by value. The
// list's order and length decide what a given random number picks: adding, removing or moving a
// step changes the whole run of the test below.
std::vector<Step> steps(const std::filesystem::path& saved,
                        const std::shared_ptr<ScriptedPrompter>& prompter) {
    return {
        {"nudge", [](auto& f, auto& r) { press(f, r, change_key(r() % 2 ? WXK_RIGHT : WXK_DOWN, true)); }},
        {"nudge back", [](auto& f, auto& r) { press(f, r, change_key(r() % 2 ? WXK_LEFT : WXK_UP, true)); }},
        {"resize", [](auto& f, auto& r) { press(f, r, change_key(WXK_RIGHT, true, false, true)); }},
        {"text size", [](auto& f, auto& r) { press(f, r, change_key(']', false, true)); }},
        // A timer started is paused again by the same key: a running timer's form changes
        // with time, so no snapshot could equal it.
        {"space", [](auto& f, auto& r) {
             press(f, r, change_key(WXK_SPACE, false));
             const auto timer = as_kind<TimerComponent>(f.selected_component());
             if (timer && timer->running) {
                 wxKeyEvent again = change_key(WXK_SPACE, false);
                 f.on_component_key(again);
             }
         }},
        {"add text", [](auto& f, auto&) { run_command(f, "Add text"); }},
        {"add table", [](auto& f, auto&) { run_command(f, "Add table"); }},
        {"add timer", [](auto& f, auto&) { run_command(f, "Add timer"); }},
        {"add light", [](auto& f, auto&) { run_command(f, "Add Traffic light"); }},
        {"add card", [](auto& f, auto&) { run_command(f, "Add Reveal/hide card"); }},
        {"delete", [](auto& f, auto& r) { press(f, r, change_key(WXK_DELETE, false)); }},
        {"copy and paste", [](auto& f, auto& r) {
             select_some(f, r);
             run_command(f, "Copy selected component");
             run_command(f, "Paste component");
         }},
        {"align", [](auto& f, auto&) {
             // Selects all rows, so the alignment changes several components in one command. On an
             // empty board the selection is empty.
             std::vector<int> rows;
             for (int i = 0; i < static_cast<int>(f.board->components.size()); ++i) rows.push_back(i);
             select_rows(f, rows);
             run_command(f, "Align left");
         }},
        {"layer", [](auto& f, auto& r) {
             select_some(f, r);
             run_command(f, r() % 2 ? "Bring to front" : "Send backward");
         }},
        {"place", [](auto& f, auto& r) {
             select_some(f, r);
             run_command(f, r() % 2 ? "Top left" : "Bottom right");
         }},
        {"full width", [](auto& f, auto& r) {
             select_some(f, r);
             run_command(f, "Full width");
         }},
        {"wrap", [](auto& f, auto& r) {
             select_some(f, r);
             run_command(f, "Toggle text wrapping");
         }},
        {"context move", [](auto& f, auto& r) {
             select_some(f, r);
             // The board may be empty and nothing selected, and the menu needs a component to open
             // on.
             if (const ComponentPtr c = f.selected_component()) {
                 choose_in_menu(f, c, {"Nudge", r() % 2 ? "Right" : "Up"});
             }
         }},
        {"context resize", [](auto& f, auto& r) {
             select_some(f, r);
             if (const ComponentPtr c = f.selected_component()) {
                 choose_in_menu(f, c, {"Size", r() % 2 ? "Narrower" : "Taller"});
             }
         }},
        {"new board", [](auto& f, auto&) { run_command(f, "New blank board"); }},
        {"duplicate board", [](auto& f, auto&) { run_command(f, "Duplicate board"); }},
        {"delete board", [](auto& f, auto&) { run_command(f, "Delete board"); }},
        {"move board", [](auto& f, auto& r) { run_command(f, r() % 2 ? "Move board later" : "Move board earlier"); }},
        {"template", [](auto& f, auto&) { run_command(f, "Discussion"); }},
        {"switch board", [](auto& f, auto& r) {
             // The index is always in range and may be that of the board already shown, so a
             // switch that changes nothing is tried too.
             f.switch_board(static_cast<std::int64_t>(r() % f.lesson->boards.size()));
         }},
        {"undo", [](auto& f, auto&) { run_command(f, "Undo"); }},
        {"redo", [](auto& f, auto&) { run_command(f, "Redo"); }},
        {"save", [saved](auto& f, auto&) {
             // With a path already set, the save goes straight to that file instead of asking for
             // one.
             f.current_path = saved.string();
             f.save_current_lesson();
         }},
        {"drag", [](auto& f, auto& r) {
             select_some(f, r);
             if (const ComponentPtr c = f.selected_component()) {
                 // Moves the component directly and then reports it, as a finished drag would. The
                 // remainder runs from 0 to 7, so x lies between 0.1 and 0.45, and it may equal
                 // the old value, which is then no change at all.
                 c->x = 0.1 + 0.05 * static_cast<double>(r() % 8);
                 f.on_canvas_geometry_changed(c);
             }
         }},
        {"auto fit", [](auto& f, auto& r) {
             select_some(f, r);
             run_command(f, "Maximum text size that fits");
         }},
        {"context text size", [](auto& f, auto& r) {
             select_some(f, r);
             // The text size entries are chosen just for components that have a font size field.
             if (const ComponentPtr c = f.selected_component(); c && font_size_field(*c)) {
                 choose_in_menu(f, c, {"Size", r() % 2 ? "Increase text size" : "Decrease text size"});
             }
         }},
        {"timer minute", [](auto& f, auto& r) {
             choose_in_menu(f, some<TimerComponent>(f, "Add timer"),
                            {"Timer actions", r() % 2 ? "Add one minute" : "Remove one minute"});
         }},
        {"table row", [](auto& f, auto&) {
             const auto table = some<TableComponent>(f, "Add table");
             // Stands in for the right-click that would have picked the cell the row command works
             // from.
             f.context_table_cell = {1, 1};
             choose_in_menu(f, table, {"Add row after"});
         }},
        // Rows enough to overflow, split onto a new board on every other edit.
        {"table grid edit", [prompter](auto& f, auto& r) {
             const auto table = some<TableComponent>(f, "Add table");
             const bool split = r() % 2;
             // Between 3 and 32 rows. Both numbers are drawn before the dialog opens and are
             // captured by value, so the answer does not depend on when it is called.
             const auto rows = 3 + r() % 30;
             prompter->answer_modal([split, rows](wxDialog& d) {
                 // A cast to a reference throws when another dialog is shown, so a wrong dialog
                 // cannot pass unnoticed.
                 auto& grid = dynamic_cast<TableGridDialog&>(d);
                 grid.model.rows.assign(rows, {"cell", "text"});
                 grid.split_requested = split;
                 return wxID_OK;
             });
             choose_in_menu(f, table, {"Edit table"});
         }},
        {"rename board", [prompter](auto& f, auto& r) {
             // Just four names are possible, so a board is sometimes given the name it already
             // has, and the history must then agree that nothing changed.
             prompter->answer_text("Board " + std::to_string(r() % 4));
             run_command(f, "Rename board");
         }},
        {"teacher notes", [prompter](auto& f, auto& r) {
             // Four possible texts again, so that typing the same notes twice comes up as well as
             // a real change.
             const std::string typed = "note " + std::to_string(r() % 4);
             prompter->answer_modal([typed](wxDialog& d) {
                 dynamic_cast<TeacherNotesDialog&>(d).notes->SetValue(typed);
                 return wxID_OK;
             });
             run_command(f, "Private teacher notes");
         }},
        // Typed in the console for another board than the current one, when there is one.
        {"console notes", [](auto& f, auto& r) {
             // Draws from all the boards, the current one included. The change may therefore land
             // on a board that is not on the screen, which the history has to be told about by
             // name.
             const auto& boards = f.lesson->boards;
             f.save_presenter_notes("console " + std::to_string(r() % 4),
                                    boards[r() % boards.size()]);
         }},
        {"insert preset", [prompter](auto& f, auto& r) {
             // The library starts empty, so the first run stores a preset, and choice 0 below then
             // has something to insert. The text is added first so that the board has a last
             // component to store.
             if (f.component_library->names().empty()) {
                 run_command(f, "Add text");
                 f.component_library->save("heading", *f.board->components.back());
             }
             prompter->answer_choice(0);
             select_some(f, r);
             run_command(f, "Insert reusable component preset");
         }},
    };
}

TEST_F(LessonChangeTest, IncrementalUndoAndDirtyStateMatchTheFullComparisonAfterEveryCommand) {
    auto& f = make_frame();
    const std::filesystem::path saved = appdata / "lesson.json";
    const std::vector<Step> all = steps(saved, prompter);
    // A fixed seed repeats the same run each time, and the step number in a failure message then
    // leads back to the same command. The plain remainder is used because the standard
    // distributions may give different numbers in different libraries.
    std::mt19937 random(33);
    std::vector<int> used(all.size(), 0);
    // With 38 steps, 300 draws come to about 8 runs for each on average.
    for (int n = 0; n < 300; ++n) {
        const std::size_t pick = random() % all.size();
        const Step& step = all[pick];
        // Copied before the step runs, so it starts from the same past as the frame's own history.
        ++used[pick];
        // What a history that compares the whole lesson would hold after the same command.
        LessonHistory expected = *f.history;
        // Undo and redo move within the history instead of adding to it. Recording the lesson
        // after them would enter the result as a new change, so the comparison below leaves them
        // out.
        const bool undoing = std::string(step.name) == "undo" || std::string(step.name) == "redo";
        const auto before = f.history->current();
        step.run(f, random);
        const std::string where = std::to_string(n) + ": " + step.name;
        ASSERT_EQ(f.board, f.lesson->current_board_ptr()) << where;
        // Asserted, not expected: once the history's snapshot differs from the lesson, the later
        // steps would fail for this same reason.
        ASSERT_TRUE(f.history->holds(*f.lesson)) << where;
        // The first call uses what the history knows, the second compares the whole lesson; both
        // must give the same answer.
        EXPECT_EQ(f.document_state->is_dirty(*f.lesson, *f.history),
                  f.document_state->is_dirty(*f.lesson))
            << where;
        if (!undoing) {
            // Recording once after the step is enough even when the step made two changes, because
            // just the latest snapshot is compared, not the number of undo steps.
            expected.record(*f.lesson);
            // Both histories must agree on whether the step changed anything; the next line then
            // checks that they hold the same content.
            EXPECT_EQ(expected.current() == before, f.history->current() == before) << where;
            EXPECT_TRUE(snapshot::same_content(expected.current(), f.history->current())) << where;
        }
    }
    // A step that was never drawn has tested nothing. If this fails after the list was edited, use
    // another seed or more draws.
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_GT(used[i], 0) << all[i].name;
    }
}

// Undone back to the saved state, the lesson is clean again; one step on, it is dirty.
TEST_F(LessonChangeTest, AnEditUndoneToTheSavedStateIsCleanByTheHistorysFacts) {
    auto& f = make_frame();
    // Made before the save, so the saved state already has an undo step behind it and is not
    // simply the start of the history.
    run_command(f, "Add text");
    f.current_path = (appdata / "lesson.json").string();
    ASSERT_TRUE(f.save_current_lesson());
    EXPECT_FALSE(f.document_state->is_dirty(*f.lesson, *f.history));
    // Alt with an arrow key nudges the selected component, here the text just added, and so makes
    // one undoable change after the save.
    wxKeyEvent right = change_key(WXK_RIGHT, true);
    f.on_component_key(right);
    EXPECT_TRUE(f.document_state->is_dirty(*f.lesson, *f.history));
    EXPECT_TRUE(f.GetTitle().StartsWith("* "));
    // One undo takes back the nudge alone, which leads exactly to the saved state; the title must
    // lose its star with it.
    run_command(f, "Undo");
    EXPECT_FALSE(f.document_state->is_dirty(*f.lesson, *f.history));
    EXPECT_FALSE(f.GetTitle().StartsWith("* "));
    run_command(f, "Redo");
    EXPECT_TRUE(f.document_state->is_dirty(*f.lesson, *f.history));
}

}  // namespace
}  // namespace lumora::testing
