/*
 * Writes recovery copies on one thread behind a queue that holds a single job. write() swaps its
 * job into pending_ and wakes work(), which moves it out, lets run() write it and reports the
 * outcome. Job numbers only rise, so giving up needs no list: raising abandoned_through_ covers
 * every number up to it. The mark is raised under the mutex but read without it.
 */
#include "services/storage/recovery_writer.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace lumora {

namespace {

// Thrown into the writing of a copy that has been given up, to stop it at the next piece.
struct GivenUp {};

}  // namespace

RecoveryWriter::RecoveryWriter(Report report, std::function<void()> before_write)
    : report_(std::move(report)), before_write_(std::move(before_write)) {
    thread_ = std::thread([this] { work(); });
}

RecoveryWriter::~RecoveryWriter() {
    {
        const std::lock_guard lock(mutex_);
        ending_ = true;
        pending_.reset();
        // handed_ is the last number given out, so this also stops a job under way at its next
        // piece and keeps the join short.
        abandoned_through_.store(handed_);
    }
    wake_.notify_all();
    thread_.join();
}

std::uint64_t RecoveryWriter::write(RecoveryCopy copy, std::string path) {
    std::optional<Job> dropped;
    std::uint64_t number = 0;
    {
        const std::lock_guard lock(mutex_);
        number = ++handed_;
        // With job 4 under way for another path, this call gets number 5 and raises the mark to 4,
        // so job 5 stays live. The max keeps an earlier abandon() that reached further from being
        // undone.
        if (under_way_ != 0 && under_way_path_ != path) {
            abandoned_through_.store(std::max(abandoned_through_.load(), under_way_));
        }
        dropped = std::exchange(pending_, Job{number, std::move(copy), std::move(path)});
    }
    wake_.notify_all();
    // Reported after the lock is released, so the callback may itself call write() or abandon()
    // without a deadlock.
    if (dropped) {
        report_({dropped->number, Outcome::Kind::abandoned, {}});
    }
    return number;
}

void RecoveryWriter::abandon() {
    std::optional<Job> dropped;
    {
        const std::lock_guard lock(mutex_);
        abandoned_through_.store(handed_);
        dropped = std::exchange(pending_, std::nullopt);
    }
    if (dropped) {
        report_({dropped->number, Outcome::Kind::abandoned, {}});
    }
}

bool RecoveryWriter::abandoned(std::uint64_t job) const {
    return job <= abandoned_through_.load();
}

void RecoveryWriter::work() {
    for (;;) {
        std::optional<Job> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return ending_ || pending_; });
            if (ending_) {
                return;
            }
            // Leaving the queue and becoming the job under way happen under one lock, so write()
            // never misses a job between the two.
            job = std::exchange(pending_, std::nullopt);
            under_way_ = job->number;
            under_way_path_ = job->path;
        }
        const Outcome outcome = run(*job);
        {
            const std::lock_guard lock(mutex_);
            under_way_ = 0;
            under_way_path_.clear();
        }
        report_(outcome);
    }
}

RecoveryWriter::Outcome RecoveryWriter::run(const Job& job) {
    if (before_write_) {
        before_write_();
    }
    const auto given_up = [&] { return abandoned_through_.load() >= job.number; };
    // Taken just before the new file is named and let go once it has its name (or never got
    // it), so abandon() waits for no more than a rename.
    std::unique_lock naming(mutex_, std::defer_lock);
    try {
        if (given_up()) {
            throw GivenUp{};
        }
        const bool written = job.copy.write(
            job.path, {.piece =
                           [&] {
                               if (given_up()) {
                                   throw GivenUp{};
                               }
                           },
                       .before_naming =
                           [&] {
                               // The mark may have risen since the last piece, so it is read again
                               // under the lock. From here it cannot move until run() returns, and
                               // abandon() waits for that.
                               naming.lock();
                               if (given_up()) {
                                   throw GivenUp{};
                               }
                           }});
        return {job.number, written ? Outcome::Kind::written : Outcome::Kind::already_held, {}};
    } catch (const GivenUp&) {
        return {job.number, Outcome::Kind::abandoned, {}};
    } catch (const std::exception& error) {
        return {job.number, Outcome::Kind::failed, error.what()};
    }
}

}  // namespace lumora
