#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/menu.h>
#include <wx/statusbr.h>

#include "services/access/timer_alerts.h"
#include "services/storage/app_paths.h"
#include "services/storage/autosave.h"
#include "platform/file_io.h"
#include "services/storage/persistence.h"
#include "support/killed_save.h"
#include "support/main_frame_fixture.h"
#include "support/test_env.h"

namespace lumora::testing {
namespace {

namespace fs = std::filesystem;

using StartupTest = MainFrameTest;

LessonPtr two_board_lesson() {
    auto lesson = std::make_shared<Lesson>(std::vector<BoardPtr>{
        std::make_shared<Board>(std::vector<ComponentPtr>{}, "Warm up"),
        std::make_shared<Board>(std::vector<ComponentPtr>{}, "Main task")});
    lesson->name = "Fractions";
    return lesson;
}

std::string recovery_file() { return recovery_path().string(); }

TEST_F(StartupTest, ANewWindowIsReadyWithAnUntitledLesson) {
    auto& f = make_frame();
    EXPECT_EQ(f.GetTitle(), "Untitled lesson - Lumora");
    EXPECT_EQ(status_text(), "Lumora ready.");
    EXPECT_EQ(*spoken, (std::vector<std::string>{"Lumora ready."}));
    EXPECT_EQ(f.GetSize(), wxSize(1100, 720));
    EXPECT_EQ(f.lesson->boards.size(), 1u);
    EXPECT_EQ(f.board->name, "Board 1");
    EXPECT_EQ(f.board, f.lesson->current_board_ptr());
    EXPECT_DOUBLE_EQ(f.nudge_step, 0.01);
    EXPECT_FALSE(f.current_path);
    EXPECT_FALSE(f.document_state->is_dirty(*f.lesson));
    EXPECT_EQ(f.recovery_path, recovery_file());
    EXPECT_TRUE(f.autosave_timer->IsRunning());
    EXPECT_EQ(f.autosave_timer->GetInterval(), 30000);
    EXPECT_EQ(f.teacher_timer->GetInterval(), 250);
    EXPECT_TRUE(fs::exists(logs_dir() / "lumora.log"));
}

TEST_F(StartupTest, ScreenReaderModeStoredOffSpeaksNothingAndLeavesTheItemUnchecked) {
    Settings().set_screen_reader_mode(false);
    auto& f = make_frame();
    EXPECT_TRUE(spoken->empty());
    EXPECT_EQ(status_text(), "Lumora ready.");
    EXPECT_FALSE(f.GetMenuBar()->IsChecked(f.id_sr_mode));
}

// Sees the window as it is when the recovery question is asked.
class InspectingPrompter : public ScriptedPrompter {
public:
    bool timers_running = false;
    bool log_exists = false;
    int message(wxWindow* parent, const wxString& text, const wxString& caption,
                long style) override {
        if (auto* frame = dynamic_cast<MainFrame*>(parent); frame && frame->autosave_timer) {
            timers_running = frame->autosave_timer->IsRunning() && frame->teacher_timer->IsRunning();
        }
        log_exists = fs::exists(logs_dir() / "lumora.log");
        return ScriptedPrompter::message(parent, text, caption, style);
    }
};

TEST_F(StartupTest, TheRecoveryQuestionComesWithTimersRunningAndTheLogOpen) {
    save_recovery(*two_board_lesson(), recovery_file());
    auto inspecting = std::make_shared<InspectingPrompter>();
    inspecting->answer_message(wxNO);
    prompter = inspecting;
    make_frame();
    ASSERT_EQ(inspecting->asked.size(), 1u);
    EXPECT_EQ(inspecting->asked[0].text,
              "A recovered lesson from a previous session is available. Open it?\n\n"
              "No deletes the recovered lesson.");
    EXPECT_EQ(inspecting->asked[0].caption, "Recover lesson");
    EXPECT_EQ(inspecting->asked[0].style, wxYES_NO | wxCENTRE | wxICON_QUESTION);
    EXPECT_TRUE(inspecting->timers_running);
    EXPECT_TRUE(inspecting->log_exists);
}

TEST_F(StartupTest, AnAcceptedCopyIsInstalledUnsavedAndAnnouncedBeforeReady) {
    save_recovery(*two_board_lesson(), recovery_file());
    prompter->answer_message(wxYES);
    auto& f = make_frame();
    EXPECT_EQ(*spoken, (std::vector<std::string>{
                           "Recovered lesson. 2 boards. Save to keep the recovered changes.",
                           "Lumora ready."}));
    EXPECT_EQ(f.lesson->name, "Fractions");
    EXPECT_EQ(f.board, f.lesson->current_board_ptr());
    EXPECT_TRUE(f.document_state->is_dirty(*f.lesson));
    EXPECT_EQ(f.GetTitle(), "* Fractions - Lumora");
    EXPECT_FALSE(f.history->can_undo());
    // The copy stays until the work is saved.
    EXPECT_TRUE(fs::exists(recovery_file()));

    const fs::path saved = make_temp_dir("saved") / "fractions.json";
    prompter->answer_file(wxString::FromUTF8(saved.string()));
    EXPECT_TRUE(f.save_current_lesson());
    EXPECT_FALSE(f.document_state->is_dirty(*f.lesson));
    EXPECT_EQ(f.GetTitle(), "fractions.json - Lumora");
    EXPECT_FALSE(fs::exists(recovery_file()));
    EXPECT_EQ(spoken->back(), "Lesson saved. 2 boards.");
}

// The kill -9 trial at start-up: the recovery copy and the preset library, each killed while
// replaced, leave their siblings in the data folder; the next start clears them, and a
// recovered lesson's file has what a killed save left beside it cleared too.
TEST_F(StartupTest, StartingClearsWhatKilledSavesLeftBehind) {
    const fs::path folder = data_dir();
    const fs::path lesson = make_temp_dir("lesson") / "fractions.json";
    save_lesson(*two_board_lesson(), lesson.string());
    save_recovery(*two_board_lesson(), recovery_file(), lesson.string());
    for (const fs::path& target : {recovery_path(), component_library_path(), lesson}) {
        ASSERT_TRUE(killed_at_last_step([&](const std::function<void()>& stop_here) {
            file_io::replace_file(target, "{}", {.mode = 0600, .before_replace = stop_here});
        }));
    }
    const auto left = [](const fs::path& in) {
        std::size_t count = 0;
        for (const std::string& name : names_in(in)) count += name.ends_with(".tmp");
        return count;
    };
    ASSERT_EQ(left(folder), 2u);
    ASSERT_EQ(left(lesson.parent_path()), 1u);

    prompter->answer_message(wxYES);
    auto& f = make_frame();
    EXPECT_EQ(f.current_path, lesson.string());
    EXPECT_EQ(left(folder), 0u);
    EXPECT_EQ(left(lesson.parent_path()), 0u);
}

TEST_F(StartupTest, ADeclinedCopyIsRemoved) {
    save_recovery(*two_board_lesson(), recovery_file());
    prompter->answer_message(wxNO);
    auto& f = make_frame();
    EXPECT_FALSE(fs::exists(recovery_file()));
    EXPECT_EQ(f.lesson->boards.size(), 1u);
    EXPECT_EQ(*spoken, (std::vector<std::string>{"Lumora ready."}));
}

// Escape and the box's close button answer nothing: the copy stays, untouched by this copy's
// own autosave, for the next start to offer; the teacher hears that it is kept.
TEST_F(StartupTest, NoAnswerToTheRecoveryQuestionKeepsTheCopyForTheNextStart) {
    save_recovery(*two_board_lesson(), recovery_file());
    const std::string bytes = read_file(recovery_file());
    prompter->answer_message(wxCANCEL);
    auto& f = make_frame();
    ASSERT_EQ(prompter->asked.size(), 1u);
    EXPECT_EQ(prompter->asked[0].caption, "Recover lesson");
    EXPECT_EQ(*spoken, (std::vector<std::string>{
                           "The recovered lesson is kept. Lumora offers it again at the next start.",
                           "Lumora ready."}));
    EXPECT_EQ(f.lesson->boards.size(), 1u);
    EXPECT_NE(f.recovery_path, recovery_file());

    f.lesson->add_board();
    autosave_tick(f);
    EXPECT_EQ(status_text(), "Recovery copy updated.");
    EXPECT_EQ(read_file(recovery_file()), bytes);
    // What a start beside this copy finds to offer.
    std::vector<fs::path> running;
    const std::vector<RecoverySlot> ended =
        claim_ended_recovery_copies(recovery_path(), f.recovery_slot->number, &running);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].file, recovery_path());
}

TEST_F(StartupTest, ACopyThatFailsToLoadIsKeptAsideAndReported) {
    data_dir();
    {
        std::ofstream(recovery_file()) << "{ not json";
    }
    {
        // An older damaged copy is replaced.
        std::ofstream(recovery_file() + ".damaged") << "older";
    }
    prompter->answer_message(wxYES).answer_message(wxOK);
    auto& f = make_frame();
    ASSERT_EQ(prompter->asked.size(), 2u);
    EXPECT_TRUE(prompter->asked[1].text.StartsWith("Could not open recovery data: "));
    EXPECT_GT(prompter->asked[1].text.size(), std::string("Could not open recovery data: ").size());
    EXPECT_EQ(prompter->asked[1].caption, "Recovery error");
    EXPECT_EQ(prompter->asked[1].style, wxOK | wxICON_ERROR);
    EXPECT_FALSE(fs::exists(recovery_file()));
    EXPECT_EQ(read_file(recovery_file() + ".damaged"), "{ not json");
    EXPECT_EQ(f.lesson->boards.size(), 1u);
    EXPECT_EQ(*spoken, (std::vector<std::string>{"Lumora ready."}));
}

TEST_F(StartupTest, TheCopysSourcePathIsTakenOnlyWhenAbsoluteInAnExistingFolder) {
    const fs::path folder = make_temp_dir("lessons");
    const struct {
        std::string source;
        std::optional<std::string> expected;
        std::string title;
    } cases[] = {
        {(folder / "unit 4.json").string(), (folder / "unit 4.json").string(), "* unit 4.json - Lumora"},
        {"relative/unit 4.json", std::nullopt, "* Fractions - Lumora"},
        {(folder / "missing" / "unit 4.json").string(), std::nullopt, "* Fractions - Lumora"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        SetUp();
        prompter = std::make_shared<ScriptedPrompter>();
        save_recovery(*two_board_lesson(), recovery_file(), c.source);
        prompter->answer_message(wxYES);
        auto& f = make_frame();
        EXPECT_EQ(f.current_path, c.expected);
        EXPECT_EQ(f.GetTitle(), c.title);
        TearDown();
    }
}

// A damaged settings file is heard once at start, in words, before the program is ready; no
// question or box is shown for it, and the settings it still holds are used.
TEST_F(StartupTest, ADamagedSettingsFileIsSaidOnceWithoutABox) {
    std::ofstream(settings_file_path()) << "adapt_board_to_display=1\nscreen_reader_mode\n";
    auto& f = make_frame();
    EXPECT_TRUE(prompter->asked.empty());
    EXPECT_EQ(*spoken, (std::vector<std::string>{
                           "The settings file settings.ini could not be read whole, so screen "
                           "reader mode (on) was reset to the default.",
                           "Lumora ready."}));
    EXPECT_TRUE(f.settings->adapt_board_to_display);
}

TEST_F(StartupTest, TheTeacherTimerPollSpeaksEachCheckpointOfTheCurrentBoardOnce) {
    auto& f = make_frame();
    auto timer = std::make_shared<TimerComponent>(300);
    timer->teacher_alerts = true;
    timer->alert_seconds = {60};
    timer->adjust(-239);  // 61 seconds left
    f.board->add(timer);
    wxTimerEvent event(*f.teacher_timer);
    f.on_teacher_timer_poll(event);  // the first sighting only records
    timer->adjust(-2);
    f.on_teacher_timer_poll(event);
    f.on_teacher_timer_poll(event);
    EXPECT_EQ(*spoken, (std::vector<std::string>{"Lumora ready.", checkpoint_sentence(60)}));
    EXPECT_EQ(status_text(), checkpoint_sentence(60));
}

TEST_F(StartupTest, ASettingThatCouldNotBeStoredIsNoticedAfterTheAnnouncement) {
    auto& f = make_frame();
    f.announce("Screen reader mode off.");
    f.report_settings_flush(true);
    EXPECT_EQ(status_text(), "Screen reader mode off.");
    f.report_settings_flush(false);
    EXPECT_EQ(status_text(), "Settings could not be saved. The change lasts until Lumora closes.");
    EXPECT_EQ(spoken->back(), "Screen reader mode off.");
}

TEST_F(StartupTest, TheStatusBarIsAStatusBarToAssistiveTechnologyNamedByItsText) {
    auto& f = make_frame();
    AtkObject* accessible = gtk_widget_get_accessible(f.GetStatusBar()->GetHandle());
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(atk_object_get_role(accessible), ATK_ROLE_STATUSBAR);
    EXPECT_STREQ(atk_object_get_name(accessible), "Lumora ready.");
    f.SetStatusText("Recovery copy updated.");
    EXPECT_STREQ(atk_object_get_name(accessible), "Recovery copy updated.");

    // A sentence far wider than the bar stays whole in the field and the name after a paint,
    // which draws only a part of it.
    std::string sentence = "Warning:";
    while (sentence.size() < 41000) {
        sentence += " Text overlaps Question by 40 percent.";
    }
    f.announce(sentence);
    f.GetStatusBar()->Update();
    EXPECT_EQ(f.GetStatusBar()->GetStatusText(0).utf8_string(), sentence);
    EXPECT_EQ(std::string(atk_object_get_name(accessible)), sentence);
    EXPECT_EQ(spoken->back(), sentence);
}

LessonPtr named_lesson(const std::string& name) {
    auto lesson = lesson_of({name + " board"});
    lesson->name = name;
    return lesson;
}

const std::string ANOTHER_COPY =
    "Another copy of Lumora is open; each copy keeps its own recovery copy.";

// Both windows are titled alike: a copy started while another runs says so, once, after it is
// ready, whichever recovery slot each took; a copy alone says nothing more, also where copies
// that have ended left their slots behind.
TEST_F(StartupTest, ACopyStartedWhileAnotherRunsSaysSo) {
    struct Case {
        const char* what;
        std::vector<int> ended;    // slots of copies that ran and ended
        std::vector<int> running;  // slots held by copies still running
        bool told;
    };
    const std::vector<Case> cases = {
        {"alone", {}, {}, false},
        {"the first copy runs", {}, {1}, true},
        {"the first copy ended, the second runs", {1}, {2}, true},
        {"two copies ended", {1, 2}, {}, false},
        {"the first and second ran, the third runs", {1, 2}, {3}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        const fs::path first = recovery_path();
        std::vector<RecoverySlot> held;
        {
            std::vector<RecoverySlot> claimed;
            for (std::size_t n = 0; n < c.ended.size() + c.running.size(); ++n) {
                claimed.push_back(claim_recovery_slot(first));
            }
            for (RecoverySlot& slot : claimed) {
                if (std::find(c.running.begin(), c.running.end(), slot.number) != c.running.end()) {
                    held.push_back(std::move(slot));
                }
            }
        }
        spoken->clear();
        make_frame();
        std::vector<std::string> expected = {"Lumora ready."};
        if (c.told) {
            expected.push_back(ANOTHER_COPY);
        }
        EXPECT_EQ(*spoken, expected);
        EXPECT_EQ(status_text(), expected.back());
    }
}

// Copies that ended are offered one after another, in slot order; declining one removes that
// one only, and the one accepted becomes this copy's own. A running copy's file is left as it is.
TEST_F(StartupTest, EndedCopiesAreOfferedInTurnAndARunningCopysFileIsLeftAlone) {
    const fs::path first = recovery_path();
    std::optional<RecoverySlot> running;
    {
        RecoverySlot plain = claim_recovery_slot(first);  // let go below: that copy ended
        running = claim_recovery_slot(first);
    }
    ASSERT_EQ(running->number, 2);
    save_recovery(*named_lesson("Ended first"), first.string());
    save_recovery(*named_lesson("Live"), running->file.string());
    const fs::path third = recovery_slot_path(first, 3);
    save_recovery(*named_lesson("Ended third"), third.string());
    const std::string live_bytes = read_file(running->file);

    prompter->answer_message(wxNO).answer_message(wxYES);
    auto& f = make_frame();
    ASSERT_EQ(prompter->asked.size(), 2u);
    EXPECT_EQ(prompter->asked[1].caption, "Recover lesson");
    EXPECT_FALSE(fs::exists(first)) << "the declined copy stays";
    EXPECT_EQ(f.lesson->name, "Ended third");
    EXPECT_EQ(f.recovery_path, third.string());
    EXPECT_EQ(*spoken, (std::vector<std::string>{
                           "Recovered lesson. 1 boards. Save to keep the recovered changes.",
                           "Lumora ready.", ANOTHER_COPY}));
    // The slot the window claimed first is free again; the one it took over is not.
    EXPECT_EQ(claim_recovery_slot(first).number, 1);

    f.lesson->add_board();
    autosave_tick(f);
    EXPECT_EQ(load_recovery(third.string()).first->boards.size(), 2u);
    EXPECT_EQ(read_file(running->file), live_bytes);

    // Saving removes the window's own copy only.
    prompter->answer_file(wxString::FromUTF8((make_temp_dir("saved") / "third.json").string()));
    EXPECT_TRUE(f.save_current_lesson());
    EXPECT_FALSE(fs::exists(third));
    EXPECT_EQ(read_file(running->file), live_bytes);
}

// Accepting one copy leaves the others for the next start, and says so.
TEST_F(StartupTest, CopiesLeftAfterTheAcceptedOneWaitForTheNextStart) {
    const fs::path first = recovery_path();
    save_recovery(*named_lesson("One"), first.string());
    save_recovery(*named_lesson("Two"), recovery_slot_path(first, 2).string());
    prompter->answer_message(wxYES);
    auto& f = make_frame();
    EXPECT_EQ(prompter->asked.size(), 1u);
    EXPECT_EQ(f.lesson->name, "One");
    EXPECT_EQ(*spoken, (std::vector<std::string>{
                           "Recovered lesson. 1 boards. Save to keep the recovered changes.",
                           "Another recovered lesson is kept; Lumora offers it at the next start.",
                           "Lumora ready."}));
    EXPECT_TRUE(fs::exists(recovery_slot_path(first, 2)));
}

// A file where the data folder goes: the program starts all the same, says which folder, why
// and what is not kept, and keeps trying the folder at each autosave tick.
TEST_F(StartupTest, AFileWhereTheDataFolderGoesStillStartsAndTheFolderIsTriedAgain) {
    const fs::path blocker = appdata / VENDOR_NAME;
    std::ofstream(blocker) << "not a folder";
    const fs::path folder = blocker / PRODUCT_NAME;
    prompter->answer_message(wxOK);
    auto& f = make_frame();
    ASSERT_EQ(prompter->asked.size(), 1u);
    const std::string text = prompter->asked[0].text.utf8_string();
    EXPECT_EQ(prompter->asked[0].caption, "Data folder not available");
    EXPECT_EQ(prompter->asked[0].style, wxOK | wxICON_WARNING);
    for (const std::string& part : {folder.string(), std::string("Not a directory"),
                                    std::string("settings"), std::string("presets"),
                                    std::string("recovery copy")}) {
        EXPECT_NE(text.find(part), std::string::npos) << part << " is not in: " << text;
    }
    EXPECT_EQ(status_text(), "Lumora ready.");
    EXPECT_EQ(f.recovery_path, (folder / "lesson-recovery.json").string());
    // The settings live in memory, and the teacher is told a change is not kept.
    EXPECT_FALSE(f.settings->set_overflow_policy("warn"));
    EXPECT_EQ(f.settings->overflow_policy, "warn");

    f.lesson->add_board();
    autosave_tick(f);
    EXPECT_TRUE(status_text().starts_with("Autosave failed: ")) << status_text();

    const std::string usable =
        "Lumora's data folder can be used now. Settings, presets and the recovery copy are kept "
        "from now on.";
    fs::remove(blocker);
    autosave_tick(f);
    autosave_tick(f);
    EXPECT_EQ(std::count(spoken->begin(), spoken->end(), usable), 1);
    EXPECT_EQ(load_recovery(f.recovery_path).first->boards.size(), 2u);
    EXPECT_EQ(f.recovery_path, (folder / "lesson-recovery.json").string());
    EXPECT_TRUE(fs::exists(folder / "logs" / "lumora.log"));
    EXPECT_TRUE(f.settings->set_overflow_policy("allow"));
    EXPECT_TRUE(fs::exists(folder / "settings.ini"));
}

}  // namespace
}  // namespace lumora::testing
