#include "services/storage/lesson_backup.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "components/components.h"
#include "platform/file_io.h"
#include "services/storage/persistence.h"
#include "support/small_lessons.h"
#include "support/test_env.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;

using testing::named;

// Writes the first half of the file, as a copy cut short would.
void copy_half(const fs::path& from, const fs::path& to) {
    const std::string bytes = testing::read_file(from);
    std::ofstream(to, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
}

bool refuse_link(const fs::path&, const fs::path&) { return false; }

ino_t inode(const fs::path& p) {
    struct stat info {};
    return ::stat(p.c_str(), &info) == 0 ? info.st_ino : 0;
}

class LessonBackup : public ::testing::Test {
protected:
    fs::path dir = testing::make_temp_dir("backup");
    fs::path target = dir / "week3.json";
    fs::path backup = dir / "week3.json.bak";
    std::string first, second;

    // "First" saved, then "Second" over it: the backup holds First.
    void SetUp() override {
        save_lesson(named("First"), target.string());
        first = testing::read_file(target);
        save_lesson(named("Second"), target.string());
        second = testing::read_file(target);
        ASSERT_EQ(testing::read_file(backup), first);
    }

    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& entry : fs::directory_iterator(dir)) {
            out.push_back(entry.path().filename().string());
        }
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(LessonBackup, ByLinkTheOldFileItselfBecomesTheBackup) {
    const ino_t old_file = inode(target);
    save_lesson(named("Third"), target.string());
    EXPECT_EQ(testing::read_file(backup), second);
    EXPECT_EQ(inode(backup), old_file);
    EXPECT_EQ(fs::hard_link_count(backup), 1u);
    EXPECT_EQ(names(), (std::vector<std::string>{"week3.json", "week3.json.bak"}));
}

std::size_t open_files() {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

// The backup a save replaces is held open only until the save is done, then let go: saving
// again and again leaves no file open.
TEST_F(LessonBackup, TheBackupASaveReplacesIsLetGo) {
    const std::size_t before = open_files();
    for (int i = 0; i < 20; ++i) {
        save_lesson(named("Save " + std::to_string(i)), target.string());
    }
    EXPECT_NE(testing::read_file(backup).find("Save 18"), std::string::npos);
    // Waits for the backup to be let go; the bound only ends a wait that would never end.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (open_files() > before && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(open_files(), before);
}

TEST_F(LessonBackup, WhereLinksAreRefusedAWholeCopyWithTimesAndPermissions) {
    const auto when = fs::file_time_type::clock::now() - std::chrono::hours(30);
    fs::last_write_time(target, when);
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const ino_t old_file = inode(target);

    save_lesson(named("Third"), target.string(), {refuse_link, file_io::copy_file_synced});
    EXPECT_EQ(testing::read_file(backup), second);
    EXPECT_NE(inode(backup), old_file);
    EXPECT_EQ(fs::last_write_time(backup), when);
    EXPECT_EQ(fs::status(backup).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(names(), (std::vector<std::string>{"week3.json", "week3.json.bak"}));
}

// Failures of the backup step are ignored: the save completes, the earlier backup is kept whole
// and nothing is left under a staging name.
TEST_F(LessonBackup, AFailedBackupKeepsTheEarlierOneAndTheSaveGoesOn) {
    const struct {
        const char* name;
        BackupSteps steps;
    } cases[] = {
        {"copy cut short", {refuse_link, [](const fs::path& from, const fs::path& to) {
                                copy_half(from, to);
                                throw std::system_error(EIO, std::generic_category(), "copy");
                            }}},
        {"link and copy refused", {refuse_link, [](const fs::path&, const fs::path&) {
                                       throw std::system_error(EXDEV, std::generic_category(),
                                                               "copy");
                                   }}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        save_lesson(named("Third"), target.string(), c.steps);
        EXPECT_EQ(testing::read_file(backup), first);
        EXPECT_NE(testing::read_file(target).find("Third"), std::string::npos);
        EXPECT_EQ(names(), (std::vector<std::string>{"week3.json", "week3.json.bak"}));
        save_lesson(named("Second"), target.string(), c.steps);  // back to the starting state
    }
}

TEST_F(LessonBackup, ABackupNameThatCannotBeReplacedLeavesNoStagingFile) {
    fs::remove(backup);
    fs::create_directories(backup / "inside");
    save_lesson(named("Third"), target.string());
    EXPECT_NE(testing::read_file(target).find("Third"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(backup / "inside"));
    EXPECT_EQ(names(), (std::vector<std::string>{"week3.json", "week3.json.bak"}));
}

// A process that stops in the middle of the backup step: the lesson file keeps its previous
// content, the earlier backup is whole, and the next save cleans up after it.
TEST_F(LessonBackup, AProcessStoppedDuringTheBackupDamagesNothing) {
    GTEST_FLAG_SET(death_test_style, "fast");
    const struct {
        const char* name;
        BackupSteps steps;
        bool backup_done;  // whether the stop came after the backup was in place
    } cases[] = {
        {"during the copy", {refuse_link, [](const fs::path& from, const fs::path& to) {
                                 copy_half(from, to);
                                 std::_Exit(0);
                             }}, false},
        {"after the link", {[](const fs::path& existing, const fs::path& name) {
                                file_io::hard_link(existing, name);
                                std::_Exit(0);
                                return true;
                            },
                            file_io::copy_file_synced}, false},
        {"after the backup", {[this](const fs::path& existing, const fs::path& name) {
                                  file_io::hard_link(existing, name);
                                  fs::rename(name, backup);
                                  std::_Exit(0);
                                  return true;
                              },
                              file_io::copy_file_synced}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                save_lesson(named("Third"), target.string(), c.steps);
                std::_Exit(1);  // the step never stopped the save
            },
            ::testing::ExitedWithCode(0), "");
        EXPECT_EQ(testing::read_file(target), second);
        EXPECT_EQ(testing::read_file(backup), c.backup_done ? second : first);
        // The staging file under the stopped save's own name, unless it is in place.
        const std::vector<std::string> left = names();
        const auto staging = std::count_if(left.begin(), left.end(), [](const std::string& n) {
            return n.starts_with("week3.json.bak.") && n.ends_with(".tmp");
        });
        EXPECT_EQ(staging, c.backup_done ? 0 : 1);

        save_lesson(named("Fourth"), target.string());
        EXPECT_EQ(testing::read_file(backup), second);
        EXPECT_NE(testing::read_file(target).find("Fourth"), std::string::npos);
        EXPECT_EQ(names(), (std::vector<std::string>{"week3.json", "week3.json.bak"}));
        save_lesson(named("First"), target.string());
        save_lesson(named("Second"), target.string());  // back to the starting state
    }
}

TEST_F(LessonBackup, NoOriginalMeansNoBackupButAStaleStagingFileGoes) {
    const fs::path fresh = dir / "new.json";
    const fs::path stale = backup_staging_path(dir / "new.json.bak");
    EXPECT_EQ(stale.parent_path(), dir);
    EXPECT_TRUE(stale.filename().string().starts_with("new.json.bak."));
    std::ofstream(stale, std::ios::binary) << "half";
    save_lesson(named("First"), fresh.string());
    EXPECT_FALSE(fs::exists(dir / "new.json.bak"));
    EXPECT_FALSE(fs::exists(stale));
}

}  // namespace
}  // namespace lumora
