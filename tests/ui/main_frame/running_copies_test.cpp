// Two copies of the program running at once over one data folder, each a real process: this
// test binary started again in the mode below, driven line by line over its standard input.
// A copy is ended the hard way (kill -9), as a crash or a power cut ends it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include "services/storage/persistence.h"
#include "support/frame_commands.h"
#include "support/main_frame_fixture.h"
#include "support/test_env.h"

extern char** environ;

namespace lumora::testing {
namespace {

namespace fs = std::filesystem;

// ---- The copy: a main window with real storage, its questions answered as it is told ----

class ToldPrompter : public Prompter {
public:
    std::deque<int> answers;
    std::deque<wxString> files;
    std::vector<std::string> captions;  // of every message asked

    int message(wxWindow*, const wxString&, const wxString& caption, long) override {
        captions.push_back(caption.utf8_string());
        if (answers.empty()) {
            return wxCANCEL;
        }
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::optional<ChosenFile> choose_file(wxWindow*, const wxString&, const wxString&,
                                          const wxString&, const wxString&, long) override {
        if (files.empty()) {
            return std::nullopt;
        }
        ChosenFile chosen{files.front(), 0};
        files.pop_front();
        return chosen;
    }
    std::optional<wxString> text_entry(wxWindow*, const wxString&, const wxString&,
                                       const wxString&) override {
        return std::nullopt;
    }
    std::optional<int> single_choice(wxWindow*, const wxString&, const wxString&,
                                     const wxArrayString&, int) override {
        return std::nullopt;
    }
    std::optional<wxColour> colour(wxWindow*, const wxString&, const wxColour&,
                                   const std::optional<wxColour>&) override {
        return std::nullopt;
    }
    std::string overflow_choice(wxWindow*, const std::string&, const std::string&,
                                const std::vector<OverflowAction>&,
                                const std::string& safe_action) override {
        return safe_action;
    }
    int show_modal(wxDialog&) override { return wxID_CANCEL; }
};

void settle_copies() {
    for (int i = 0; i < 5; ++i) {
        wxYield();
        wxTheApp->ProcessPendingEvents();
    }
}

std::string semicolon_joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) {
        text += (text.empty() ? "" : ";") + part;
    }
    return text;
}

// Commands, one a line, each answered by one line that starts with "@@ ":
//   answer yes|no|cancel ...  the answers to the next message boxes (unexpected ones are
//                      cancelled, as Escape and the close button answer)
//   start              builds the main window, which offers what it finds
//   state              "<its recovery file>\t<captions asked>\t<board names>"
//   edit NAME          renames the current board: the lesson has unsaved changes
//   autosave           one tick of the autosave timer; the status text
//   open PATH          Open with PATH chosen in the file dialog; the status text
//   save [PATH]        Save, with PATH chosen in the file dialog if one is shown
//   new                the New lesson command, as Ctrl+N gives it
//   close              closes the window as the teacher does
int run_program_copy() {
    if (const char* appdata = std::getenv("LUMORA_COPY_APPDATA")) {
        setenv("APPDATA", appdata, 1);
    }
    auto prompter = std::make_shared<ToldPrompter>();
    TestMainFrame* frame = nullptr;
    const auto reply = [](const std::string& text) { std::cout << "@@ " << text << std::endl; };
    const auto status = [&] { return frame->GetStatusBar()->GetStatusText().utf8_string(); };
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        std::string rest;
        std::getline(words >> std::ws, rest);
        if (command == "answer") {
            std::istringstream codes(rest);
            for (std::string code; codes >> code;) {
                prompter->answers.push_back(code == "yes" ? wxYES : code == "cancel" ? wxCANCEL : wxNO);
            }
            reply("ok");
        } else if (command == "start") {
            MainFrameSeams seams;
            seams.prompter = prompter;
            seams.speech_output = [] { return std::make_unique<RecordedSpeech>(
                                           std::make_shared<std::vector<std::string>>()); };
            frame = new TestMainFrame(std::move(seams));
            frame->Show();
            settle_copies();
            reply("ok");
        } else if (command == "state") {
            std::vector<std::string> boards;
            for (const BoardPtr& board : frame->lesson->boards) {
                boards.push_back(board->name);
            }
            reply(fs::path(frame->recovery_path).filename().string() + "\t" +
                  semicolon_joined(prompter->captions) + "\t" + semicolon_joined(boards));
        } else if (command == "edit") {
            frame->board->name = rest;
            frame->record_lesson();
            frame->refresh_boards();
            reply("ok");
        } else if (command == "autosave") {
            autosave_tick(*frame);
            reply(status());
        } else if (command == "open") {
            prompter->files.push_back(wxString::FromUTF8(rest));
            run_command(*frame, "Open");
            reply(status());
        } else if (command == "save") {
            if (!rest.empty()) {
                prompter->files.push_back(wxString::FromUTF8(rest));
            }
            reply(frame->save_current_lesson() ? "saved" : "not saved");
        } else if (command == "new") {
            wxCommandEvent event(wxEVT_MENU, wxID_NEW);
            event.SetEventObject(frame);
            frame->ProcessWindowEvent(event);
            reply(status());
        } else if (command == "close") {
            const bool closed = frame->Close();
            settle_copies();
            reply(closed ? "closed" : "open");
            if (closed) {
                return 0;
            }
        } else {
            reply("unknown command " + command);
        }
    }
    return 0;
}

const bool registered = register_child_mode("program_copy", run_program_copy);

// ---- The test's side: start, drive and kill a copy ----

// Every reply is awaited as it comes; this bound only turns a copy that hangs into a failure
// with a message instead of the suite's time-out, so it is generous for a loaded machine.
constexpr int REPLY_BOUND_MS = 90'000;

class ProgramCopy {
public:
    explicit ProgramCopy(const fs::path& appdata) {
        int to_child[2];
        int from_child[2];
        if (::pipe2(to_child, O_CLOEXEC) != 0 || ::pipe2(from_child, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "pipe failed";
            return;
        }
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            env.emplace_back(*e);
        }
        env.push_back("LUMORA_TEST_CHILD_MODE=program_copy");
        env.push_back("LUMORA_COPY_APPDATA=" + appdata.string());
        std::vector<char*> envp;
        for (std::string& e : env) {
            envp.push_back(e.data());
        }
        envp.push_back(nullptr);
        std::string exe = fs::read_symlink("/proc/self/exe").string();
        char* argv[] = {exe.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, to_child[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, from_child[1], STDOUT_FILENO);
        const int spawned = posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(to_child[0]);
        ::close(from_child[1]);
        to_ = to_child[1];
        from_ = from_child[0];
        if (spawned != 0) {
            pid_ = -1;
            ADD_FAILURE() << "the copy could not be started";
        }
    }
    ~ProgramCopy() {
        kill_hard();
        if (to_ >= 0) ::close(to_);
        if (from_ >= 0) ::close(from_);
    }
    ProgramCopy(const ProgramCopy&) = delete;
    ProgramCopy& operator=(const ProgramCopy&) = delete;

    // The copy's reply to the command; "(gone)" when it ended or did not answer.
    std::string send(const std::string& command) {
        const std::string line = command + "\n";
        if (pid_ <= 0 || ::write(to_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
            return "(gone)";
        }
        for (;;) {
            for (std::size_t end; (end = buffer_.find('\n')) != std::string::npos;) {
                const std::string got = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                if (got.starts_with("@@ ")) {
                    return got.substr(3);
                }
            }
            pollfd ready{from_, POLLIN, 0};
            if (::poll(&ready, 1, REPLY_BOUND_MS) <= 0) {
                return "(gone)";
            }
            char chunk[4096];
            const ssize_t n = ::read(from_, chunk, sizeof chunk);
            if (n <= 0) {
                return "(gone)";
            }
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }

    struct State {
        std::string recovery_file;
        std::string asked;
        std::string boards;
    };
    State state() {
        const std::string text = send("state");
        State s;
        std::istringstream fields(text);
        std::getline(fields, s.recovery_file, '\t');
        std::getline(fields, s.asked, '\t');
        std::getline(fields, s.boards, '\t');
        return s;
    }

    // kill -9, and back once the process is gone (its locks with it).
    void kill_hard() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

    // After "close": back once the copy has ended on its own.
    bool ended_cleanly() {
        int status = 0;
        const bool ok = pid_ > 0 && ::waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status) &&
                        WEXITSTATUS(status) == 0;
        pid_ = -1;
        return ok;
    }

private:
    pid_t pid_ = -1;
    int to_ = -1;
    int from_ = -1;
    std::string buffer_;
};

// A copy with its lesson changed and written to its recovery copy.
void start_with_work(ProgramCopy& copy, const std::string& board) {
    ASSERT_EQ(copy.send("start"), "ok");
    ASSERT_EQ(copy.send("edit " + board), "ok");
    ASSERT_EQ(copy.send("autosave"), "Recovery copy updated.");
}

struct Route {
    const char* name;
    // What B does while A runs with unsaved work in its recovery copy.
    std::vector<std::string> commands;
    // B's own unsaved work, which must come back too once B has ended.
    bool b_has_work;
};

void PrintTo(const Route& r, std::ostream* out) { *out << r.name; }

class RunningCopiesTest : public ::testing::TestWithParam<Route> {
protected:
    fs::path appdata = make_temp_dir("shared-appdata");
};

// A runs with unsaved work; B starts beside it and goes one of the roads that used to delete or
// replace A's recovery copy; then A is killed. A new start offers A's boards, and B's own work
// comes back too where B had any, whichever copy ended first.
TEST_P(RunningCopiesTest, AKilledCopysWorkIsOfferedWhateverTheOtherCopyDid) {
    const Route& route = GetParam();
    const fs::path saved = make_temp_dir("b-lesson") / "b lesson.json";

    ProgramCopy a(appdata);
    ASSERT_NO_FATAL_FAILURE(start_with_work(a, "A's work"));
    ASSERT_EQ(a.state().recovery_file, "lesson-recovery.json");

    {
        ProgramCopy b(appdata);
        ASSERT_EQ(b.send("answer no"), "ok");  // to anything B is asked at its start
        ASSERT_EQ(b.send("start"), "ok");
        const ProgramCopy::State at_start = b.state();
        EXPECT_EQ(at_start.asked, "") << "B was offered A's live work";
        EXPECT_EQ(at_start.recovery_file, "lesson-recovery-2.json");
        for (const std::string& command : route.commands) {
            const std::string text = command == "save" ? "save " + saved.string() : command;
            ASSERT_NE(b.send(text), "(gone)") << text;
        }
        if (route.b_has_work) {
            // B ends first, with "No" to the save question: its work goes to its own copy.
            ASSERT_EQ(b.send("answer no"), "ok");
            ASSERT_EQ(b.send("close"), "closed");
            EXPECT_TRUE(b.ended_cleanly());
        }
        a.kill_hard();

        ProgramCopy c(appdata);
        ASSERT_EQ(c.send("answer yes"), "ok");
        ASSERT_EQ(c.send("start"), "ok");
        const ProgramCopy::State offered = c.state();
        EXPECT_EQ(offered.asked, "Recover lesson");
        EXPECT_EQ(offered.boards, "A's work");

        // One more start while C runs takes what is left.
        ProgramCopy d(appdata);
        ASSERT_EQ(d.send("answer yes"), "ok");
        ASSERT_EQ(d.send("start"), "ok");
        const ProgramCopy::State left = d.state();
        if (route.b_has_work) {
            EXPECT_EQ(left.asked, "Recover lesson");
            EXPECT_EQ(left.boards, "B's work");
        } else {
            EXPECT_EQ(left.asked, "") << "nothing of B's was left to offer";
        }
    }
    if (std::string(route.name) == "B saves its own lesson") {
        EXPECT_EQ(load_lesson(saved.string())->boards.at(0)->name, "B's work");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Routes, RunningCopiesTest,
    ::testing::Values(
        Route{"B declines the offer", {}, false},
        Route{"B saves its own lesson", {"edit B's work", "save"}, false},
        Route{"B starts a new lesson", {"edit B's work", "answer yes", "new"}, false},
        Route{"B's own autosave", {"edit B's work", "autosave"}, true}),
    [](const ::testing::TestParamInfo<Route>& info) {
        std::string name;
        for (const char c : std::string(info.param.name)) {
            if (std::isalnum(static_cast<unsigned char>(c))) name += c;
        }
        return name;
    });

// ---- One lesson file saved from two copies ----

class OneFileTwoCopiesTest : public ::testing::Test {
protected:
    void SetUp() override {
        save_lesson(*lesson_of({"Original"}), lesson.string());
    }
    std::string on_disk() const { return load_lesson(lesson.string())->boards.at(0)->name; }

    fs::path appdata = make_temp_dir("shared-appdata");
    fs::path lesson = make_temp_dir("shared-lesson") / "week 3.json";
};

// A and B open the same file; A saves first. B's Save asks before it writes over A's work, and
// Cancel there leaves A's work on the disk and B's unsaved.
TEST_F(OneFileTwoCopiesTest, TheSecondCopysSaveAsksBeforeWritingOverTheFirstCopysWork) {
    ProgramCopy a(appdata);
    ProgramCopy b(appdata);
    for (ProgramCopy* copy : {&a, &b}) {
        ASSERT_EQ(copy->send("start"), "ok");
        ASSERT_EQ(copy->send("open " + lesson.string()), "Lesson opened. 1 boards. Current board 1: Original.");
    }
    ASSERT_EQ(a.send("edit A's work"), "ok");
    ASSERT_EQ(a.send("save"), "saved");
    ASSERT_EQ(b.send("edit B's work"), "ok");
    ASSERT_EQ(b.send("answer cancel"), "ok");
    EXPECT_EQ(b.send("save"), "not saved");
    EXPECT_EQ(b.state().asked, "Lesson file changed");
    EXPECT_EQ(on_disk(), "A's work");

    // Asked again, B may replace the file knowingly; A's work is then in the backup.
    ASSERT_EQ(b.send("answer yes"), "ok");
    EXPECT_EQ(b.send("save"), "saved");
    EXPECT_EQ(on_disk(), "B's work");
    EXPECT_EQ(load_lesson(lesson.string() + ".bak")->boards.at(0)->name, "A's work");
    // A, whose file it no longer is, is asked in turn.
    ASSERT_EQ(a.send("edit A's second work"), "ok");
    ASSERT_EQ(a.send("answer cancel"), "ok");
    EXPECT_EQ(a.send("save"), "not saved");
    EXPECT_EQ(a.state().asked, "Lesson file changed");
    EXPECT_EQ(on_disk(), "B's work");
}

// Two copies killed with unsaved work on one file; two starts take that work back. The one
// that saves second is asked, whichever it is.
TEST_F(OneFileTwoCopiesTest, TwoRecoveredCopiesOfOneFileAreCaughtAsTwoCopiesAre) {
    {
        ProgramCopy a(appdata);
        ProgramCopy b(appdata);
        for (auto [copy, work] : {std::pair{&a, "A's work"}, std::pair{&b, "B's work"}}) {
            ASSERT_EQ(copy->send("start"), "ok");
            ASSERT_NE(copy->send("open " + lesson.string()), "(gone)");
            ASSERT_EQ(copy->send(std::string("edit ") + work), "ok");
            ASSERT_EQ(copy->send("autosave"), "Recovery copy updated.");
        }
        a.kill_hard();
        b.kill_hard();
    }
    ProgramCopy c(appdata);
    ASSERT_EQ(c.send("answer yes"), "ok");
    ASSERT_EQ(c.send("start"), "ok");
    ASSERT_EQ(c.state().boards, "A's work");
    ProgramCopy d(appdata);
    ASSERT_EQ(d.send("answer yes"), "ok");
    ASSERT_EQ(d.send("start"), "ok");
    ASSERT_EQ(d.state().boards, "B's work");

    EXPECT_EQ(d.send("save"), "saved");
    EXPECT_EQ(on_disk(), "B's work");
    ASSERT_EQ(c.send("answer cancel"), "ok");
    EXPECT_EQ(c.send("save"), "not saved");
    EXPECT_EQ(c.state().asked, "Recover lesson;Lesson file changed");
    EXPECT_EQ(on_disk(), "B's work");
}

// ---- The data folder lost or given back while a copy runs ----

fs::path data_folder_in(const fs::path& appdata) { return appdata / "Quarrow" / "Lumora"; }

// A copy started while its data folder could not be made; meanwhile a copy that had crashed
// left its work in the folder. Once the folder can be used, the running copy keeps its own work
// beside, and the crashed copy's work is what the next start offers.
TEST(DataFolderWhileRunningTest, AFolderGivenBackKeepsTheCrashedCopysWorkToBeOffered) {
    const fs::path appdata = make_temp_dir("given-back");
    std::ofstream(appdata / "Quarrow") << "in the way";
    ProgramCopy a(appdata);
    ASSERT_EQ(a.send("start"), "ok");
    ASSERT_EQ(a.state().asked, "Data folder not available");
    ASSERT_EQ(a.send("edit A's work"), "ok");

    fs::remove(appdata / "Quarrow");
    fs::create_directories(data_folder_in(appdata));
    save_recovery(*lesson_of({"Crashed work"}),
                  (data_folder_in(appdata) / "lesson-recovery.json").string());
    EXPECT_EQ(a.send("autosave"), "Recovery copy updated.");
    EXPECT_EQ(a.state().recovery_file, "lesson-recovery-2.json");
    a.kill_hard();

    ProgramCopy c(appdata);
    ASSERT_EQ(c.send("answer yes"), "ok");
    ASSERT_EQ(c.send("start"), "ok");
    EXPECT_EQ(c.state().boards, "Crashed work");
    ProgramCopy d(appdata);
    ASSERT_EQ(d.send("answer yes"), "ok");
    ASSERT_EQ(d.send("start"), "ok");
    EXPECT_EQ(d.state().boards, "A's work");
}

// The data folder deleted while A runs: B, started next, makes it again and takes slot 1. A's
// next autosave takes a slot of its own rather than write into B's file, so after both crash
// each one's work comes back.
TEST(DataFolderWhileRunningTest, AFolderDeletedWhileRunningLeavesEachCopyItsOwnFile) {
    const fs::path appdata = make_temp_dir("deleted");
    {
        ProgramCopy a(appdata);
        ASSERT_NO_FATAL_FAILURE(start_with_work(a, "A's work"));
        fs::remove_all(data_folder_in(appdata));
        ProgramCopy b(appdata);
        ASSERT_NO_FATAL_FAILURE(start_with_work(b, "B's work"));
        ASSERT_EQ(b.state().recovery_file, "lesson-recovery.json");
        ASSERT_EQ(a.send("edit A's later work"), "ok");
        EXPECT_EQ(a.send("autosave"), "Recovery copy updated.");
        EXPECT_EQ(a.state().recovery_file, "lesson-recovery-2.json");
        a.kill_hard();
        b.kill_hard();
    }
    std::vector<std::string> offered;
    ProgramCopy c(appdata);
    ASSERT_EQ(c.send("answer yes"), "ok");
    ASSERT_EQ(c.send("start"), "ok");
    offered.push_back(c.state().boards);
    ProgramCopy d(appdata);
    ASSERT_EQ(d.send("answer yes"), "ok");
    ASSERT_EQ(d.send("start"), "ok");
    offered.push_back(d.state().boards);
    EXPECT_EQ(offered, (std::vector<std::string>{"B's work", "A's later work"}));
}

// ---- No answer to the recovery question ----

// Escape or the close button on "Recover lesson" keeps the copy; the copy that asked writes its
// own work elsewhere, and the next start offers the kept one.
TEST(RecoveryQuestionTest, NoAnswerKeepsTheCopyForTheNextStart) {
    const fs::path appdata = make_temp_dir("unanswered");
    {
        ProgramCopy a(appdata);
        ASSERT_NO_FATAL_FAILURE(start_with_work(a, "Kept work"));
        a.kill_hard();
    }
    {
        ProgramCopy b(appdata);
        ASSERT_EQ(b.send("answer cancel"), "ok");
        ASSERT_EQ(b.send("start"), "ok");
        const ProgramCopy::State asked = b.state();
        EXPECT_EQ(asked.asked, "Recover lesson");
        EXPECT_EQ(asked.boards, "Board 1");
        ASSERT_EQ(b.send("edit B's work"), "ok");
        ASSERT_EQ(b.send("autosave"), "Recovery copy updated.");
        EXPECT_EQ(b.state().recovery_file, "lesson-recovery-2.json");
    }
    ProgramCopy c(appdata);
    ASSERT_EQ(c.send("answer yes"), "ok");
    ASSERT_EQ(c.send("start"), "ok");
    EXPECT_EQ(c.state().boards, "Kept work");
}

}  // namespace
}  // namespace lumora::testing
