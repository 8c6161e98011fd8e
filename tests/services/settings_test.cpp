/*
 * Checks how settings are read, stored and recovered, using a real settings file in a temporary
 * folder that APPDATA points at. Constructing a Settings reads the file anew, so the tests compare
 * a live object, which shows what is in memory, with a fresh temporary one, which shows what is on
 * disk. Damaged input is written as raw text, and a recording log target proves that wx itself
 * stays silent about it.
 */
#include "app/settings.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/log.h>

#include "core/errors.h"
#include "services/storage/app_paths.h"
#include "support/bounded_child.h"
#include "support/hostile_files.h"
#include "support/test_env.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;

class SettingsStore : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = std::getenv("APPDATA");
        appdata_ = testing::make_temp_dir("settings");
        setenv("APPDATA", appdata_.c_str(), 1);
        // The path is asked for only after APPDATA points at the temporary folder; asked earlier,
        // it would name a file outside it.
        file_ = settings_file_path();
    }
    void TearDown() override { setenv("APPDATA", saved_.c_str(), 1); }

    void write_file(const std::string& text) { std::ofstream(file_) << text; }

    std::string saved_;
    fs::path appdata_;
    fs::path file_;
};

TEST_F(SettingsStore, DefaultsWithoutAFileAndNothingWritten) {
    {
        // The inner scope destroys the object before the file is looked for, so a write from the
        // destructor would be caught too.
        Settings s;
        EXPECT_TRUE(s.screen_reader_mode);
        EXPECT_FALSE(s.adapt_board_to_display);
        EXPECT_EQ(s.presentation_display_index, -1);
        EXPECT_EQ(s.overflow_policy, "prevent");
    }
    EXPECT_FALSE(fs::exists(file_));
}

// The store reads only a regular file: a pipe or a link to a device in its place gives the
// defaults at once (read in a bounded child, so a blocking read would end in its alarm).
TEST_F(SettingsStore, APipeOrALinkToADeviceReadsAsDefaultsAtOnce) {
    for (const auto& plant : {testing::plant_fifo, testing::plant_link_to_zero}) {
        fs::remove(file_);
        plant(file_);
        const auto outcome = testing::run_bounded(
            [] { return Settings().overflow_policy; }, std::size_t{192} << 20, 8);
        // Signal 0 means the child ended by itself, not by its alarm.
        EXPECT_EQ(outcome.signal, 0);
        EXPECT_EQ(outcome.text, "prevent");
    }
}

TEST_F(SettingsStore, StoredPolicyWords) {
    // Case is folded, so WARN reads as warn, but blanks are not trimmed: the quotes keep the
    // leading blank of " warn", which then matches no policy and falls back to prevent, as an
    // unknown or empty word does.
    const std::pair<const char*, const char*> cases[] = {
        {"WARN", "warn"}, {"Allow", "allow"}, {"prevent", "prevent"},
        {"sometimes", "prevent"}, {"\" warn\"", "prevent"}, {"", "prevent"},
    };
    for (const auto& [stored, read] : cases) {
        write_file(std::string("overflow_policy=") + stored + "\n");
        EXPECT_EQ(Settings().overflow_policy, read) << stored;
    }
}

TEST_F(SettingsStore, EverySetterIsOnDiskWhenItReturns) {
    {
        Settings s;
        EXPECT_TRUE(s.set_screen_reader_mode(false));
        // The second object reads the file while s is still alive, so the setter itself must have
        // flushed; a write left to the destructor would fail here.
        EXPECT_FALSE(Settings().screen_reader_mode);
        EXPECT_TRUE(s.set_adapt_board_to_display(true));
        EXPECT_TRUE(Settings().adapt_board_to_display);
        EXPECT_TRUE(s.set_presentation_display_index(7));
        EXPECT_EQ(Settings().presentation_display_index, 7);
        EXPECT_TRUE(s.set_presentation_display_index(-1));
        EXPECT_EQ(Settings().presentation_display_index, -1);
        EXPECT_TRUE(s.set_overflow_policy("Warn"));
        EXPECT_EQ(s.overflow_policy, "warn");
        EXPECT_EQ(Settings().overflow_policy, "warn");
    }
    // Opens the file without Settings to pin the stored text: booleans as 0 and 1, and the policy
    // as warn although Warn was passed.
    wxFileConfig raw("Lumora", "Quarrow", wxString::FromUTF8(file_.string()), wxString(),
                     wxCONFIG_USE_LOCAL_FILE);
    EXPECT_EQ(raw.Read("screen_reader_mode", ""), "0");
    EXPECT_EQ(raw.Read("adapt_board_to_display", ""), "1");
    EXPECT_EQ(raw.Read("overflow_policy", ""), "warn");
}

TEST_F(SettingsStore, UnknownPolicyChangesNothing) {
    Settings s;
    s.set_overflow_policy("allow");
    try {
        // The trailing blank makes this an unknown word. The setter must throw before it touches
        // either the member or the file, so both still say allow below.
        s.set_overflow_policy("warn ");
        FAIL();
    } catch (const ValueError& e) {
        EXPECT_STREQ(e.what(), "overflow policy must be prevent, warn, or allow");
    }
    EXPECT_EQ(s.overflow_policy, "allow");
    EXPECT_EQ(Settings().overflow_policy, "allow");
}

// Records what reaches the toolkit's log: in the program that is a message box.
class RecordedLog : public wxLog {
public:
    std::vector<std::string> records;

protected:
    void DoLogRecord(wxLogLevel, const wxString& message, const wxLogRecordInfo&) override {
        records.push_back(message.utf8_string());
    }
};

// A damaged file is said once, in words that name what went back to its default; nothing of it
// reaches the toolkit's log, and the values the file still holds are read.
TEST_F(SettingsStore, ADamagedFileIsSaidInWordsAndNothingReachesTheToolkitLog) {
    // In the first case the middle line has no value, so only adapt_board_to_display goes back to
    // off, while the 0 before it and the warn after it are still read. An empty damage text means
    // the file was whole.
    const struct {
        const char* name;
        std::string stored;
        std::string damage;
        bool screen_reader_mode;
        std::string overflow_policy;
    } cases[] = {
        {"a line without =", "screen_reader_mode=0\nadapt_board_to_display\noverflow_policy=warn\n",
         "The settings file settings.ini could not be read whole, so adapting the board to the "
         "display (off) was reset to the default.",
         false, "warn"},
        {"two damaged lines", "screen_reader_mode\noverflow_policy\n",
         "The settings file settings.ini could not be read whole, so screen reader mode (on) and "
         "the overflow policy (prevent) were reset to the default.",
         true, "prevent"},
        {"a stray line", "overflow_policy=allow\nstray words\n",
         "A line of the settings file settings.ini could not be read and was left out; every "
         "setting was read.",
         true, "allow"},
        {"a whole file", "screen_reader_mode=0\noverflow_policy=warn\n", "", false, "warn"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(c.stored);
        RecordedLog recorded;
        wxLog* previous = wxLog::SetActiveTarget(&recorded);
        // The optional lets the object be built while the recorder is the log target and still be
        // inspected once the old target is back.
        std::optional<Settings> read;
        read.emplace();
        wxLog::FlushActive();
        // The recorder lasts for one pass of the loop, so the previous target must return before
        // it is destroyed.
        wxLog::SetActiveTarget(previous);
        EXPECT_EQ(recorded.records, std::vector<std::string>{});
        EXPECT_EQ(read->damage, c.damage);
        EXPECT_EQ(read->screen_reader_mode, c.screen_reader_mode);
        EXPECT_EQ(read->overflow_policy, c.overflow_policy);
    }
}

TEST_F(SettingsStore, FailedFlushIsReported) {
    Settings s;
    // A non-empty folder where the file must go: the flush cannot replace it.
    fs::create_directories(file_ / "inside");
    EXPECT_FALSE(s.set_screen_reader_mode(false));
    // The new value stays in memory although the setter returned false: the default true has
    // become false for this object.
    EXPECT_FALSE(s.screen_reader_mode);
}

}  // namespace
}  // namespace lumora
