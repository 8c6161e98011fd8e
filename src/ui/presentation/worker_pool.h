#pragma once
// A few threads kept for work a paint waits for but need not do on the GUI thread, such as
// decoding several pictures while the text of the board is drawn. Each job runs on one worker
// and hands back its result, or what it threw, through its future.
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace lumora {

class WorkerPool {
public:
    explicit WorkerPool(unsigned threads);
    // Lets the queued jobs finish, then joins the workers.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // The pool of the pictures: a worker for each core but the GUI thread's, from one to four.
    static WorkerPool& pictures();

    template <class Job>
    std::future<std::invoke_result_t<Job>> submit(Job job) {
        auto task = std::make_shared<std::packaged_task<std::invoke_result_t<Job>()>>(std::move(job));
        auto future = task->get_future();
        enqueue([task] { (*task)(); });
        return future;
    }

private:
    void enqueue(std::function<void()> job);
    void work();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace lumora
