/*
 * Runs main frame commands, key events and timer polls, then checks what is spoken, stored, listed
 * and put in the title. Dialog answers are queued with the prompter before the command that opens
 * the dialog, because the command does not return until the dialog has closed. Tests that depend
 * on time replace the monotonic source with a fixed value or one moved by hand, so remaining times
 * come out exact. Tests that compare the whole of `spoken` clear it beforehand, so an extra
 * sentence fails them just as a missing one does.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>

#include "components/visit.h"
#include "core/sources.h"
#include "services/access/describe.h"
#include "support/frame_commands.h"
#include "support/main_frame_fixture.h"
#include "ui/dialogs/timer_edit_dialog.h"
#include "ui/dialogs/lesson_search_dialog.h"
#include "ui/dialogs/teacher_notes_dialog.h"
#include "ui/presentation/presentation_frame.h"
#include "ui/presentation/presenter_console.h"

namespace lumora::testing {
namespace {

struct TeacherNotesTest : MainFrameTest {
    // Answers the notes dialog: what it opened with is kept in `opened_with`.
    void edit_notes(const std::string& typed, int code = wxID_OK) {
        // Registered before the command runs, since the dialog is answered while `run_command` is
        // still inside it. The text and code are copied into the lambda; `this` is needed only to
        // hand back `opened_with`.
        prompter->answer_modal([this, typed, code](wxDialog& dialog) {
            // A cast to a reference throws if some other dialog opens, so the answer can't go to
            // the wrong one.
            auto& notes = dynamic_cast<TeacherNotesDialog&>(dialog);
            opened_with = notes.get_notes();
            notes.notes->SetValue(wxString::FromUTF8(typed));
            return code;
        });
        run_command(*frame, "Private teacher notes");
    }
    std::string opened_with;
};

TEST_F(TeacherNotesTest, ChangedNotesAreStoredAsTypedInOneUndoStepAndAnnounced) {
    auto& f = make_frame();
    f.board->teacher_notes = "Ask Sam first";
    // The note above is written straight to the board, so the history and the clean mark are set
    // again here. Without that, the undo step and the title's star could not be put down to the
    // edit alone.
    f.history->reset(*f.lesson);
    f.document_state->mark_clean(*f.lesson);
    // Only trailing blanks and a newline differ from the stored note. This must still count as a
    // change, and must be stored untrimmed.
    edit_notes("Ask Sam first  \n ");
    EXPECT_EQ(prompter->asked.at(0).text, "Private teacher notes");
    EXPECT_EQ(opened_with, "Ask Sam first");
    EXPECT_EQ(f.board->teacher_notes, "Ask Sam first  \n ");
    EXPECT_EQ(spoken->back(), "Private teacher notes updated. They are not shown to pupils.");
    EXPECT_EQ(f.GetTitle(), "* Untitled lesson - Lumora");
    ASSERT_TRUE(f.history->can_undo());
    // Undo gives back the earlier lesson. Nothing is left to undo after it, which proves that the
    // edit made exactly one step.
    EXPECT_EQ(f.history->undo()->current_board().teacher_notes, "Ask Sam first");
    EXPECT_FALSE(f.history->can_undo());
}

TEST_F(TeacherNotesTest, UnchangedNotesOrCancelChangeAndSayNothing) {
    auto& f = make_frame();
    f.board->teacher_notes = "Same";
    f.history->reset(*f.lesson);
    f.document_state->mark_clean(*f.lesson);
    spoken->clear();
    edit_notes("Same");
    // The text differs here, so only the cancel code can keep it from being stored.
    edit_notes("Different", wxID_CANCEL);
    EXPECT_EQ(f.board->teacher_notes, "Same");
    EXPECT_TRUE(spoken->empty());
    EXPECT_FALSE(f.history->can_undo());
    EXPECT_EQ(f.GetTitle(), "Untitled lesson - Lumora");
}

TEST_F(TeacherNotesTest, AHiddenPresenterConsoleShowsTheNewNotes) {
    auto& f = make_frame();
    auto* console = new PresenterConsole(&f);
    f.presenter_console = console;
    ASSERT_FALSE(console->IsShown());
    edit_notes("Collect the worksheets");
    EXPECT_EQ(console->notes->GetValue(), "Collect the worksheets");
    EXPECT_FALSE(console->IsShown());
}

// The summary on a clock held still.
struct TeacherSummaryTest : MainFrameTest {
    TeacherSummaryTest() { sources().monotonic = [] { return 20.0; }; }
    // Builds the expected pupil text from the frame's own measurer and size, so the tests don't
    // depend on how the layout measures on this machine.
    std::string pupil_view() {
        AnalysisSurface surface = frame->analysis_surface();
        return describe_board(surface.measurer, *frame->board, surface.size);
    }
    // Members are constructed before the constructor body runs, so this exists before the clock is
    // replaced.
    ScopedSources restore;
};

TEST_F(TeacherSummaryTest, ANewLessonHasItsPositionNoNotesAndABlankBoard) {
    auto& f = make_frame();
    run_command(f, "Teacher-only board summary");
    EXPECT_EQ(spoken->back(),
              "Teacher summary. Board 1 of 1: Board 1. No private teacher notes. Pupil view: "
              "Current board is blank.");
    // Notes made only of blanks are reported as no notes, yet the summary must not tidy the stored
    // text; the last check compares it character for character.
    f.board->teacher_notes = " \n\t \n";
    run_command(f, "Teacher-only board summary");
    EXPECT_EQ(spoken->back(),
              "Teacher summary. Board 1 of 1: Board 1. No private teacher notes. Pupil view: "
              "Current board is blank.");
    EXPECT_EQ(f.board->teacher_notes, " \n\t \n");
}

TEST_F(TeacherSummaryTest, NotesAndTimersComeBeforeWhatPupilsSee) {
    auto& f = make_frame();
    f.lesson->add_board(std::make_shared<Board>(std::vector<ComponentPtr>{}, "Group work"));
    // Boards are indexed from 0 but spoken from 1, so index 1 is announced as "Board 2 of 2".
    f.switch_board(1, false);
    f.board->teacher_notes = "  Ask Sam first\n";
    // With the clock still, 65.4 s stays 65.4 s and is spoken as 1 minutes 5 seconds, so the
    // fraction is not rounded up. This timer spans 0.05 to 0.45 of the width and the next starts
    // at 0.55, so they don't overlap.
    auto running = std::make_shared<TimerComponent>(
        Fields{{"duration_seconds", 600}, {"remaining_seconds", 65.4}, {"x", 0.05}, {"width", 0.4}});
    running->start();
    f.board->add(running);
    f.board->add(std::make_shared<TimerComponent>(
        Fields{{"duration_seconds", 600}, {"remaining_seconds", 300}, {"x", 0.55}, {"width", 0.4}}));
    f.refresh_components(false);
    run_command(f, "Teacher-only board summary");
    // The spaces and newline around the note are dropped in speech. The word "minutes" stays
    // plural after 1.
    EXPECT_EQ(spoken->back(),
              "Teacher summary. Board 2 of 2: Group work. Private notes: Ask Sam first Timers: 1 "
              "minutes 5 seconds remaining, running; 5 minutes 0 seconds remaining, paused. "
              "Pupil view: " + pupil_view());
    EXPECT_FALSE(f.history->can_undo());
}

TEST_F(TeacherSummaryTest, F7InThePupilWindowSaysTheSame) {
    auto& f = make_frame();
    f.board->teacher_notes = "Ask Sam first";
    f.board->add(std::make_shared<TimerComponent>(Fields{{"duration_seconds", 90}}));
    f.refresh_components(false);
    run_command(f, "Teacher-only board summary");
    const std::string summary = spoken->back();
    spoken->clear();
    PresentationFrame* pupils = f.ensure_presentation();
    // A made-up key event goes directly to the pupil window's handler, so the test doesn't need
    // that window to hold the keyboard focus.
    wxKeyEvent f7(wxEVT_CHAR_HOOK);
    f7.m_keyCode = WXK_F7;
    f7.SetEventObject(pupils);
    pupils->GetEventHandler()->ProcessEvent(f7);
    // The whole list is compared, so the summary must be spoken once and with nothing beside it.
    EXPECT_EQ(*spoken, std::vector<std::string>{summary});
}

TEST_F(TeacherSummaryTest, F8InThePupilWindowDescribesTheBoard) {
    auto& f = make_frame();
    f.board->add(std::make_shared<TimerComponent>(Fields{{"duration_seconds", 90}}));
    f.refresh_components(false);
    // The menu command's sentence serves as the expected answer; the key must give the same one
    // from the other window.
    run_command(f, "What are they seeing?");
    const std::string description = spoken->back();
    spoken->clear();
    PresentationFrame* pupils = f.ensure_presentation();
    wxKeyEvent f8(wxEVT_CHAR_HOOK);
    f8.m_keyCode = WXK_F8;
    f8.SetEventObject(pupils);
    pupils->GetEventHandler()->ProcessEvent(f8);
    EXPECT_EQ(*spoken, std::vector<std::string>{description});
}

struct TimerPollTest : MainFrameTest {
    // The clock reads `now` at each call, so a test moves time on by adding to that field.
    TimerPollTest() { sources().monotonic = [this] { return now; }; }
    TestMainFrame& frame_with_alert_timer() {
        auto& f = make_frame();
        f.teacher_timer->Stop();  // the test ticks
        // Starts with 100 s left at clock 5, so the checkpoints at 60, 30 and 0 s fall at clock
        // 45, 75 and 105.
        timer = std::make_shared<TimerComponent>(Fields{{"duration_seconds", 600},
                                                        {"remaining_seconds", 100},
                                                        {"teacher_alerts", true},
                                                        {"alert_seconds", Fields::array({60, 30, 0})}});
        timer->start();
        f.board->add(timer);
        return f;
    }
    // Calls the poll handler directly with an event for the frame's own timer. The poll is
    // finished on return, and no event loop has to run.
    void tick() {
        wxTimerEvent event(*frame->teacher_timer);
        frame->on_teacher_timer_poll(event);
    }
    double now = 5.0;
    std::shared_ptr<TimerComponent> timer;
    // Declared after `now`, so it is destroyed first, while the clock's lambda can still read
    // `now`.
    ScopedSources restore;
};

// Ticks held up (a long paint, a loaded machine): running time crossed both at once.
TEST_F(TimerPollTest, TwoCheckpointsCrossedBetweenTicksAreAnnouncedLargestFirst) {
    frame_with_alert_timer();
    // One poll at 100 s left, so that the jump below falls between two polls.
    tick();
    spoken->clear();
    now += 75;  // 100 s left, now 25
    tick();
    EXPECT_EQ(*spoken, (std::vector<std::string>{"Timer checkpoint: 1 minute remaining.",
                                                 "Timer checkpoint: 30 seconds remaining."}));
    // The status text holds one sentence, so the later of the two checkpoints remains.
    EXPECT_EQ(status_text(), "Timer checkpoint: 30 seconds remaining.");
    // Time has not moved since the last poll, so checkpoints already spoken must not be repeated.
    tick();
    EXPECT_EQ(spoken->size(), 2u);
}

// The menu's steps, undo and redo, and the editor give a time by hand as the keys do: the
// checkpoints they skip are never spoken, the one ahead of the new time is.
TEST_F(TimerPollTest, TimesGivenByMenusUndoAndTheEditorSpeakNoSkippedCheckpoint) {
    auto& f = frame_with_alert_timer();
    f.history->reset(*f.lesson);
    tick();
    // Undo and redo put copies in its place.
    const auto the_timer = [&f] {
        EXPECT_TRUE(is_kind<TimerComponent>(*f.board->components.at(0)));
        return std::static_pointer_cast<TimerComponent>(f.board->components.at(0));
    };
    // The steps run in this order, each on the state the last one left: the menu goes from 100 to
    // 40 s, undo back to 100, redo to 40 again, and the editor to 20. The first and third jump
    // over 60 and the last over 30.
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"menu", [&] { choose_in_menu(f, timer, {"Timer actions", "Remove one minute"}); }},  // 100 s left, now 40
        {"undo", [&] { run_command(f, "Undo"); }},
        {"redo", [&] { run_command(f, "Redo"); }},
        {"editor", [&] {
             prompter->answer_modal([](wxDialog& d) {
                 auto& editor = dynamic_cast<TimerEditDialog&>(d);
                 editor.minutes->SetValue(0);
                 editor.seconds->SetValue(20);
                 return wxID_OK;
             });
             select_rows(f, {0});
             run_list_command(f, WXK_RETURN);
         }},
    };
    for (const auto& [what, step] : steps) {
        spoken->clear();
        step();
        tick();
        // Each step has to say something of its own. On an empty list the loop below would pass
        // without checking anything, and `back()` would be invalid.
        ASSERT_FALSE(spoken->empty()) << what;
        for (const std::string& sentence : *spoken) {
            EXPECT_FALSE(sentence.starts_with("Timer checkpoint")) << what << ": " << sentence;
        }
        EXPECT_EQ(status_text(), spoken->back()) << what;
    }
    EXPECT_EQ(the_timer()->current_remaining(), 20.0);
    // The timer is at rest after the editor, so this starts it. The 20 s that follow bring it to
    // exactly 0, the one checkpoint still ahead.
    choose_in_menu(f, the_timer(), {"Timer actions", "Start / pause"});
    now += 20;
    tick();
    EXPECT_EQ(spoken->back(), "Timer complete.");
}

// A row is read long after it was written: a running timer's leaves its time out, and the
// hot key's answer is the one that tells it. Stopped, the row has its time again.
TEST_F(TimerPollTest, ARunningTimersRowLeavesItsTimeOut) {
    auto& f = frame_with_alert_timer();
    f.refresh_components(false);
    EXPECT_EQ(f.component_list->GetString(0), "Sand timer: running");
    // 100 s less 22 leaves 78 s, which the answer gives as 1 minutes 18 seconds.
    now += 22;
    wxKeyEvent hot_key;
    f.on_global_timer_query(hot_key);
    EXPECT_EQ(spoken->back(), "Running timer 1: 1 minutes 18 seconds.");
    EXPECT_EQ(f.component_list->GetString(0), "Sand timer: running");
    // 122 s have now passed on a timer that had 100, so it is over its end; the row must show 0:00
    // and not a negative time.
    now += 100;
    timer->tick();  // as the canvas does
    tick();
    EXPECT_EQ(f.component_list->GetString(0), "Sand timer: 0:00, paused");
}

TEST_F(TimerPollTest, CheckpointsPassedOnAnotherBoardAreNeverSpoken) {
    auto& f = frame_with_alert_timer();
    f.lesson->add_board(std::make_shared<Board>(std::vector<ComponentPtr>{}, "Elsewhere"));
    tick();
    f.switch_board(1, false);
    tick();
    now += 50;  // 50 s left: past 60 while away
    tick();
    f.switch_board(0, false);
    // Cleared before the first poll after the return, so a late announcement of the 60 s
    // checkpoint would show up in the final comparison.
    spoken->clear();
    tick();
    now += 30;  // 20 s left: past 30 now
    tick();
    EXPECT_EQ(*spoken, std::vector<std::string>{"Timer checkpoint: 30 seconds remaining."});
}

TEST_F(TimerPollTest, AShownConsoleFollowsTheClocksAndAHiddenOneIsLeftAlone) {
    auto& f = frame_with_alert_timer();
    auto* console = new PresenterConsole(&f);
    f.presenter_console = console;
    console->Show();
    tick();
    const wxString shown = console->summary->GetValue();
    now += 30;
    tick();
    EXPECT_NE(console->summary->GetValue(), shown);
    console->Hide();
    // Another 30 s pass after this copy is taken, so a poll that still wrote to the hidden console
    // would change the text.
    const wxString hidden = console->summary->GetValue();
    now += 30;
    tick();
    EXPECT_EQ(console->summary->GetValue(), hidden);
}

struct LessonFindTest : MainFrameTest {
    // The new frame's own board comes first, so the named ones have indices 1 to 3 and "Fractions
    // practice" is spoken as board 3 of 4. Its two components account for the count in the
    // sentence. History and speech are reset last, leaving only what the search does.
    TestMainFrame& four_boards() {
        auto& f = make_frame();
        for (const char* name : {"Starter", "Fractions practice", "Plenary"}) {
            f.lesson->add_board(std::make_shared<Board>(std::vector<ComponentPtr>{}, name));
        }
        f.lesson->boards[2]->add(std::make_shared<TextComponent>());
        f.lesson->boards[2]->add(std::make_shared<TimerComponent>());
        f.switch_board(0, false);
        f.history->reset(*f.lesson);
        spoken->clear();
        return f;
    }
    // Types the query into the dialog and ends it with the code.
    void find(const char* query, int code = wxID_OK) {
        prompter->answer_modal([query, code](wxDialog& dialog) {
            dynamic_cast<LessonSearchDialog&>(dialog).query->SetValue(query);
            return code;
        });
        run_command(*frame, "Find in lesson");
    }
};

TEST_F(LessonFindTest, AHitOnAnotherBoardGoesThereAndFocusesTheBoardList) {
    auto& f = four_boards();
    // The lower-case query has to match the capitalised board name.
    find("fractions");
    EXPECT_EQ(prompter->asked.at(0).text, "Find in lesson");
    EXPECT_EQ(*spoken, std::vector<std::string>{"Board 3 of 4. Fractions practice. 2 components."});
    EXPECT_EQ(f.lesson->current_index, 2);
    EXPECT_EQ(f.board, f.lesson->boards[2]);
    EXPECT_EQ(f.board_list->GetSelection(), 2);
    EXPECT_EQ(wxWindow::FindFocus(), f.board_list);
    EXPECT_FALSE(f.history->can_undo());
}

TEST_F(LessonFindTest, AHitOnTheCurrentBoardOnlySaysWhereItIs) {
    auto& f = four_boards();
    find("board 1");
    // This board is empty and its sentence carries no component count, unlike the hit on board 3.
    EXPECT_EQ(*spoken, std::vector<std::string>{"Board 1 of 4. Board 1."});
    EXPECT_EQ(wxWindow::FindFocus(), f.board_list);
}

// Cancel says nothing; Go to board with nothing found says so, with the words searched for, and
// stays on the board.
TEST_F(LessonFindTest, CancelSaysNothingAndNoHitSaysSo) {
    auto& f = four_boards();
    find("fractions", wxID_CANCEL);
    EXPECT_TRUE(spoken->empty());
    // The blanks around the query are dropped in the answer, while those between the words are
    // kept.
    find("  nothing like this ");
    find("");
    // A query of blanks alone gets the sentence for no search words and does not quote an empty
    // match.
    find(" ");
    EXPECT_EQ(*spoken, (std::vector<std::string>{"No matches for \"nothing like this\".",
                                                 "No matches: no search words typed.",
                                                 "No matches: no search words typed."}));
    EXPECT_EQ(f.lesson->current_index, 0);
    EXPECT_FALSE(f.history->can_undo());
}

}  // namespace
}  // namespace lumora::testing
