#pragma once
// The autosave's writer: recovery copies written one at a time on a thread of its own, so the
// window's thread only takes the copy and never waits while hundreds of megabytes of text are
// made, compared and synced.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "services/storage/autosave.h"

namespace lumora {

class RecoveryWriter {
public:
    struct Outcome {
        enum class Kind {
            written,       // the file holds the copy now
            already_held,  // the file held these bytes already and was left as it was
            failed,        // error says why; the old copy is as it was
            abandoned,     // given up for abandon(), a newer copy or the writer's end
        };
        std::uint64_t job = 0;
        Kind kind = Kind::abandoned;
        std::string error;  // the failure's own text
    };
    // Called once for every copy handed over, on the writer's thread (or, for a copy given up
    // before it began, on the thread that gave it up), never under the writer's lock.
    using Report = std::function<void(const Outcome&)>;

    // before_write runs on the writer's thread before each copy is written: a test holds the
    // writer there to look at the program while a write is under way.
    explicit RecoveryWriter(Report report, std::function<void()> before_write = {});
    // Gives up what is queued or under way (no file takes its name) and ends the thread.
    ~RecoveryWriter();
    RecoveryWriter(const RecoveryWriter&) = delete;
    RecoveryWriter& operator=(const RecoveryWriter&) = delete;

    // Queues the copy for path and returns its number (from 1, rising). A copy queued before
    // and not yet begun is given up for it; one under way for another path is given up too,
    // for that path may be another running copy's now. One under way for the same path goes
    // on: it is older, and names its file before this one begins.
    std::uint64_t write(RecoveryCopy copy, std::string path);
    // No copy handed over before this call names its file after it returns: a Save that
    // removes the recovery copy, or a copy written here and now, is never undone by a late
    // write. Waits at most for a file being named this moment.
    void abandon();
    // Whether the copy of this number was handed over before the last abandon(): its outcome,
    // however it ended, is no longer news.
    bool abandoned(std::uint64_t job) const;

private:
    struct Job {
        std::uint64_t number;
        RecoveryCopy copy;
        std::string path;
    };

    void work();
    Outcome run(const Job& job);

    Report report_;
    std::function<void()> before_write_;
    // Guards what follows; held while a copy takes its file's name, so that abandon() and a
    // rename never cross.
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Job> pending_;
    std::uint64_t handed_ = 0;          // the last number given out
    std::uint64_t under_way_ = 0;       // the copy being written, 0 for none
    std::string under_way_path_;
    bool ending_ = false;
    // Every copy up to this number is given up; read by the writer between pieces.
    std::atomic<std::uint64_t> abandoned_through_{0};
    std::thread thread_;
};

}  // namespace lumora
