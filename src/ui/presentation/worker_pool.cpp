/*
 * Runs queued jobs on a fixed set of threads. enqueue adds a job under the mutex and wakes one
 * worker; work takes the oldest and runs it with the lock released, so jobs can overlap.
 */
#include "ui/presentation/worker_pool.h"

#include <algorithm>

namespace lumora {

WorkerPool::WorkerPool(unsigned threads) {
    threads_.reserve(threads);
    for (unsigned i = 0; i < threads; ++i) {
        threads_.emplace_back([this] { work(); });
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

WorkerPool& WorkerPool::pictures() {
    // Eight cores give 5 - 1 = 4 workers; an unknown count, reported as 0, gives 2 - 1 = 1.
    static WorkerPool pool(std::clamp(std::thread::hardware_concurrency(), 2U, 5U) - 1);
    return pool;
}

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
            // Woken with an empty queue means stopping; jobs still queued run first.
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

}  // namespace lumora
