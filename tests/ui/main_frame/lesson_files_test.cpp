/*
 * Runs New, Open, Save and Save As on a real frame and checks the lesson, its path, the recovery
 * copy, the undo history and the files on the disk. Answers are queued on the prompter before a
 * command runs, since the command opens its dialogs while it runs. Afterwards the prompter's
 * record shows what was asked and in which order, and the spoken list what was announced. Two
 * tests take parameters: one varies the change on the disk and the answer to it, the other whether
 * Save As had an earlier path to return to.
 */
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/base64.h>
#include <wx/filedlg.h>
#include <wx/listbox.h>
#include <wx/timer.h>

#include "core/json_text.h"
#include "services/storage/app_paths.h"
#include "services/storage/autosave.h"
#include "services/storage/persistence.h"
#include "platform/file_io.h"
#include "support/crafted_pictures.h"
#include "support/frame_commands.h"
#include "support/held_gate.h"
#include "support/hostile_files.h"
#include "support/killed_save.h"
#include "support/main_frame_fixture.h"
#include "support/test_env.h"
#include "ui/presentation/board_canvas.h"

namespace lumora::testing {
namespace {

namespace fs = std::filesystem;

using LessonFilesTest = MainFrameTest;

// Compared as whole sentences, so a change of wording in the frame has to be made here too.
const char* const NEW_QUESTION =
    "Creating a new lesson will replace the current unsaved lesson. Continue?";
const char* const OPEN_QUESTION =
    "Opening another lesson will replace the current unsaved lesson. Continue?";

// An unsaved change that is also an undo step, and a recovery copy holding it.
void make_dirty(TestMainFrame& f) {
    // The component must be on the board before the lesson is recorded, or the undo step would not
    // contain it. The recovery copy is written by hand, so the tests need not wait for an
    // autosave. It goes to the frame's present recovery path, so a test that wants another path
    // has to set it first.
    f.board->add(std::make_shared<QuestionComponent>());
    f.record_lesson();
    f.refresh_components(false);
    save_recovery(*f.lesson, f.recovery_path);
}

// Written by the real save, so the file is in the form that Open expects. The folder comes from a
// fresh request each time, which lets several lessons share the default name.
std::string lesson_file(const Lesson& lesson, const char* name = "week.json") {
    const std::string path = (make_temp_dir("lessons") / name).string();
    save_lesson(lesson, path);
    return path;
}

// A folder holding a file: the recovery copy's path, where nothing can be removed.
std::string undeletable_recovery_path() {
    const fs::path folder = make_temp_dir("recovery") / "lesson-recovery.json";
    fs::create_directories(folder);
    // The file inside is what matters: a plain remove takes away an empty folder but refuses one
    // that holds something.
    std::ofstream(folder / "keep") << "x";
    return folder.string();
}

// Reads the log afresh at each call, so lines written since the last call are included.
std::string log_text() { return read_file(logs_dir() / "lumora.log"); }

// ---- New lesson ---------------------------------------------------------------------------

TEST_F(LessonFilesTest, NewLessonAnsweredNoChangesNothing) {
    auto& f = make_frame();
    make_dirty(f);
    const LessonPtr before = f.lesson;
    // Building the frame and making it dirty may already have spoken, so the count is compared
    // instead of expecting silence.
    const std::size_t said = spoken->size();
    prompter->answer_message(wxNO);
    run_command(f, "New lesson");
    ASSERT_EQ(prompter->asked.size(), 1u);
    EXPECT_EQ(prompter->asked[0].text, NEW_QUESTION);
    EXPECT_EQ(prompter->asked[0].caption, "Unsaved lesson");
    EXPECT_EQ(prompter->asked[0].style, wxYES_NO | wxICON_WARNING);
    // Compares pointers: it must be the same lesson object, not an equal one.
    EXPECT_EQ(f.lesson, before);
    EXPECT_EQ(spoken->size(), said);
    EXPECT_TRUE(fs::exists(f.recovery_path));
    EXPECT_TRUE(f.history->can_undo());
}

TEST_F(LessonFilesTest, NewLessonAnsweredYesStartsAfreshWithNothingToUndo) {
    auto& f = make_frame();
    // Three boards with the last one current, so that the single board and the selection at 0
    // checked below can come just from the new lesson.
    install(f, lesson_of({"One", "Two", "Three"}, 2));
    // A path is set beforehand, otherwise the check that New clears it would prove nothing.
    f.current_path = lesson_file(*f.lesson);
    make_dirty(f);
    prompter->answer_message(wxYES);
    run_command(f, "New lesson");

    EXPECT_EQ(spoken->back(), "New lesson created. Board 1 is blank.");
    ASSERT_EQ(f.lesson->boards.size(), 1u);
    EXPECT_EQ(f.board, f.lesson->current_board_ptr());
    EXPECT_EQ(f.board->name, "Board 1");
    EXPECT_EQ(f.lesson->name, "Untitled lesson");
    EXPECT_FALSE(f.current_path);
    EXPECT_EQ(f.GetTitle(), "Untitled lesson - Lumora");
    EXPECT_FALSE(f.document_state->is_dirty(*f.lesson));
    EXPECT_FALSE(fs::exists(f.recovery_path));
    EXPECT_EQ(f.preview->board(), f.board);
    ASSERT_EQ(f.board_list->GetCount(), 1u);
    EXPECT_EQ(f.board_list->GetString(0), "1. Board 1");
    EXPECT_EQ(f.board_list->GetSelection(), 0);
    EXPECT_EQ(f.component_list->GetCount(), 0u);
    // The focus may arrive some events after the command returns. The loop handles events until it
    // does, for 30 seconds at the longest, and the check after it reports a focus that never came.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (wxWindow::FindFocus() != f.component_list && std::chrono::steady_clock::now() < give_up) {
        pump(10);
    }
    EXPECT_EQ(wxWindow::FindFocus(), f.component_list);

    // The old lesson must not come back through Undo: its steps are dropped, and the replacement
    // itself is not a step either.
    run_command(f, "Undo");
    EXPECT_EQ(spoken->back(), "Nothing to undo.");
    run_command(f, "Redo");
    EXPECT_EQ(spoken->back(), "Nothing to redo.");
}

TEST_F(LessonFilesTest, ACleanLessonIsReplacedWithoutAQuestion) {
    auto& f = make_frame();
    const std::string path = lesson_file(*lesson_of({"A", "B"}));
    run_command(f, "New lesson");
    prompter->answer_file(wxString::FromUTF8(path));
    run_command(f, "Open");
    // Covers both commands: the one entry is Open's file dialog, so neither New nor Open asked
    // about unsaved work.
    ASSERT_EQ(prompter->asked.size(), 1u);
    EXPECT_EQ(prompter->asked[0].kind, "file");
    EXPECT_EQ(f.lesson->boards.size(), 2u);
}

// ---- Open ---------------------------------------------------------------------------------

// A shared lesson of crafted bitmaps (runs past their rows, colours past their palette, a
// height of 0) beside a picture that decodes and a traffic light, opened as a teacher opens
// it: the board is drawn, each crafted picture drawn or shown unavailable, the good one and
// the light drawn; no assertion reaches the program (this test's handler would fail it) and
// the program goes on to the next command.
TEST_F(LessonFilesTest, ALessonOfCraftedBitmapsOpensAndEveryPictureIsDrawnOrUnavailable) {
    auto& f = make_frame();
    const std::string crafted[] = {testing::rle4_overrun_bitmap(), testing::rle8_overrun_bitmap(),
                                   testing::palette_overrun_bitmap(),
                                   testing::height_zero_bitmap()};
    wxImage green(8, 8);
    green.SetRGB(wxRect(0, 0, 8, 8), 0, 255, 0);
    wxMemoryOutputStream out;
    ASSERT_TRUE(green.SaveFile(out, wxBITMAP_TYPE_PNG));
    std::string png(out.GetSize(), '\0');
    out.CopyTo(png.data(), png.size());
    // Wraps the raw bytes as an embedded picture a fifth of the board wide and high. The stretch
    // mode makes a decoded picture fill its box, which the check for leftover white depends on.
    const auto embedded = [](const std::string& bytes, double x, double y) {
        return std::make_shared<ImageComponent>(
            wxBase64Encode(bytes.data(), bytes.size()).utf8_string(),
            Fields{{"x", x}, {"y", y}, {"width", 0.2}, {"height", 0.2}, {"fit_mode", "stretch"},
                   {"source_name", "shared.bmp"}});
    };
    auto board = std::make_shared<Board>();
    for (std::size_t i = 0; i < std::size(crafted); ++i) {
        // The boxes start at 0.05, 0.28, 0.51 and 0.74 and are 0.2 wide. A gap of 0.03 stays
        // between neighbours, so a colour found in one box cannot come from the next.
        board->add(embedded(crafted[i], 0.05 + 0.23 * static_cast<double>(i), 0.05));
    }
    board->add(embedded(png, 0.05, 0.5));
    board->add(std::make_shared<TrafficLightComponent>(
        Fields{{"x", 0.6}, {"y", 0.5}, {"width", 0.1}, {"height", 0.4}, {"state", "red"}}));
    const std::string path = lesson_file(Lesson({board}, "Shared"));
    prompter->answer_file(wxString::FromUTF8(path));
    run_command(f, "Open");
    // Four crafted pictures, the good one and the traffic light: opening must not drop the
    // pictures it cannot decode.
    ASSERT_EQ(f.lesson->boards.front()->components.size(), 6u);
    // At 1600 by 900 the fractions used above fall on whole pixels, which lets the boxes below be
    // written as plain numbers.
    const wxImage drawn = f.preview->render_bitmap(1600, 900).ConvertToImage();
    // True as soon as one pixel has exactly this colour. GetBottom and GetRight name the last row
    // and column inside the box, and the loops stop just before them.
    const auto colour_in = [&](const wxRect& box, unsigned char r, unsigned char g,
                               unsigned char b) {
        for (int y = box.y; y < box.GetBottom(); ++y) {
            for (int x = box.x; x < box.GetRight(); ++x) {
                if (drawn.GetRed(x, y) == r && drawn.GetGreen(x, y) == g && drawn.GetBlue(x, y) == b) {
                    return true;
                }
            }
        }
        return false;
    };
    for (std::size_t i = 0; i < std::size(crafted); ++i) {
        SCOPED_TRACE(i);
        // The same positions in pixels: 0.05 of 1600 is 80, the step of 0.23 is 368, 0.05 of 900
        // is 45, and 0.2 gives 320 by 180. The second box therefore starts at 448.
        const wxRect box(80 + static_cast<int>(368 * i), 45, 320, 180);
        // Looks for the dark red of the unavailable notice in a strip just inside the box's top
        // left corner.
        const bool unavailable = colour_in(wxRect(box.x + 8, box.y + 8, 200, 24), 160, 0, 0);
        // Drawn, the picture stretched over its whole box, leaves none of the board's white.
        const bool drawn_whole = !colour_in(box, 255, 255, 255);
        // Either outcome is accepted, since how far a damaged bitmap decodes is up to the image
        // library. A box left partly white without a notice is not.
        EXPECT_TRUE(unavailable || drawn_whole);
    }
    // The good picture sits at 0.05 and 0.5, which is pixel 80, 450. Its green shows that the
    // damaged ones did not stop the drawing.
    EXPECT_TRUE(colour_in(wxRect(80, 450, 320, 180), 0, 255, 0));
    EXPECT_TRUE(colour_in(wxRect(960, 450, 160, 360), 45, 45, 45));
    run_command(f, "New lesson");
    EXPECT_EQ(f.lesson->boards.size(), 1u);
}

TEST_F(LessonFilesTest, OpenAnsweredNoNeverShowsTheFileDialog) {
    auto& f = make_frame();
    make_dirty(f);
    prompter->answer_message(wxNO);
    run_command(f, "Open");
    // A file dialog would have been a second entry.
    ASSERT_EQ(prompter->asked.size(), 1u);
    EXPECT_EQ(prompter->asked[0].text, OPEN_QUESTION);
    EXPECT_EQ(prompter->asked[0].caption, "Unsaved lesson");
}

TEST_F(LessonFilesTest, AgreeingThenCancellingTheOpenDialogKeepsTheUnsavedWork) {
    auto& f = make_frame();
    make_dirty(f);
    const LessonPtr before = f.lesson;
    const std::size_t said = spoken->size();
    // The answers are used in this order. Saying yes to the question discards nothing yet: the
    // lesson is replaced after a file has been chosen and read.
    prompter->answer_message(wxYES).cancel_file();
    run_command(f, "Open");
    ASSERT_EQ(prompter->asked.size(), 2u);
    EXPECT_EQ(prompter->asked[1].text, "Open lesson or board");
    EXPECT_EQ(prompter->asked[1].wildcard, "Lumora JSON (*.json)|*.json");
    EXPECT_EQ(prompter->asked[1].style, wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    EXPECT_EQ(prompter->asked[1].default_dir, "");
    EXPECT_EQ(prompter->asked[1].default_file, "");
    EXPECT_EQ(f.lesson, before);
    EXPECT_TRUE(fs::exists(f.recovery_path));
    EXPECT_EQ(f.GetTitle(), "* Untitled lesson - Lumora");
    EXPECT_TRUE(f.history->can_undo());
    EXPECT_EQ(spoken->size(), said);
}

TEST_F(LessonFilesTest, ARefusedFileIsShownAloneThenAnnouncedAndTheOldLessonStays) {
    auto& f = make_frame();
    install(f, lesson_of({"Mine"}));
    f.current_path = lesson_file(*f.lesson, "mine.json");
    make_dirty(f);
    const LessonPtr before = f.lesson;
    const std::string title = f.GetTitle().utf8_string();
    const fs::path broken = make_temp_dir("broken") / "broken.json";
    std::ofstream(broken) << "{ not json";
    std::string text;
    // Loads the broken file directly to learn the error's own text, so the test checks that the
    // frame passes it on without repeating its wording here.
    try {
        load_lesson(broken.string());
    } catch (const LessonFileError& error) {
        text = error.what();
    }
    // If the load had not thrown, the text would be empty and the comparisons below would be made
    // with the wrong sentence.
    ASSERT_FALSE(text.empty());

    // Three answers for three dialogs: the question about unsaved work, the file to open, and the
    // error box.
    prompter->answer_message(wxYES).answer_file(wxString::FromUTF8(broken.string()));
    prompter->answer_message(wxOK);
    run_command(f, "Open");

    ASSERT_EQ(prompter->asked.size(), 3u);
    EXPECT_EQ(prompter->asked[2].text.utf8_string(), text);
    EXPECT_EQ(prompter->asked[2].caption, "Could not open lesson");
    EXPECT_EQ(prompter->asked[2].style, wxOK | wxICON_ERROR);
    EXPECT_EQ(spoken->back(), "Could not open lesson. " + text);
    EXPECT_EQ(f.lesson, before);
    EXPECT_EQ(f.GetTitle().utf8_string(), title);
    // The refused file's path must not take the place of the old one, or the next Save would write
    // the old lesson over it.
    EXPECT_TRUE(f.current_path->ends_with("mine.json"));
    EXPECT_TRUE(f.history->can_undo());
    EXPECT_TRUE(fs::exists(f.recovery_path));
}

TEST_F(LessonFilesTest, APipeOrALinkToADeviceEndsInItsSentenceAtOnce) {
    auto& f = make_frame();
    const fs::path folder = make_temp_dir("special");
    // Opening a pipe that nobody writes to can wait for ever, and a device of zeros has no end.
    // The kind of file therefore has to be checked before any reading starts.
    for (const fs::path& path : {plant_fifo(folder / "pipe.json"),
                                 plant_link_to_zero(folder / "zero.json")}) {
        SCOPED_TRACE(path.string());
        prompter->answer_file(wxString::FromUTF8(path.string())).answer_message(wxOK);
        run_command(f, "Open");
        EXPECT_EQ(prompter->asked.back().text, "The file could not be read: Not a regular file");
        EXPECT_EQ(spoken->back(), "Could not open lesson. The file could not be read: Not a regular file");
    }
}

// The kill -9 trial: a save of the lesson killed once its new sibling was on the disk leaves
// that sibling; opening the lesson again clears it, and nothing else in the folder.
TEST_F(LessonFilesTest, OpeningALessonClearsWhatAKilledSaveOfItLeftBeside) {
    auto& f = make_frame();
    const std::string path = lesson_file(*lesson_of({"Intro"}));
    const fs::path folder = fs::path(path).parent_path();
    // Near misses of a save's temporary name: capital letters, no random part, 11 letters instead
    // of 12, and another lesson's name. None of them may be cleared.
    const std::set<std::string> others = {"week.json.ABCDEFGHIJKL.tmp", "week.json.tmp",
                                          "week.json.abcdefghijk.tmp", "month.json.abcdefghijkl.tmp"};
    for (const std::string& name : others) {
        std::ofstream(folder / name) << "not a save's own";
    }
    // The name fits the pattern exactly, but it belongs to a folder, so it has to stay.
    fs::create_directory(folder / "week.json.abcdefghijkm.tmp");
    const LessonPtr changed = lesson_of({"Changed"});
    // The save is stopped inside its backup step, when the new sibling is written but has not yet
    // replaced week.json. The file still holds the old lesson, which is why Open below announces
    // Intro and not Changed.
    ASSERT_TRUE(killed_at_last_step([&](const std::function<void()>& stop_here) {
        save_lesson(*changed, path,
                    BackupSteps{[&](const fs::path&, const fs::path&) {
                                    stop_here();
                                    return false;
                                },
                                [](const fs::path&, const fs::path&) {}});
    }));
    std::set<std::string> expected = others;
    expected.insert({"week.json", "week.json.abcdefghijkm.tmp"});
    // Proves that the killed save did leave a file behind; without it the last check could pass
    // with nothing cleared.
    ASSERT_EQ(names_in(folder).size(), expected.size() + 1);  // the killed save's sibling

    prompter->answer_file(wxString::FromUTF8(path));
    run_command(f, "Open");
    EXPECT_EQ(spoken->back(), "Lesson opened. 1 boards. Current board 1: Intro.");
    EXPECT_EQ(names_in(folder), expected);
}

TEST_F(LessonFilesTest, OpeningShowsTheBoardThatWasCurrentWhenSaved) {
    auto& f = make_frame();
    // The index 2 counts from 0, so the announcement says board 3 while the list's selection is 2.
    const std::string path = lesson_file(*lesson_of({"Intro", "Starter", "Main task", "Plenary"}, 2));
    make_dirty(f);
    prompter->answer_message(wxYES).answer_file(wxString::FromUTF8(path));
    run_command(f, "Open");

    EXPECT_EQ(spoken->back(), "Lesson opened. 4 boards. Current board 3: Main task.");
    EXPECT_EQ(f.current_path, path);
    EXPECT_EQ(f.board, f.lesson->current_board_ptr());
    EXPECT_EQ(f.board->name, "Main task");
    EXPECT_EQ(f.preview->board(), f.board);
    EXPECT_EQ(f.board_list->GetCount(), 4u);
    EXPECT_EQ(f.board_list->GetSelection(), 2);
    EXPECT_EQ(f.GetTitle(), "week.json - Lumora");
    EXPECT_FALSE(fs::exists(f.recovery_path));
    run_command(f, "Undo");
    EXPECT_EQ(spoken->back(), "Nothing to undo.");
}

// A timer of the window's own: it runs only when the window's thread answers.
class WindowTimer : public wxTimer {
public:
    explicit WindowTimer(std::function<void()> act) : act_(std::move(act)) {}
    // Overriding Notify takes the place of an event handler. wxWidgets calls it from the event
    // loop, so it cannot run while the window's thread is blocked.
    void Notify() override { act_(); }

private:
    std::function<void()> act_;
};

// The chosen file is read on a thread of its own: the window answers meanwhile (its timers
// tick) with the old lesson whole, and the new one comes in once read.
TEST_F(LessonFilesTest, AFileIsReadWhileTheWindowAnswers) {
    HeldGate reader;
    // The hook holds the reading thread at the gate until the timer opens it, so the read cannot
    // finish before the window has shown that it still answers.
    before_lesson_read = reader.wait_here();
    auto& f = make_frame();
    const std::string path = lesson_file(*lesson_of({"A", "B", "C"}));
    make_dirty(f);
    prompter->answer_message(wxYES).answer_file(wxString::FromUTF8(path));
    bool ticked_while_read = false;
    std::string board_meanwhile;
    WindowTimer timer([&] {
        // Noted before the gate is opened: it must show that the reader had already arrived and
        // was still waiting when the timer ran.
        ticked_while_read = reader.reached();
        board_meanwhile = f.board->name;
        // Lets the read go on. It comes last, so the board's name above was taken while the file
        // was still unread.
        reader.open();
    });
    // Started before the command, because the tick has to come while Open is still waiting for the
    // file.
    timer.StartOnce(1);
    run_command(f, "Open");

    EXPECT_TRUE(ticked_while_read) << "the window's timer never ran while the file was read";
    // The name of the old lesson's board: nothing of the new lesson may show before it has been
    // read completely.
    EXPECT_EQ(board_meanwhile, "Board 1");
    EXPECT_EQ(spoken->back(), "Lesson opened. 3 boards. Current board 1: A.");
    EXPECT_EQ(f.board->name, "A");
    EXPECT_FALSE(fs::exists(f.recovery_path));
}

// ---- The recovery copy cannot be removed ---------------------------------------------------

TEST_F(LessonFilesTest, AnUndeletableRecoveryCopyIsLoggedAndEveryCommandStillFinishes) {
    auto& f = make_frame();
    f.recovery_path = undeletable_recovery_path();
    // The lesson opened here also gives Save its path, so the later Save needs no dialog.
    const std::string path = lesson_file(*lesson_of({"A", "B", "C"}));

    run_command(f, "New lesson");
    EXPECT_EQ(spoken->back(), "New lesson created. Board 1 is blank.");

    prompter->answer_file(wxString::FromUTF8(path));
    run_command(f, "Open");
    EXPECT_EQ(spoken->back(), "Lesson opened. 3 boards. Current board 1: A.");
    EXPECT_EQ(f.board_list->GetCount(), 3u);

    f.board->name = "A changed";
    run_command(f, "Save");
    EXPECT_EQ(spoken->back(), "Lesson saved. 3 boards.");
    EXPECT_EQ(f.GetTitle(), "week.json - Lumora");
    // The answers queued were all used, so the commands ran through to their dialogs.
    EXPECT_EQ(prompter->pending(), 0u);

    const std::string line = "ERROR main_frame: Could not remove the recovery copy " +
                             f.recovery_path + ": ";
    std::size_t count = 0;
    // Counts the places where the line begins, searching on from one character after the last
    // match. The time and the system's reason around it vary, so just the fixed part is looked
    // for.
    for (std::size_t at = log_text().find(line); at != std::string::npos;
         at = log_text().find(line, at + 1)) {
        ++count;
    }
    // One line for each of New, Open and Save: the three commands each try to remove the copy and
    // go on when they fail.
    EXPECT_EQ(count, 3u) << log_text();
    EXPECT_TRUE(fs::is_directory(f.recovery_path));
}

// ---- Save and Save As ----------------------------------------------------------------------

TEST_F(LessonFilesTest, TheFirstSaveAsksAndACancelIsSilent) {
    auto& f = make_frame();
    make_dirty(f);
    const std::size_t said = spoken->size();
    prompter->cancel_file();
    // Called directly, not through the menu command, so that the returned false can be checked.
    EXPECT_FALSE(f.save_current_lesson());
    ASSERT_EQ(prompter->asked.size(), 1u);
    EXPECT_EQ(prompter->asked[0].text, "Save lesson");
    EXPECT_EQ(prompter->asked[0].wildcard, "Lumora Lesson (*.json)|*.json");
    EXPECT_EQ(prompter->asked[0].style, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    EXPECT_EQ(spoken->size(), said);
    EXPECT_FALSE(f.current_path);
    EXPECT_TRUE(fs::exists(f.recovery_path));
}

TEST_F(LessonFilesTest, ASaveWritesThePathAsChosenAndLeavesTheLessonAsItWas) {
    auto& f = make_frame();
    install(f, lesson_of({"One", "Two", "Three"}, 1));
    make_dirty(f);
    f.component_list->SetSelection(0);
    const LessonPtr before = f.lesson;
    // The lesson as text, to show that saving altered nothing in it and that the file reads back
    // as the same lesson.
    const std::string form = f.lesson->to_dict().dump();
    // No extension on purpose: the file must get exactly the name chosen, without .json being
    // added.
    const std::string path = (make_temp_dir("save") / "lesson").string();
    prompter->answer_file(wxString::FromUTF8(path));
    run_command(f, "Save");

    EXPECT_EQ(spoken->back(), "Lesson saved. 3 boards.");
    EXPECT_TRUE(fs::is_regular_file(path));
    EXPECT_FALSE(fs::exists(path + ".json"));
    EXPECT_EQ(f.current_path, path);
    EXPECT_EQ(f.GetTitle(), "lesson - Lumora");
    EXPECT_FALSE(fs::exists(f.recovery_path));
    EXPECT_EQ(f.lesson, before);
    EXPECT_EQ(f.lesson->to_dict().dump(), form);
    EXPECT_EQ(f.board_list->GetSelection(), 1);
    EXPECT_TRUE(f.component_list->IsSelected(0));
    // A save does not cut off the history, so the teacher can still undo changes made before it.
    EXPECT_TRUE(f.history->can_undo());
    EXPECT_EQ(load_lesson(path)->to_dict().dump(), form);

    // A later Save writes to the same file without asking.
    f.board->name = "Two again";
    run_command(f, "Save");
    EXPECT_EQ(prompter->asked.size(), 1u);
    EXPECT_EQ(load_lesson(path)->boards[1]->name, "Two again");
}

TEST_F(LessonFilesTest, ARefusedFirstSaveKeepsTheChosenPathForTheNextSave) {
    auto& f = make_frame();
    // Rows of two cells and one cell: a save refuses a table whose rows differ in length.
    auto table = std::make_shared<TableComponent>(TableRows{{"a", "b"}, {"c"}});
    f.board->add(table);
    const std::string path = (make_temp_dir("save") / "lesson.json").string();
    const std::size_t said = spoken->size();
    prompter->answer_file(wxString::FromUTF8(path)).answer_message(wxOK);
    EXPECT_FALSE(f.save_current_lesson());
    ASSERT_EQ(prompter->asked.size(), 2u);
    EXPECT_TRUE(prompter->asked[1].text.utf8_string().starts_with(
        "Could not save lesson: The lesson cannot be saved safely because "))
        << prompter->asked[1].text;
    EXPECT_EQ(prompter->asked[1].caption, "Save error");
    EXPECT_EQ(prompter->asked[1].style, wxOK | wxICON_ERROR);
    EXPECT_EQ(spoken->size(), said);
    // The path is kept although nothing was written, so the next Save knows where to go. A failed
    // Save As behaves differently and puts the earlier path back.
    EXPECT_EQ(f.current_path, path);
    EXPECT_FALSE(fs::exists(path));

    // Evens out the rows, after which the same Save succeeds. The count of dialogs stays at 2
    // because the path was remembered.
    table->normalise();
    EXPECT_TRUE(f.save_current_lesson());
    EXPECT_EQ(prompter->asked.size(), 2u);
    EXPECT_TRUE(fs::exists(path));
}

TEST_F(LessonFilesTest, AFolderThatCannotBeMadeIsTheSaveErrorBox) {
    auto& f = make_frame();
    const fs::path folder = make_temp_dir("blocked");
    // An ordinary file stands where the path needs a folder, so the folder below it cannot be
    // made.
    std::ofstream(folder / "file") << "x";
    prompter->answer_file(wxString::FromUTF8((folder / "file" / "sub" / "a.json").string()));
    prompter->answer_message(wxOK);
    EXPECT_FALSE(f.save_current_lesson());
    ASSERT_EQ(prompter->asked.size(), 2u);
    EXPECT_TRUE(prompter->asked[1].text.StartsWith("Could not save lesson: "));
    // Something must follow the fixed beginning, so the teacher gets a reason as well.
    EXPECT_GT(prompter->asked[1].text.size(), std::string("Could not save lesson: ").size());
    EXPECT_EQ(prompter->asked[1].caption, "Save error");
}

// ---- A file changed on the disk since the window read or wrote it ------------------------

// What another program did to the open lesson's file.
struct DiskChange {
    // Becomes part of the test's name, where GoogleTest accepts just letters, digits and
    // underscores.
    const char* name;
    // Null: nothing, and Save asks nothing.
    void (*change)(const fs::path& file);
};

void moved_over(const fs::path& file) {
    // Written in the same folder, because a rename cannot cross from one file system to another.
    // The path then leads to a different file from the one the window opened.
    const fs::path other = file.parent_path() / "colleague.json";
    save_lesson(*lesson_of({"Theirs"}), other.string());
    fs::rename(other, file);
}

void rewritten_in_place(const fs::path& file) {
    // Another size: a rewrite in the same clock tick still differs.
    const std::string text = json::dump_ascii(lesson_of({"Theirs", "And more"})->to_dict());
    // Truncates and writes the existing file, so it stays the same file with new content, unlike
    // the rename above.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

struct ChangedCase {
    DiskChange disk;
    int answer;  // to the question, when it is asked
};

// GoogleTest finds this by the type's namespace and prints it with a failure; without it the
// parameter would appear as raw bytes.
void PrintTo(const ChangedCase& c, std::ostream* out) {
    *out << c.disk.name << " " << (c.answer == wxYES ? "yes" : c.answer == wxNO ? "no" : "cancel");
}

// Joins the frame fixture with a parameter, so the same test runs once for each pair of disk
// change and answer.
class ChangedFileTest : public MainFrameTest, public ::testing::WithParamInterface<ChangedCase> {};

const char* const CHANGED_QUESTION =
    "The file week.json was changed on the disk after this lesson was opened or last saved, by "
    "another program or another copy of Lumora. Replace it with this lesson? Yes replaces the "
    "file, No saves this lesson under another name, Cancel saves nothing.";

// Save compares the file with the one the window opened: a changed file is written over only on
// Yes (its version then kept in the backup), saved beside on No, left as it is on Cancel.
TEST_P(ChangedFileTest, SaveAsksBeforeWritingOverAFileChangedOnTheDisk) {
    const ChangedCase& c = GetParam();
    auto& f = make_frame();
    const std::string path = lesson_file(*lesson_of({"Mine"}));
    prompter->answer_file(wxString::FromUTF8(path));
    run_command(f, "Open");
    f.board->name = "Mine, edited";
    // Recorded, so the window holds unsaved work when Save meets the changed file.
    f.record_lesson();
    if (c.disk.change) {
        c.disk.change(path);
    }
    // Read after the change, so this is the version that must survive: in the backup on Yes, in
    // the file itself on No and Cancel.
    const std::string theirs = read_file(path);
    const std::string elsewhere = (make_temp_dir("elsewhere") / "mine.json").string();
    // Answers are queued just for the dialogs expected. The untouched file must be saved without a
    // question, and No alone leads on to a file dialog.
    if (c.disk.change) {
        prompter->answer_message(c.answer);
        if (c.answer == wxNO) {
            prompter->answer_file(wxString::FromUTF8(elsewhere));
        }
    }
    // Forgets the dialog that Open showed, so the first entry below is Save's own. The queued
    // answers are kept separately and stay.
    prompter->asked.clear();
    run_command(f, "Save");

    const bool asked = c.disk.change != nullptr;
    if (asked) {
        ASSERT_GE(prompter->asked.size(), 1u);
        EXPECT_EQ(prompter->asked[0].kind, "message");
        EXPECT_EQ(prompter->asked[0].text, CHANGED_QUESTION);
        EXPECT_EQ(prompter->asked[0].caption, "Lesson file changed");
        EXPECT_EQ(prompter->asked[0].style, wxYES_NO | wxCANCEL | wxNO_DEFAULT | wxICON_WARNING);
    } else {
        EXPECT_TRUE(prompter->asked.empty());
    }
    // An untouched file counts as replaced, whatever its case's answer says. When both flags are
    // false the answer was Cancel.
    const bool replaced = !asked || c.answer == wxYES;
    const bool saved_elsewhere = asked && c.answer == wxNO;
    if (replaced) {
        EXPECT_EQ(load_lesson(path)->boards[0]->name, "Mine, edited");
        // The backup must hold exactly the other program's bytes, not the lesson as it was first
        // opened.
        EXPECT_EQ(read_file(path + ".bak"), theirs);
        EXPECT_EQ(f.current_path, path);
    } else {
        EXPECT_EQ(read_file(path), theirs);
    }
    if (saved_elsewhere) {
        EXPECT_EQ(prompter->asked.at(1).text, "Save lesson as");
        EXPECT_EQ(load_lesson(elsewhere)->boards[0]->name, "Mine, edited");
        EXPECT_EQ(f.current_path, elsewhere);
    }
    if (replaced || saved_elsewhere) {
        EXPECT_EQ(spoken->back(), "Lesson saved. 1 boards.");
        EXPECT_FALSE(f.GetTitle().StartsWith("* "));
        // The file written is the one the window knows now: the next Save asks nothing.
        const std::size_t questions = prompter->asked.size();
        run_command(f, "Save");
        EXPECT_EQ(prompter->asked.size(), questions);
        EXPECT_EQ(spoken->back(), "Lesson saved. 1 boards.");
    } else {
        EXPECT_EQ(spoken->back(), "Lesson not saved. week.json on the disk was left as it is.");
        // Cancel leaves the edit unsaved, so the lesson must still count as changed.
        EXPECT_TRUE(f.document_state->is_dirty(*f.lesson));
        EXPECT_EQ(f.current_path, path);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedFileTest,
    ::testing::Values(ChangedCase{{"Untouched", nullptr}, wxYES},
                      ChangedCase{{"MovedOver", moved_over}, wxYES},
                      ChangedCase{{"MovedOver", moved_over}, wxNO},
                      ChangedCase{{"MovedOver", moved_over}, wxCANCEL},
                      ChangedCase{{"RewrittenInPlace", rewritten_in_place}, wxYES},
                      ChangedCase{{"RewrittenInPlace", rewritten_in_place}, wxNO},
                      ChangedCase{{"RewrittenInPlace", rewritten_in_place}, wxCANCEL}),
    [](const auto& info) {
        // Change and answer together make the name, such as MovedOverNo; the same name twice would
        // be refused by GoogleTest.
        const int a = info.param.answer;
        return std::string(info.param.disk.name) +
               (a == wxYES ? "Yes" : a == wxNO ? "No" : "Cancel");
    });

// A lesson whose folder was moved or renamed is saved where the teacher says, not into the old
// folder made again.
TEST_F(LessonFilesTest, ALessonWhoseFolderIsGoneIsSavedWhereTheTeacherSays) {
    auto& f = make_frame();
    const fs::path folder = make_temp_dir("term") / "unit 4";
    fs::create_directories(folder);
    const std::string path = (folder / "week.json").string();
    save_lesson(*lesson_of({"Mine"}), path);
    prompter->answer_file(wxString::FromUTF8(path));
    run_command(f, "Open");
    // Renames the folder with the lesson in it, so the remembered path now leads through a folder
    // that does not exist.
    fs::rename(folder, folder.parent_path() / "unit 4 (old)");
    make_dirty(f);
    const std::string question = "The folder of week.json is no longer there: " +
                                 folder.string() + ". Choose where to save the lesson.";

    prompter->asked.clear();
    // First round: Cancel must write nothing, make no folder and keep the old path, so that the
    // second round is asked the same question.
    prompter->answer_message(wxCANCEL);
    run_command(f, "Save");
    ASSERT_EQ(prompter->asked.size(), 1u);
    EXPECT_EQ(prompter->asked[0].text.utf8_string(), question);
    EXPECT_EQ(prompter->asked[0].caption, "Lesson folder not found");
    EXPECT_EQ(prompter->asked[0].style, wxOK | wxCANCEL | wxICON_WARNING);
    EXPECT_EQ(spoken->back(), "Lesson not saved.");
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(f.current_path, path);

    const std::string chosen = (make_temp_dir("new place") / "week.json").string();
    prompter->answer_message(wxOK).answer_file(wxString::FromUTF8(chosen));
    run_command(f, "Save");
    // The record was not cleared between the rounds: the cancelled question, the same question
    // again, and then the file dialog.
    ASSERT_EQ(prompter->asked.size(), 3u);
    EXPECT_EQ(prompter->asked[2].text, "Save lesson as");
    // Checked again after the successful save, which must not have made the old folder on its way
    // to the new one.
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(f.current_path, chosen);
    EXPECT_EQ(load_lesson(chosen)->boards.size(), 1u);
    EXPECT_EQ(spoken->back(), "Lesson saved. 1 boards.");
}

struct SaveAsCase {
    const char* name;
    // Whether the lesson already had a file before Save As; this decides what a failure has to
    // restore.
    bool had_path;
};

void PrintTo(const SaveAsCase& c, std::ostream* out) { *out << c.name; }

class SaveAsFailureTest : public MainFrameTest, public ::testing::WithParamInterface<SaveAsCase> {};

TEST_P(SaveAsFailureTest, AFailedSaveAsPutsThePreviousPathBack) {
    auto& f = make_frame();
    std::optional<std::string> old_path;
    if (GetParam().had_path) {
        old_path = lesson_file(*f.lesson, "old.json");
        f.current_path = old_path;
    }
    const fs::path folder = make_temp_dir("blocked");
    // An ordinary file in the place of a folder makes the write fail after the path has been
    // chosen.
    std::ofstream(folder / "file") << "x";
    prompter->answer_file(wxString::FromUTF8((folder / "file" / "new.json").string()));
    prompter->answer_message(wxOK);
    run_command(f, "Save As");
    ASSERT_EQ(prompter->asked.size(), 2u);
    EXPECT_EQ(prompter->asked[0].text, "Save lesson as");
    EXPECT_EQ(prompter->asked[0].wildcard, "Lumora Lesson (*.json)|*.json");
    EXPECT_EQ(prompter->asked[0].style, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    EXPECT_EQ(prompter->asked[1].caption, "Save error");
    // Both sides are optional, so the case without an earlier path checks that the path is empty
    // again.
    EXPECT_EQ(f.current_path, old_path);

    // The next Save behaves as before the Save As.
    if (old_path) {
        // No answer is queued here: with the old path back, Save writes old.json without a dialog.
        run_command(f, "Save");
        EXPECT_EQ(spoken->back(), "Lesson saved. 1 boards.");
    } else {
        prompter->cancel_file();
        run_command(f, "Save");
        // The caption of a first save, not of Save As, shows that the frame again regards the
        // lesson as never saved.
        EXPECT_EQ(prompter->asked.back().text, "Save lesson");
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, SaveAsFailureTest,
                         ::testing::Values(SaveAsCase{"NoPath", false},
                                           SaveAsCase{"OldPath", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LessonFilesTest, SaveAsWritesTheNewFileWithoutASecondDialog) {
    auto& f = make_frame();
    f.current_path = lesson_file(*f.lesson, "old.json");
    make_dirty(f);
    const std::string path = (make_temp_dir("as") / "copy.json").string();
    prompter->answer_file(wxString::FromUTF8(path));
    run_command(f, "Save As");
    // The file dialog alone: the save that follows it must neither ask for the path again nor take
    // the new file for a changed one.
    EXPECT_EQ(prompter->asked.size(), 1u);
    EXPECT_EQ(f.current_path, path);
    EXPECT_EQ(spoken->back(), "Lesson saved. 1 boards.");
    EXPECT_EQ(f.GetTitle(), "copy.json - Lumora");
    EXPECT_TRUE(fs::exists(path));

    const std::size_t said = spoken->size();
    // The second Save As is cancelled, so the path must stay at copy.json and nothing may be
    // spoken.
    prompter->cancel_file();
    run_command(f, "Save As");
    EXPECT_EQ(f.current_path, path);
    EXPECT_EQ(spoken->size(), said);
}

TEST_F(LessonFilesTest, TheFileMenuRunsTheCommands) {
    auto& f = make_frame();
    make_dirty(f);
    prompter->answer_message(wxYES);
    // Sends the menu event itself, so the link from the menu's id to the command is tested as well
    // as the command.
    wxCommandEvent event(wxEVT_MENU, wxID_NEW);
    f.ProcessWindowEvent(event);
    EXPECT_EQ(spoken->back(), "New lesson created. Board 1 is blank.");
    prompter->cancel_file();
    wxCommandEvent save_as(wxEVT_MENU, f.id_save_as);
    f.ProcessWindowEvent(save_as);
    // The question about unsaved work from New, then the file dialog from Save As.
    ASSERT_EQ(prompter->asked.size(), 2u);
    EXPECT_EQ(prompter->asked[1].text, "Save lesson as");
}

}  // namespace
}  // namespace lumora::testing
