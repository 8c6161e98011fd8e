/*
 * Drives the autosave tick and the closing of the main window, and checks the recovery copy on
 * disk, the status bar, the spoken sentences and the boxes asked. The plain tests tick and look at
 * the result straight away. The held ones stop the writer at a gate, act on the frame while the
 * copy is pending, then open the gate and wait until nothing is pending. Tests that expect boxes
 * queue the prompter's answers before they call Close. After a close that succeeds, the fixture's
 * frame pointer is cleared before events are pumped, because the toolkit destroys the window.
 */
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/storage/autosave.h"
#include "services/storage/persistence.h"
#include "support/held_gate.h"
#include "support/main_frame_fixture.h"
#include "support/settle.h"
#include "support/test_env.h"

namespace lumora::testing {
namespace {

namespace fs = std::filesystem;

using AutosaveTest = MainFrameTest;

// Makes the lesson dirty by adding one board. A new frame's lesson has 1 board, so it has 2 after
// the first call and 3 after the second; the tests read that count back from the copy to tell
// which state was written.
void change(MainFrame& f) {
    f.lesson->add_board();
    // The frame holds its own pointer to the current board, apart from the lesson's; it is set
    // again here so that the two agree after the lesson was changed directly.
    f.board = f.lesson->current_board_ptr();
}

// A folder with a file in it: nothing can be renamed onto it, even by root.
std::string unwritable_target() {
    const fs::path target = make_temp_dir("blocked") / "target";
    fs::create_directories(target);
    // The stream is a temporary, so the file is written and closed by the end of this statement.
    std::ofstream(target / "keep") << "x";
    return target.string();
}

// Callers check the file and the status as soon as this returns. The held tests call on_autosave
// themselves instead, because there the write has to stay pending.
void tick(TestMainFrame& f) { autosave_tick(f); }

TEST_F(AutosaveTest, ACleanLessonWritesNothing) {
    auto& f = make_frame();
    tick(f);
    EXPECT_FALSE(fs::exists(f.recovery_path));
    EXPECT_EQ(status_text(), "Lumora ready.");
}

TEST_F(AutosaveTest, AnUnsavedLessonGoesToTheCopyWithItsPath) {
    auto& f = make_frame();
    change(f);
    // Nothing is saved at this path. It is only where the lesson belongs, and the copy has to
    // carry it along.
    f.current_path = (make_temp_dir("lessons") / "week3.json").string();
    tick(f);
    EXPECT_EQ(status_text(), "Recovery copy updated.");
    // A first success is not news: only the greeting was spoken, and the update shows on the
    // status bar alone.
    EXPECT_EQ(*spoken, (std::vector<std::string>{"Lumora ready."}));
    const auto [lesson, source] = load_recovery(f.recovery_path);
    EXPECT_EQ(lesson->boards.size(), 2u);
    EXPECT_EQ(source, f.current_path);
}

// A tick that finds the copy holding the lesson already writes nothing and says nothing new.
TEST_F(AutosaveTest, ACopyAlreadyCurrentIsNotReportedAsUpdated) {
    auto& f = make_frame();
    change(f);
    tick(f);
    EXPECT_EQ(status_text(), "Recovery copy updated.");
    // Puts another sentence on the status bar as a marker, which a second report of an updated
    // copy would overwrite.
    f.announce("Board 2 of 2.");
    tick(f);
    EXPECT_EQ(status_text(), "Board 2 of 2.");
    // A further change makes the copy stale again. The report coming back shows that the tick
    // before was quiet because of the unchanged lesson.
    change(f);
    tick(f);
    EXPECT_EQ(status_text(), "Recovery copy updated.");
}

// A teacher who cannot see the status bar hears when the recovery copy stops being kept and
// when it is kept again; the ticks between stay on the status bar.
TEST_F(AutosaveTest, TheFirstFailureAndTheFirstSuccessAfterItAreSpoken) {
    auto& f = make_frame();
    // Kept aside because the loop swaps the frame's path on every row.
    const std::string own = f.recovery_path;
    const std::string blocked = unwritable_target();
    // The rows run in order on one frame, so each depends on the one before. Speech is expected
    // where the outcome differs from the previous tick's, and a new frame counts as keeping its
    // copy, so the very first failure is spoken.
    const struct {
        std::string path;
        const char* status_starts;
        bool spoken;
    } ticks[] = {
        {blocked, "Autosave failed: ", true},        // the first failure
        {blocked, "Autosave failed: ", false},       // still failing
        {own, "Recovery copy updated.", true},       // kept again
        {own, "Recovery copy updated.", false},      // still kept
        {blocked, "Autosave failed: ", true},        // the first failure after a success
    };
    for (const auto& t : ticks) {
        SCOPED_TRACE(t.path + " " + t.status_starts);
        // Every row needs a fresh change, since a tick that finds nothing new to write would
        // report nothing.
        change(f);
        f.recovery_path = t.path;
        const std::size_t said = spoken->size();
        tick(f);
        EXPECT_TRUE(status_text().starts_with(t.status_starts)) << status_text();
        // An ASSERT, because the check below reads the last spoken sentence and means something
        // only if this tick added it.
        ASSERT_EQ(spoken->size(), said + (t.spoken ? 1 : 0));
        if (t.spoken) {
            EXPECT_EQ(spoken->back(), status_text());
        }
    }
}

TEST_F(AutosaveTest, AFailedWriteIsReportedInTheStatusAndTheTimerGoesOn) {
    auto& f = make_frame();
    change(f);
    f.recovery_path = unwritable_target();
    tick(f);
    EXPECT_TRUE(status_text().starts_with("Autosave failed: ")) << status_text();
    // Longer than the bare prefix, so some reason has to follow it.
    EXPECT_GT(status_text().size(), std::string("Autosave failed: ").size());
    // A failed write must not stop the timer, or no later tick could try again.
    EXPECT_TRUE(f.autosave_timer->IsRunning());
}

// The autosave's writer held before it writes, until the test lets it go.
struct HeldAutosaveTest : MainFrameTest {
    void SetUp() override {
        MainFrameTest::SetUp();
        // Set before a test makes its frame, so that the first copy the writer begins already
        // meets the gate.
        before_recovery_write = writer.wait_here();
    }
    void TearDown() override {
        // Opened before the fixture is taken down, so that a test that ended early does not leave
        // the writer waiting while the frame goes away.
        writer.open();
        MainFrameTest::TearDown();
    }
    // A tick that hands the writer a copy, which the writer is then held with.
    void start_held_autosave(TestMainFrame& f) {
        wxTimerEvent event(*f.autosave_timer);
        f.on_autosave(event);
        // The writer has to be at the gate before the test acts. Otherwise the act could come
        // before the write began, and the overlap would not be tested.
        ASSERT_TRUE(writer.reached()) << "the writer never began the copy";
    }
    // Shared by the test, which opens it, and the autosave's write, which waits at it.
    HeldGate writer;
};

// The tick returns while the copy is still to be written: the window goes on answering, and
// the copy holds the lesson as it stood at the tick.
TEST_F(HeldAutosaveTest, TheCopyIsWrittenOffTheWindowsThreadAsTheLessonStoodAtTheTick) {
    auto& f = make_frame();
    change(f);
    start_held_autosave(f);
    EXPECT_TRUE(f.recovery_copy_pending());
    // While the write is held there is neither a file nor a new status: the outcome is reported
    // after the write, not when it is handed over.
    EXPECT_FALSE(fs::exists(f.recovery_path));
    EXPECT_EQ(status_text(), "Lumora ready.");

    // A whole command runs and speaks while the writer is held, which shows that the window's
    // thread is not waiting for it.
    f.on_add_text();
    EXPECT_EQ(spoken->back(), "Text added. Big Question: What did you learn today? 36 point.");

    writer.open();
    ASSERT_TRUE(settled_when([&] { return !f.recovery_copy_pending(); }));
    EXPECT_EQ(status_text(), "Recovery copy updated.");
    const auto [copy, source] = load_recovery(f.recovery_path);
    // An ASSERT, since the next line indexes the second board.
    ASSERT_EQ(copy->boards.size(), 2u);
    EXPECT_TRUE(copy->boards[1]->components.empty()) << "the copy took a text added after the tick";
    // The text did reach the live lesson, so its absence from the copy comes from the copy being
    // taken at the tick.
    EXPECT_FALSE(f.board->components.empty());
}

// What Save, New, Open and Close do with the recovery copy while the autosave's writer is still
// to write an older one: the late write neither brings back a removed copy nor replaces a
// newer one, and what it would have said is not said.
struct HeldCase {
    // Also becomes the end of the test's name, so it may hold only characters that GoogleTest
    // allows there.
    const char* name;
    // Runs while the writer is held. It queues the answers its command needs, and the command has
    // to use them all up.
    std::function<void(TestMainFrame&, ScriptedPrompter&)> act;
    bool closes;
    std::size_t copy_boards;  // 0: no copy is left
    const char* status;       // after the writer is let go, when the window stays
};

// GoogleTest finds this by the argument's type and prints the case's name in place of the struct's
// raw bytes.
void PrintTo(const HeldCase& c, std::ostream* out) { *out << c.name; }

struct HeldCommandTest : HeldAutosaveTest, ::testing::WithParamInterface<HeldCase> {};

TEST_P(HeldCommandTest, LeavesTheRightCopy) {
    const HeldCase& c = GetParam();
    auto& f = make_frame();
    change(f);
    start_held_autosave(f);
    // Copied because the frame may be gone by the time the file is checked.
    const std::string copy = f.recovery_path;

    c.act(f, *prompter);
    EXPECT_EQ(prompter->pending(), 0u);
    // The older write goes on only after the command is done, which is the order in which it could
    // bring back a removed copy or replace a newer one.
    writer.open();
    if (c.closes) {
        frame = nullptr;  // the toolkit destroys it, and its writer with it
        // A closed top-level window is deleted later, from the event loop, so the pump is what
        // ends the frame before the file is looked at.
        pump();
    } else {
        ASSERT_TRUE(settled_when([&] { return !f.recovery_copy_pending(); }));
        EXPECT_EQ(status_text(), c.status);
    }
    if (c.copy_boards == 0) {
        EXPECT_FALSE(fs::exists(copy));
    } else {
        ASSERT_TRUE(fs::exists(copy));
        // The count tells the writes apart: the held copy has 2 boards, so 3 can only come from
        // the close.
        EXPECT_EQ(load_recovery(copy).first->boards.size(), c.copy_boards);
    }
    for (const auto& entry : fs::directory_iterator(fs::path(copy).parent_path())) {
        EXPECT_NE(entry.path().extension(), ".tmp") << "a given-up write left " << entry.path();
    }
}

// Three cases keep the window and check its last sentence; three close it and leave the status
// empty, since there is no window left to ask. No copy remains where the work was saved or given
// up, and one with 3 boards remains where unsaved work was kept.
INSTANTIATE_TEST_SUITE_P(
    DuringABackgroundWrite, HeldCommandTest,
    ::testing::Values(
        HeldCase{"Save",
                 [](TestMainFrame& f, ScriptedPrompter&) {
                     // With a path set, Save needs no file dialog, and no answer is queued for
                     // one.
                     f.current_path = (make_temp_dir("saved") / "week.json").string();
                     EXPECT_TRUE(f.save_current_lesson());
                 },
                 false, 0, "Lesson saved. 2 boards."},
        HeldCase{"NewLesson",
                 [](TestMainFrame& f, ScriptedPrompter& prompter) {
                     // Yes goes ahead here without a save dialog, while at close it means saving
                     // first.
                     prompter.answer_message(wxYES);
                     f.on_new_lesson();
                 },
                 false, 0, "New lesson created. Board 1 is blank."},
        HeldCase{"Open",
                 [](TestMainFrame& f, ScriptedPrompter& prompter) {
                     const fs::path file = make_temp_dir("opened") / "three.json";
                     save_lesson(*lesson_of({"A", "B", "C"}), file.string());
                     // Answers are used in the order asked: first the question, then the file
                     // dialog.
                     prompter.answer_message(wxYES).answer_file(wxString::FromUTF8(file.string()));
                     f.on_open();
                 },
                 false, 0, "Lesson opened. 3 boards. Current board 1: A."},
        HeldCase{"CloseKeepingTheWork",
                 [](TestMainFrame& f, ScriptedPrompter& prompter) {
                     // Takes the lesson to 3 boards while the held writer still has 2, so that the
                     // close has something newer to keep.
                     change(f);
                     prompter.answer_message(wxNO);
                     EXPECT_TRUE(f.Close());
                 },
                 true, 3, ""},
        HeldCase{"CloseSaving",
                 [](TestMainFrame& f, ScriptedPrompter& prompter) {
                     // The lesson has no path yet, so Yes leads on to the save dialog, which needs
                     // the second answer.
                     prompter.answer_message(wxYES).answer_file(
                         wxString::FromUTF8((make_temp_dir("saved") / "week.json").string()));
                     EXPECT_TRUE(f.Close());
                 },
                 true, 0, ""},
        HeldCase{"SessionEnd",
                 [](TestMainFrame& f, ScriptedPrompter&) {
                     change(f);
                     // A forced close asks nothing, so no answer is queued; the 3 boards go to the
                     // copy just as after No.
                     EXPECT_TRUE(f.Close(/*force=*/true));
                 },
                 true, 3, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Ticks while a copy is being written queue the newest lesson; the writer writes it next.
TEST_F(HeldAutosaveTest, TicksMeanwhileEndInTheNewestCopy) {
    auto& f = make_frame();
    change(f);
    start_held_autosave(f);
    // The held copy has 2 boards and the two rounds hand over 3 and then 4, so the file has to end
    // with 4.
    for (int more = 0; more < 2; ++more) {
        change(f);
        wxTimerEvent event(*f.autosave_timer);
        f.on_autosave(event);
    }
    writer.open();
    ASSERT_TRUE(settled_when([&] { return !f.recovery_copy_pending(); }));
    EXPECT_EQ(status_text(), "Recovery copy updated.");
    EXPECT_EQ(load_recovery(f.recovery_path).first->boards.size(), 4u);
    EXPECT_EQ(*spoken, (std::vector<std::string>{"Lumora ready."}));
}

struct CloseCase {
    const char* name;
    bool dirty;
    std::vector<int> answers;      // to the close question, then the save dialog's path or cancel
    // What the save dialog gives when Yes leads to it. With bad_path the chosen folder is a plain
    // file, so the save fails and one more box appears.
    enum { none, cancel_dialog, good_path, bad_path } save_dialog;
    // Points the recovery path at a folder that already exists, so writing the copy fails.
    bool failing_copy;
    bool closes;
    std::vector<std::string> captions;  // of every box asked, in order
    bool copy_written;
};

void PrintTo(const CloseCase& c, std::ostream* out) { *out << c.name; }

struct CloseTest : MainFrameTest, ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseTest, FollowsTheCloseTable) {
    const CloseCase& c = GetParam();
    auto& f = make_frame();
    if (c.dirty) {
        change(f);
    }
    if (c.failing_copy) {
        f.recovery_path = unwritable_target();
    }
    for (int answer : c.answers) {
        prompter->answer_message(answer);
    }
    const fs::path folder = make_temp_dir("close");
    switch (c.save_dialog) {
        case CloseCase::none: break;
        case CloseCase::cancel_dialog: prompter->cancel_file(); break;
        case CloseCase::good_path: prompter->answer_file(wxString::FromUTF8((folder / "a.json").string())); break;
        case CloseCase::bad_path:
            // The lesson's folder is a file.
            std::ofstream(folder / "file") << "x";
            prompter->answer_file(wxString::FromUTF8((folder / "file" / "a.json").string()));
            // Dismisses the error box that the failed save brings up.
            prompter->answer_message(wxOK);
            break;
    }

    const bool closed = f.Close();

    // The prompter records file dialogs too; only message boxes have their captions compared.
    std::vector<std::string> captions;
    for (const Ask& ask : prompter->asked) {
        if (ask.kind == "message") {
            captions.push_back(ask.caption.utf8_string());
        }
    }
    EXPECT_EQ(captions, c.captions);
    EXPECT_EQ(prompter->pending(), 0u);
    EXPECT_EQ(closed, c.closes);
    // The clean case asks nothing, and the check for an empty list keeps a missing question from
    // being read out of bounds.
    if (c.dirty && !prompter->asked.empty()) {
        EXPECT_EQ(prompter->asked[0].text, "This lesson has unsaved changes. Save before closing?");
        EXPECT_EQ(prompter->asked[0].style, wxYES_NO | wxCANCEL | wxCENTRE | wxICON_WARNING);
    }
    // With a failing copy the path is a folder made beforehand, so its existence would say nothing
    // about a write.
    if (!c.failing_copy) {
        EXPECT_EQ(fs::exists(f.recovery_path), c.copy_written);
    }
    if (c.closes) {
        // Read before the pump, while the closed frame still exists.
        EXPECT_FALSE(f.autosave_timer->IsRunning());
        EXPECT_FALSE(f.teacher_timer->IsRunning());
        frame = nullptr;  // the toolkit destroys it
        pump();
    } else {
        // A refused close must leave both timers running, or the lesson would stay open without
        // its autosave.
        EXPECT_TRUE(f.autosave_timer->IsRunning());
        EXPECT_TRUE(f.teacher_timer->IsRunning());
    }
}

// Yes closes only once the save went through, No only once the copy is written, and Cancel never
// closes. A clean lesson closes without a question or a copy.
INSTANTIATE_TEST_SUITE_P(
    Close, CloseTest,
    ::testing::Values(
        CloseCase{"Clean", false, {}, CloseCase::none, false, true, {}, false},
        CloseCase{"Cancel", true, {wxCANCEL}, CloseCase::none, false, false, {"Unsaved lesson"}, false},
        CloseCase{"YesThenCancelledDialog", true, {wxYES}, CloseCase::cancel_dialog, false, false,
                  {"Unsaved lesson"}, false},
        CloseCase{"YesWithFailingSave", true, {wxYES}, CloseCase::bad_path, false, false,
                  {"Unsaved lesson", "Save error"}, false},
        CloseCase{"YesSaved", true, {wxYES}, CloseCase::good_path, false, true, {"Unsaved lesson"}, false},
        CloseCase{"NoWritesTheCopy", true, {wxNO}, CloseCase::none, false, true, {"Unsaved lesson"}, true},
        CloseCase{"NoWithFailingCopyStaysOpen", true, {wxNO, wxOK}, CloseCase::none, true, false,
                  {"Unsaved lesson", "Recovery error"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

using CloseRoadTest = MainFrameTest;

TEST_F(CloseRoadTest, TheBoxesOfAFailedCloseSayWhatHappened) {
    auto& f = make_frame();
    change(f);
    f.recovery_path = unwritable_target();
    // No to the close question, then OK to the error box about the copy.
    prompter->answer_message(wxNO).answer_message(wxOK);
    EXPECT_FALSE(f.Close());
    ASSERT_EQ(prompter->asked.size(), 2u);
    const std::string text = prompter->asked[1].text.utf8_string();
    EXPECT_TRUE(text.starts_with("Could not write the recovery copy: ")) << text;
    EXPECT_TRUE(text.ends_with("\nThe lesson stays open so that the unsaved changes are not lost."));
    EXPECT_EQ(prompter->asked[1].style, wxOK | wxICON_ERROR);
}

TEST_F(CloseRoadTest, ASaveThatFailsAtCloseShowsTheSaveError) {
    auto& f = make_frame();
    change(f);
    const fs::path folder = make_temp_dir("close");
    std::ofstream(folder / "file") << "x";
    // The path is already set, so Yes saves straight to it without a dialog. Its parent is a
    // regular file, so nothing can be created there.
    f.current_path = (folder / "file" / "a.json").string();
    prompter->answer_message(wxYES).answer_message(wxOK);
    EXPECT_FALSE(f.Close());
    ASSERT_EQ(prompter->asked.size(), 2u);
    EXPECT_TRUE(prompter->asked[1].text.StartsWith("Could not save lesson: "));
    EXPECT_EQ(prompter->asked[1].style, wxOK | wxICON_ERROR);
    // A failed save must not mark the lesson as saved, or the next close would drop the changes
    // without asking.
    EXPECT_TRUE(f.document_state->is_dirty(*f.lesson));
}

TEST_F(CloseRoadTest, ACloseThatCannotBeVetoedAsksNothingAndKeepsTheWork) {
    auto& f = make_frame();
    change(f);
    // Forcing makes the close event one that cannot be vetoed, so a question could not keep the
    // window open anyway.
    EXPECT_TRUE(f.Close(/*force=*/true));
    EXPECT_TRUE(prompter->asked.empty());
    const auto [lesson, source] = load_recovery(f.recovery_path);
    EXPECT_EQ(lesson->boards.size(), 2u);
    frame = nullptr;
    pump();
}

}  // namespace
}  // namespace lumora::testing
