// The real speech path: a private speech-dispatcher whose output module writes every message it
// is asked to speak to a file, so the test can read what the daemon received.
#include "platform/screen_reader.h"

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <stop_token>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "services/access/announcer.h"
#include "support/test_env.h"

extern char** environ;

namespace lumora {
namespace {

namespace fs = std::filesystem;

const fs::path DAEMON = "/usr/bin/speech-dispatcher";
const fs::path MODULES = "/usr/lib/speech-dispatcher-modules";

using testing::ScopedEnv;

// Waits for a condition the daemon brings about on its own time; gives up only after long
// enough that a loaded machine is no excuse.
template <typename Pred>
bool eventually(Pred pred) {
    for (int i = 0; i < 1200; ++i) {
        if (pred()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return pred();
}

// A speech-dispatcher of the test's own, on a private socket and runtime folder, whose one
// output module appends each message to received.txt. It ends with the fixture; its own idle
// timeout ends it too should the test process die first (a minute: a loaded machine may keep a
// client from connecting for seconds, and an idle daemon would then be gone before it).
class PrivateSpeechDaemon : public ::testing::Test {
protected:
    fs::path root, config, runtime, socket, received;
    pid_t pid = -1;
    std::jthread release_;
    // While this file exists the voice holds the sentence it was given, and every later one
    // waits in the daemon's queue.
    fs::path hold;

    void SetUp() override {
        if (!fs::exists(DAEMON) || !fs::exists(MODULES / "sd_generic")) {
            FAIL() << "speech-dispatcher is not installed: scripts/setup.sh installs it";
        }
        root = testing::make_temp_dir("speechd");
        config = root / "config" / "speech-dispatcher";
        runtime = root / "run";
        socket = runtime / "speechd.sock";
        received = root / "received.txt";
        hold = root / "hold";
        fs::create_directories(config / "modules");
        fs::create_directories(runtime);
        fs::create_directories(root / "log");
        std::ofstream(config / "speechd.conf")
            << "LogDir \"" << (root / "log").string() << "\"\n"
            << "Timeout 60\n"
            << "AudioOutputMethod \"alsa\"\nAudioALSADevice \"null\"\n"
            << "AddModule \"recorder\" \"sd_generic\" \"recorder.conf\"\n"
            << "DefaultModule recorder\n";
        write_voice();
    }

    void write_voice() {
        std::ofstream(config / "modules" / "recorder.conf")
            << "GenericExecuteSynth \"while [ -e " << hold.string() << " ]; do sleep 0.05; done; "
            << "printf '%s\\\\n' \\'$DATA\\' >> " << received.string() << "\"\n"
            << "AddVoice \"en\" \"MALE1\" \"en\"\n";
    }

    void TearDown() override {
        release_ = {};
        stop_daemon();
    }

    // Holds the voice, so that what is said queues behind the sentence it has. Should a call
    // block while the voice is held (a daemon that waits on its busy voice), the hold ends by
    // itself after two minutes, far above the second or two the test takes even on a loaded
    // machine: the test then ends with its verdict instead of hanging.
    void hold_voice() {
        std::ofstream(hold) << "";
        release_ = std::jthread([file = hold](std::stop_token stop) {
            std::mutex m;
            std::condition_variable_any released;
            std::unique_lock lock(m);
            released.wait_for(lock, stop, std::chrono::minutes(2), [] { return false; });
            std::error_code ec;
            fs::remove(file, ec);
        });
    }

    void start_daemon() {
        write_voice();
        const std::string runtime_env = "XDG_RUNTIME_DIR=" + runtime.string();
        std::vector<std::string> args = {DAEMON.string(), "--run-single",
                                         "--timeout", "60",
                                         "--config-dir", config.string(),
                                         "--module-dir", MODULES.string(),
                                         "--communication-method", "unix_socket",
                                         "--socket-path", socket.string(),
                                         "--pid-file", (runtime / "pid").string()};
        std::vector<char*> argv;
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        std::vector<std::string> env_text = {runtime_env};
        for (char** e = environ; *e; ++e) {
            if (std::string_view(*e).rfind("XDG_RUNTIME_DIR=", 0) != 0) {
                env_text.emplace_back(*e);
            }
        }
        std::vector<char*> envp;
        for (auto& e : env_text) {
            envp.push_back(e.data());
        }
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The daemon's chatter would only clutter the test output.
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        ASSERT_TRUE(eventually([&] { return fs::exists(socket); }))
            << "the private speech-dispatcher did not open its socket";
    }

    void stop_daemon() {
        // A daemon that the library spawned leaves its pid in the runtime folder.
        if (pid <= 0) {
            std::ifstream pid_file(runtime / "speech-dispatcher" / "pid" / "speech-dispatcher.pid");
            pid_t spawned = 0;
            if (pid_file >> spawned && spawned > 0) {
                kill(spawned, SIGTERM);
            }
        }
        if (pid > 0) {
            kill(pid, SIGTERM);
            // A daemon still waiting on its voice module may never end on SIGTERM; the test's
            // verdict is in by now, so it is killed rather than waited on for good.
            int status = 0;
            if (!eventually([&] { return waitpid(pid, &status, WNOHANG) == pid; })) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
            }
            pid = -1;
        }
    }

    // The module speaks sentence by sentence, one line each; blanks join them again.
    std::string received_text() {
        std::string joined;
        for (char c : testing::read_file(received)) {
            const char d = c == '\n' ? ' ' : c;
            if (!(d == ' ' && (joined.empty() || joined.back() == ' '))) {
                joined += d;
            }
        }
        return joined;
    }

    bool received_sentence(const std::string& sentence) {
        return eventually([&] {
            return (" " + received_text()).find(" " + sentence + " ") != std::string::npos;
        });
    }
};

TEST_F(PrivateSpeechDaemon, AutoSpeaksOneMessageThatTheDaemonReceives) {
    start_daemon();
    ScopedEnv address("SPEECHD_ADDRESS", "unix_socket:" + socket.string());
    ScopedEnv runtime_dir("XDG_RUNTIME_DIR", runtime.string());

    screen_reader::Auto speech;
    // An empty announcement returns at once and leaves the channel working.
    EXPECT_NO_THROW(speech.output(""));
    speech.output("Lesson saved. 3 boards.");
    EXPECT_TRUE(received_sentence("Lesson saved. 3 boards.")) << received_text();
}

TEST_F(PrivateSpeechDaemon, AnnouncerSpeaksThroughTheRealDaemon) {
    start_daemon();
    ScopedEnv address("SPEECHD_ADDRESS", "unix_socket:" + socket.string());
    ScopedEnv runtime_dir("XDG_RUNTIME_DIR", runtime.string());

    std::string status;
    Announcer announcer(true, [&](const std::string& t) { status = t; });
    announcer.announce("Lumora ready.");
    EXPECT_EQ(status, "Lumora ready.");
    EXPECT_TRUE(received_sentence("Lumora ready.")) << received_text();
}

// A command that says two things, as Add table does when the new table is overlapped, while the
// voice is still busy with what Orca said: both sentences queue behind Orca's, in order.
TEST_F(PrivateSpeechDaemon, TwoSentencesOfOneCommandBothReachTheVoiceInOrder) {
    hold_voice();
    start_daemon();
    ScopedEnv address("SPEECHD_ADDRESS", "unix_socket:" + socket.string());
    ScopedEnv runtime_dir("XDG_RUNTIME_DIR", runtime.string());

    screen_reader::Auto orca;  // another client of the daemon
    orca.output("Untitled lesson - Lumora frame.");
    Announcer announcer(true, {});
    announcer.announce("Table added. Five rows by three columns.");
    announcer.announce("Warning: Table 1 is covered by Text 1.");
    fs::remove(hold);
    ASSERT_TRUE(received_sentence("Warning: Table 1 is covered by Text 1.")) << received_text();
    EXPECT_EQ(received_text(), "Untitled lesson - Lumora frame. Table added. Five rows by three "
                               "columns. Warning: Table 1 is covered by Text 1. ");
}

// A fresh key press: what we were still to say goes, what the new command says is heard, and
// what Orca says is left alone.
TEST_F(PrivateSpeechDaemon, InterruptCutsOffOnlyOurSentencesBeforeIt) {
    hold_voice();
    start_daemon();
    ScopedEnv address("SPEECHD_ADDRESS", "unix_socket:" + socket.string());
    ScopedEnv runtime_dir("XDG_RUNTIME_DIR", runtime.string());

    screen_reader::Auto orca;
    orca.output("Lesson boards table.");
    Announcer announcer(true, {});
    announcer.announce("Lesson opened. 40 boards.");
    announcer.announce("Board 1 of 40.");
    announcer.interrupt();
    announcer.announce("Board 2 of 40.");
    announcer.announce("Text size 42 point.");
    fs::remove(hold);
    ASSERT_TRUE(received_sentence("Text size 42 point.")) << received_text();
    EXPECT_EQ(received_text(), "Lesson boards table. Board 2 of 40. Text size 42 point. ");
}

TEST_F(PrivateSpeechDaemon, AutoStartsTheUsersDaemonWhenNoneRuns) {
    // The program's own road: the default address in the runtime folder, the daemon spawned
    // on demand with the user's configuration.
    ScopedEnv address("SPEECHD_ADDRESS");
    ScopedEnv spawn("SPEECHD_CMD");
    ScopedEnv runtime_dir("XDG_RUNTIME_DIR", runtime.string());
    ScopedEnv config_home("XDG_CONFIG_HOME", (root / "config").string());

    screen_reader::Auto speech;
    speech.output("Autosave complete.");
    EXPECT_TRUE(received_sentence("Autosave complete.")) << received_text();
}

TEST_F(PrivateSpeechDaemon, NoDaemonAndNoSpawnMeansConstructionThrows) {
    // Nothing listens on the socket and the spawn command fails.
    ScopedEnv address("SPEECHD_ADDRESS", "unix_socket:" + socket.string());
    ScopedEnv runtime_dir("XDG_RUNTIME_DIR", runtime.string());
    ScopedEnv spawn("SPEECHD_CMD", "/bin/false");

    EXPECT_THROW(screen_reader::Auto{}, screen_reader::ScreenReaderError);

    std::string status;
    Announcer announcer(true, [&](const std::string& t) { status = t; });
    announcer.announce("Board added.");
    EXPECT_EQ(status, "Board added.");
}

TEST_F(PrivateSpeechDaemon, OutputReconnectsToARestartedDaemon) {
    start_daemon();
    ScopedEnv address("SPEECHD_ADDRESS", "unix_socket:" + socket.string());
    ScopedEnv runtime_dir("XDG_RUNTIME_DIR", runtime.string());
    ScopedEnv spawn("SPEECHD_CMD", "/bin/false");

    screen_reader::Auto speech;
    speech.output("Before the restart.");
    ASSERT_TRUE(received_sentence("Before the restart."));
    stop_daemon();
    fs::remove(socket);
    start_daemon();
    speech.output("After the restart.");
    EXPECT_TRUE(received_sentence("After the restart.")) << received_text();
}

TEST_F(PrivateSpeechDaemon, DaemonThatGoesAwayMakesOutputThrowNotCrash) {
    start_daemon();
    ScopedEnv address("SPEECHD_ADDRESS", "unix_socket:" + socket.string());
    ScopedEnv runtime_dir("XDG_RUNTIME_DIR", runtime.string());
    ScopedEnv spawn("SPEECHD_CMD", "/bin/false");

    screen_reader::Auto speech;
    speech.output("first");
    ASSERT_TRUE(received_sentence("first"));
    stop_daemon();
    EXPECT_THROW(
        {
            speech.output("second");
            speech.output("third");
        },
        screen_reader::ScreenReaderError);
}

}  // namespace
}  // namespace lumora
