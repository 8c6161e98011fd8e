#include "core/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <new>

#include <pthread.h>

namespace lumora {

namespace {

thread_local bool is_worker = false;

std::mutex& shared_mutex() {
    static std::mutex mutex;
    return mutex;
}

// The shared pool, made on first need.
std::unique_ptr<WorkerPool>& shared_pool() {
    static std::unique_ptr<WorkerPool> pool;
    return pool;
}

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
    std::lock_guard lock(shared_mutex());
    std::unique_ptr<WorkerPool>& pool = shared_pool();
    if (!pool) {
        static const bool forks_handled =
            ::pthread_atfork(nullptr, nullptr, after_fork_in_child) == 0;
        static_cast<void>(forks_handled);
        pool = std::make_unique<WorkerPool>(
            std::clamp(std::thread::hardware_concurrency(), 2U, 5U) - 1);
    }
    return *pool;
}

void WorkerPool::after_fork_in_child() {
    // Another thread of the parent may have held it; this thread is the child's only one.
    new (&shared_mutex()) std::mutex();
    // Its destructor would wait for workers the child does not have.
    static_cast<void>(shared_pool().release());
}

void WorkerPool::finish_shared_jobs() {
    WorkerPool* pool = nullptr;
    {
        std::lock_guard lock(shared_mutex());
        pool = shared_pool().get();
    }
    if (!pool) {
        return;
    }
    std::unique_lock lock(pool->mutex_);
    pool->idle_.wait(lock, [pool] { return pool->jobs_.empty() && pool->running_ == 0; });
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
            ++running_;
        }
        // A packaged task keeps what its job throws for the one who waits.
        job();
        job = nullptr;  // what it holds goes while it counts as running
        std::lock_guard lock(mutex_);
        if (--running_ == 0 && jobs_.empty()) {
            idle_.notify_all();
        }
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
