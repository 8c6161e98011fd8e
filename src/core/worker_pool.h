#pragma once
// A few threads kept for work the GUI thread waits for but need not do alone: a lesson compared
// with its clean state board by board, its snapshot taken; and, on workers of their own, the
// pictures of a board decoded while its text is drawn. Each job runs on one worker and hands
// back its result, or what it threw, through its future. Work handed to a pool must leave alone
// whatever another job or the caller touches.
#include <condition_variable>
#include <cstddef>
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

    // The program's pool: a worker for each core but the GUI thread's, from one to four. Each
    // process has its own: a forked child starts its workers when it first needs them.
    static WorkerPool& shared();
    // The pool of picture work (decoding, scaling), as many workers as the shared one: a
    // picture takes seconds, and the lesson's own jobs, which the window waits for, never
    // queue behind one.
    static WorkerPool& pictures();
    // Whether the calling thread is a worker of some pool.
    static bool on_worker();
    // Returns once the shared pool and the picture pool have no job queued or running (at once
    // for one never made). A fork made next by the thread that hands out the jobs copies no
    // worker's lock or half-done work. Jobs that wait for the caller must not be under way.
    static void finish_shared_jobs();

    template <class Job>
    std::future<std::invoke_result_t<Job>> submit(Job job) {
        auto task =
            std::make_shared<std::packaged_task<std::invoke_result_t<Job>()>>(std::move(job));
        auto future = task->get_future();
        enqueue([task] { (*task)(); });
        return future;
    }

    // Whether test(i) holds for some i below count, the indices shared out between the workers
    // and the calling thread; once one holds, no further index is tried. The first error thrown
    // comes back to the caller, once every test under way has ended. On a worker, or for few
    // indices, the caller tries them all itself, in order. The caller never waits for a worker
    // that had not started on its share when the caller ran out of indices: work queued ahead
    // of the helpers does not hold it.
    bool any(std::size_t count, const std::function<bool(std::size_t)>& test);

    // Runs job(i) for every i below count, shared out as any() shares its tests; an error
    // stops the rest and comes back as there.
    void each(std::size_t count, const std::function<void(std::size_t)>& job) {
        any(count, [&job](std::size_t i) {
            job(i);
            return false;
        });
    }

private:
    // Below this many indices a job costs more to hand over than to run.
    static constexpr std::size_t FEWEST_SHARED = 8;

    // The program's pool kept there, made on first need.
    static WorkerPool& program_pool(std::unique_ptr<WorkerPool>& pool);
    void enqueue(std::function<void()> job);
    void work();

    // A fork copies only the thread that forks: the child leaves the parent's pool, whose
    // workers it does not have, and makes one of its own.
    static void after_fork_in_child();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> jobs_;
    std::size_t running_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace lumora
