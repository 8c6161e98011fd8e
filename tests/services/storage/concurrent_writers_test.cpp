// Two copies of the program at once, as teachers run it (a lesson opened from the file manager
// while the program is already open): files both write are never lost to the other's write,
// and neither makes the other's save fail.
#include <gtest/gtest.h>
#include <wx/fileconf.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "app/settings.h"
#include "components/components.h"
#include "platform/file_io.h"
#include "services/storage/app_paths.h"
#include "services/storage/component_library.h"
#include "services/storage/lesson_backup.h"
#include "services/storage/persistence.h"
#include "support/killed_save.h"
#include "support/racing_children.h"
#include "support/small_lessons.h"
#include "support/test_env.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;

using testing::named;
using testing::names_in;
using testing::run_together;

// APPDATA at a fresh folder for the test, as two copies of one teacher share it.
class SharedDataFolder : public ::testing::Test {
protected:
    void SetUp() override {
        const char* before = std::getenv("APPDATA");
        saved_ = before ? before : "";
        ::setenv("APPDATA", testing::make_temp_dir("shared").c_str(), 1);
    }
    void TearDown() override { ::setenv("APPDATA", saved_.c_str(), 1); }

private:
    std::string saved_;
};

TEST(TwoCopies, SavingOneLessonFortyTimesEachNeverFails) {
    const fs::path dir = testing::make_temp_dir("one-lesson");
    const fs::path target = dir / "week3.json";
    const auto copy = [&](const std::string& who) {
        return [&target, who] {
            std::string failures;
            for (int i = 0; i < 40; ++i) {
                try {
                    save_lesson(named(who + " " + std::to_string(i)), target.string());
                } catch (const LessonFileError& error) {
                    failures += std::string(error.what()) + "\n";
                }
            }
            return failures;
        };
    };
    const auto outcomes = run_together({copy("A"), copy("B")});
    ASSERT_EQ(outcomes.size(), 2u);
    for (const auto& outcome : outcomes) {
        EXPECT_EQ(outcome.signal, 0);
        EXPECT_EQ(outcome.text, "");
    }
    // The last save of one of them, whole, with a whole backup, and nothing left beside them.
    const std::string last = load_lesson(target.string())->name;
    EXPECT_TRUE(last == "A 39" || last == "B 39") << last;
    EXPECT_NO_THROW(load_lesson(backup_path(target).string()));
    EXPECT_EQ(names_in(dir), (std::set<std::string>{"week3.json", "week3.json.bak"}));
}

// The moment between a sibling's last byte and its rename (the backup is made then) is where
// another copy's cleaning of abandoned siblings used to find it unlocked and remove it.
TEST(TwoCopies, ASiblingAboutToBeRenamedIsNotTakenByAnotherCopysCleaning) {
    const fs::path dir = testing::make_temp_dir("about-to-rename");
    const fs::path target = dir / "week3.json";
    save_lesson(named("First"), target.string());
    int cleanings = 0;
    file_io::replace_file(target, "{}", {.before_replace = [&] {
                                             file_io::remove_stale_siblings(target);
                                             ++cleanings;
                                         }});
    EXPECT_EQ(cleanings, 1);
    EXPECT_EQ(testing::read_file(target), "{}");

    // The backup's staging file, taken by a cleaner in the moment after it was made: made
    // again, and the backup is refreshed all the same.
    int links = 0;
    const BackupSteps racing{
        [&](const fs::path& existing, const fs::path& name) {
            const bool linked = file_io::hard_link(existing, name);
            if (links++ == 0) {
                fs::remove(name);
            }
            return linked;
        },
        file_io::copy_file_synced};
    save_lesson(named("First"), target.string());
    save_lesson(named("Second"), target.string(), racing);
    EXPECT_EQ(links, 2);
    EXPECT_EQ(load_lesson(backup_path(target).string())->name, "First");
    EXPECT_EQ(names_in(dir), (std::set<std::string>{"week3.json", "week3.json.bak"}));
}

TEST_F(SharedDataFolder, PresetsSavedByTwoCopiesAtTheSameMomentAreAllKept) {
    const fs::path file = data_dir() / "component-library.json";
    const auto copy = [&](const std::string& who) {
        return [file, who] {
            const ComponentLibrary library(file);
            for (int i = 0; i < 30; ++i) {
                library.save(who + " " + std::to_string(i), TextComponent("x"));
            }
            return std::string("saved");
        };
    };
    const auto outcomes = run_together({copy("A"), copy("B")});
    ASSERT_EQ(outcomes.size(), 2u);
    for (const auto& outcome : outcomes) {
        EXPECT_EQ(outcome.signal, 0);
        EXPECT_EQ(outcome.text, "saved");
    }
    const std::vector<std::string> listed = ComponentLibrary(file).names();
    const std::set<std::string> kept(listed.begin(), listed.end());
    EXPECT_EQ(listed.size(), 60u);
    for (const char* who : {"A", "B"}) {
        for (int i = 0; i < 30; ++i) {
            EXPECT_TRUE(kept.contains(who + (" " + std::to_string(i)))) << who << " " << i;
        }
    }
    EXPECT_EQ(names_in(data_dir()), (std::set<std::string>{"component-library.json"}));
}

// Each copy holds the settings it read at its start; a change writes only its own key.
TEST_F(SharedDataFolder, SettingsKeepTheKeyEachCopyChanged) {
    {
        Settings a;
        Settings b;
        ASSERT_TRUE(a.set_screen_reader_mode(false));
        ASSERT_TRUE(b.set_overflow_policy("allow"));
        ASSERT_TRUE(a.set_presentation_display_index(2));
    }
    Settings read;
    EXPECT_FALSE(read.screen_reader_mode);
    EXPECT_EQ(read.overflow_policy, "allow");
    EXPECT_EQ(read.presentation_display_index, 2);
    EXPECT_FALSE(read.adapt_board_to_display);

    // Two processes changing their own keys at the same moment, again and again: each one's
    // last word is what the file holds.
    const auto outcomes = run_together({
        [] {
            Settings a;
            for (int i = 0; i < 30; ++i) {
                if (!a.set_adapt_board_to_display(i % 2 == 0)) return std::string("not written");
            }
            return std::string("written");
        },
        [] {
            Settings b;
            for (int i = 0; i < 30; ++i) {
                if (!b.set_overflow_policy(i % 2 == 0 ? "prevent" : "warn")) {
                    return std::string("not written");
                }
            }
            return std::string("written");
        },
    });
    ASSERT_EQ(outcomes.size(), 2u);
    for (const auto& outcome : outcomes) {
        EXPECT_EQ(outcome.signal, 0);
        EXPECT_EQ(outcome.text, "written");
    }
    Settings after;
    EXPECT_FALSE(after.adapt_board_to_display);
    EXPECT_EQ(after.overflow_policy, "warn");
    EXPECT_FALSE(after.screen_reader_mode);
    EXPECT_EQ(after.presentation_display_index, 2);
    EXPECT_EQ(names_in(data_dir()), (std::set<std::string>{"settings.ini"}));
}

TEST_F(SharedDataFolder, SettingsKeepWhatTheFileHoldsBesideTheFourKeys) {
    fs::create_directories(settings_file_path().parent_path());
    std::ofstream(settings_file_path()) << "; by hand\nscreen_reader_mode=0\n[Other]\nkept=yes\n";
    Settings s;
    ASSERT_TRUE(s.set_overflow_policy("warn"));
    const std::string text = testing::read_file(settings_file_path());
    EXPECT_NE(text.find("; by hand"), std::string::npos) << text;
    EXPECT_NE(text.find("[Other]\nkept=yes"), std::string::npos) << text;
    EXPECT_NE(text.find("overflow_policy=warn"), std::string::npos) << text;
    EXPECT_FALSE(Settings().screen_reader_mode);
}

}  // namespace
}  // namespace lumora
