#include "core/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <new>

namespace lumora {

namespace {

thread_local bool is_worker = false;

}  // namespace

WorkerPool::WorkerPool(unsigned threads) {
    threads_.reserve(threads);
    for (unsigned i = 0; i < threads; ++i) {
        threads_.emplace_back([this] {
            is_worker = true;
            work();
        });
    }
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) {
        thread.join();
    }
}

WorkerPool& WorkerPool::shared() {
    static WorkerPool pool(std::clamp(std::thread::hardware_concurrency(), 2U, 5U) - 1);
    return pool;
}

bool WorkerPool::on_worker() { return is_worker; }

void WorkerPool::enqueue(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void WorkerPool::work() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) {
                return;
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // A packaged task keeps what its job throws for the one who waits.
        job();
    }
}

bool WorkerPool::any(std::size_t count, const std::function<bool(std::size_t)>& test) {
    if (count < FEWEST_SHARED || threads_.empty() || on_worker()) {
        for (std::size_t i = 0; i < count; ++i) {
            if (test(i)) {
                return true;
            }
        }
        return false;
    }
    std::atomic<std::size_t> next{0};
    std::atomic<bool> found{false};
    std::mutex failure_mutex;
    std::exception_ptr failure;
    const auto take_turns = [&] {
        for (std::size_t i = next++; i < count && !found; i = next++) {
            try {
                if (test(i)) {
                    found = true;
                }
            } catch (...) {
                std::lock_guard lock(failure_mutex);
                if (!failure) {
                    failure = std::current_exception();
                }
                found = true;
            }
        }
    };
    std::vector<std::future<void>> helpers;
    std::size_t wanted = std::min<std::size_t>(threads_.size(), count / FEWEST_SHARED);
    // Room for every future before the first job goes: a helper whose future could not be
    // kept would run on after this frame is gone.
    try {
        helpers.reserve(wanted);
    } catch (const std::bad_alloc&) {
        wanted = 0;
    }
    for (std::size_t h = 0; h < wanted; ++h) {
        try {
            helpers.push_back(submit(take_turns));
        } catch (...) {
            break;  // fewer helpers; the caller takes the rest
        }
    }
    take_turns();
    // The helpers read the caller's state: every one must be done before it goes.
    for (std::future<void>& helper : helpers) {
        helper.wait();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    return found;
}

}  // namespace lumora
