#include "services/storage/recovery_writer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "components/components.h"
#include "support/held_gate.h"
#include "support/test_env.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;
using Kind = RecoveryWriter::Outcome::Kind;

// What the writer reported, in order, from whichever thread.
class Reports {
public:
    RecoveryWriter::Report sink() {
        return [this](const RecoveryWriter::Outcome& outcome) {
            {
                const std::lock_guard lock(mutex_);
                got_.push_back(outcome);
            }
            changed_.notify_all();
        };
    }
    // Once count reports have come (the limit only ends a test that would wait for ever).
    std::vector<RecoveryWriter::Outcome> after(std::size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(30), [&] { return got_.size() >= count; });
        return got_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<RecoveryWriter::Outcome> got_;
};

RecoveryCopy copy_named(const std::string& name) {
    Lesson lesson;
    lesson.name = name;
    return RecoveryCopy(lesson, std::nullopt);
}

std::string name_in(const fs::path& file) { return load_recovery(file.string()).first->name; }

std::vector<fs::path> leftovers(const fs::path& folder) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".tmp") {
            found.push_back(entry.path());
        }
    }
    return found;
}

struct RecoveryWriterTest : ::testing::Test {
    fs::path folder = testing::make_temp_dir("writer");
    fs::path file = folder / "lesson-recovery.json";
    testing::HeldGate gate;
    Reports reports;
};

// One copy at a time: a copy handed over while one is written waits, a newer one takes its
// place, and the file ends with the newest.
TEST_F(RecoveryWriterTest, CopiesQueuedMeanwhileEndInTheNewest) {
    RecoveryWriter writer(reports.sink(), gate.wait_here());
    const auto first = writer.write(copy_named("First"), file.string());
    ASSERT_TRUE(gate.reached(1));
    const auto second = writer.write(copy_named("Second"), file.string());
    const auto third = writer.write(copy_named("Third"), file.string());
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    gate.open();
    const auto got = reports.after(3);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].job, second);
    EXPECT_EQ(got[0].kind, Kind::abandoned);
    EXPECT_EQ(got[1].job, first);
    EXPECT_EQ(got[1].kind, Kind::written);
    EXPECT_EQ(got[2].job, third);
    EXPECT_EQ(got[2].kind, Kind::written);
    EXPECT_EQ(name_in(file), "Third");
    EXPECT_FALSE(writer.abandoned(third));
}

// Given up, whether still queued or already begun: no file takes its name afterwards, and
// nothing is left beside it.
TEST_F(RecoveryWriterTest, AbandonLeavesTheFileAsItWas) {
    save_recovery(Lesson(), file.string());
    const std::string before = name_in(file);
    RecoveryWriter writer(reports.sink(), gate.wait_here());
    const auto begun = writer.write(copy_named("Begun"), file.string());
    ASSERT_TRUE(gate.reached(1));
    const auto queued = writer.write(copy_named("Queued"), file.string());
    writer.abandon();
    EXPECT_TRUE(writer.abandoned(begun));
    EXPECT_TRUE(writer.abandoned(queued));
    gate.open();
    const auto got = reports.after(2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].kind, Kind::abandoned);
    EXPECT_EQ(got[1].kind, Kind::abandoned);
    EXPECT_EQ(name_in(file), before);
    EXPECT_TRUE(leftovers(folder).empty());

    // A copy handed over after it is written as any other.
    const auto later = writer.write(copy_named("Later"), file.string());
    EXPECT_FALSE(writer.abandoned(later));
    ASSERT_EQ(reports.after(3).size(), 3u);
    EXPECT_EQ(reports.after(3)[2].kind, Kind::written);
    EXPECT_EQ(name_in(file), "Later");
}

// The copy's path changed (its slot went to another running copy): the copy under way for the
// old path never lands there.
TEST_F(RecoveryWriterTest, ACopyForAnotherPathGivesUpTheOneUnderWay) {
    const fs::path other = folder / "lesson-recovery-2.json";
    RecoveryWriter writer(reports.sink(), gate.wait_here());
    writer.write(copy_named("Old slot"), file.string());
    ASSERT_TRUE(gate.reached(1));
    writer.write(copy_named("New slot"), other.string());
    gate.open();
    const auto got = reports.after(2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].kind, Kind::abandoned);
    EXPECT_EQ(got[1].kind, Kind::written);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(name_in(other), "New slot");
}

// A copy already there is not written again; a failure comes back with its own text and
// leaves the old file.
TEST_F(RecoveryWriterTest, OutcomesSayWhatHappenedToTheFile) {
    RecoveryWriter writer(reports.sink());
    // A folder with a file in it: nothing can be renamed onto it.
    const fs::path blocked = folder / "blocked";
    fs::create_directories(blocked);
    std::ofstream(blocked / "keep") << "x";
    const struct {
        const char* name;
        fs::path path;
        Kind kind;
    } steps[] = {
        {"Kept", file, Kind::written},
        {"Kept", file, Kind::already_held},
        {"Blocked", blocked, Kind::failed},
    };
    std::size_t count = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.path.string());
        const auto job = writer.write(copy_named(step.name), step.path.string());
        const auto got = reports.after(++count);
        ASSERT_EQ(got.size(), count);
        EXPECT_EQ(got.back().job, job);
        EXPECT_EQ(got.back().kind, step.kind);
        EXPECT_EQ(got.back().error.empty(), step.kind != Kind::failed) << got.back().error;
    }
    EXPECT_EQ(name_in(file), "Kept");
    EXPECT_TRUE(fs::exists(blocked / "keep"));
    EXPECT_TRUE(leftovers(folder).empty());
}

}  // namespace
}  // namespace lumora
