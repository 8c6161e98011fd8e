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

// The shared pool and the picture pool, each made on first need.
std::unique_ptr<WorkerPool>& shared_pool() {
    static std::unique_ptr<WorkerPool> pool;
    return pool;
}

std::unique_ptr<WorkerPool>& picture_pool() {
    static std::unique_ptr<WorkerPool> pool;
    return pool;
}

unsigned program_workers() { return std::clamp(std::thread::hardware_concurrency(), 2U, 5U) - 1; }

WorkerPool* made_pool(std::unique_ptr<WorkerPool>& pool) {
    std::lock_guard lock(shared_mutex());
    return pool.get();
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

WorkerPool& WorkerPool::program_pool(std::unique_ptr<WorkerPool>& pool) {
    std::lock_guard lock(shared_mutex());
    if (!pool) {
        static const bool forks_handled =
            ::pthread_atfork(nullptr, nullptr, after_fork_in_child) == 0;
        static_cast<void>(forks_handled);
        pool = std::make_unique<WorkerPool>(program_workers());
    }
    return *pool;
}

WorkerPool& WorkerPool::shared() { return program_pool(shared_pool()); }

WorkerPool& WorkerPool::pictures() { return program_pool(picture_pool()); }

void WorkerPool::after_fork_in_child() {
    // Another thread of the parent may have held it; this thread is the child's only one.
    new (&shared_mutex()) std::mutex();
    // Their destructors would wait for workers the child does not have.
    static_cast<void>(shared_pool().release());
    static_cast<void>(picture_pool().release());
}

void WorkerPool::finish_shared_jobs() {
    for (WorkerPool* pool : {made_pool(shared_pool()), made_pool(picture_pool())}) {
        if (!pool) {
            continue;
        }
        std::unique_lock lock(pool->mutex_);
        pool->idle_.wait(lock, [pool] { return pool->jobs_.empty() && pool->running_ == 0; });
    }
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
    // Outlives the call: a helper that starts once the caller is done finds it closed and
    // leaves, touching nothing of the caller's.
    struct Turns {
        std::atomic<std::size_t> next{0};
        std::atomic<bool> found{false};
        std::mutex mutex;
        std::condition_variable ended;
        std::exception_ptr failure;
        std::size_t working = 0;
        bool closed = false;
    };
    const auto turns = std::make_shared<Turns>();
    const auto take_turns = [count](Turns& t, const std::function<bool(std::size_t)>& tried) {
        for (std::size_t i = t.next++; i < count && !t.found; i = t.next++) {
            try {
                if (tried(i)) {
                    t.found = true;
                }
            } catch (...) {
                std::lock_guard lock(t.mutex);
                if (!t.failure) {
                    t.failure = std::current_exception();
                }
                t.found = true;
            }
        }
    };
    const std::size_t wanted = std::min<std::size_t>(threads_.size(), count / FEWEST_SHARED);
    for (std::size_t h = 0; h < wanted; ++h) {
        try {
            static_cast<void>(submit([turns, take_turns, tried = &test] {
                {
                    std::lock_guard lock(turns->mutex);
                    if (turns->closed) {
                        return;
                    }
                    ++turns->working;
                }
                take_turns(*turns, *tried);
                std::lock_guard lock(turns->mutex);
                if (--turns->working == 0) {
                    turns->ended.notify_all();
                }
            }));
        } catch (...) {
            break;  // fewer helpers; the caller takes the rest
        }
    }
    take_turns(*turns, test);
    // Every helper that started reads the caller's test: each must be done before it goes.
    std::unique_lock lock(turns->mutex);
    turns->closed = true;
    turns->ended.wait(lock, [&] { return turns->working == 0; });
    if (turns->failure) {
        std::rethrow_exception(turns->failure);
    }
    return turns->found;
}

}  // namespace lumora
