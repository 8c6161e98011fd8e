#pragma once
// Work that may die — a third-party reader given hostile input — run in a process of its own,
// so that its crash, abort, runaway memory or endless loop ends only that process: a child
// forked for one piece of work, or long-lived helper programs of ours that serve one request
// after another and are replaced when they die.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::contained {

struct Limits {
    // Address space the child may add to what it holds when its work starts; 0 leaves it
    // unlimited.
    std::size_t extra_address_bytes = 0;
    // Processor seconds the work may take before its process is ended (0: no limit). A child's
    // wall clock is bounded by the same; a helper's by watchdog_seconds.
    int seconds = 0;
    // A helper that has not taken a request and answered it by then is ended (0: never), so
    // that one that waits or stops instead of working is caught too.
    int watchdog_seconds = 0;
};

// A file descriptor owned by whoever holds it, closed with it.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = other.release();
        }
        return *this;
    }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset();

private:
    int fd_ = -1;
};

// A helper's answer: its bytes, and the one descriptor it may pass beside them: memory it
// shares with the editor from then on, which holds what is too large to send through the
// socket (it must be sealed against shrinking and growing, or the answer is refused).
struct Reply {
    std::string bytes;
    Descriptor descriptor;
};

// Reads an answer while the helper that gave it is still held: `shared` is the memory the
// helper shares with the editor (empty when it shares none), which it writes again for its
// next answer, so whatever is wanted of it is copied out here. Returns whether the answer was
// what was asked.
using AnswerReader =
    std::function<bool(std::string_view answer, std::span<const unsigned char> shared)>;

// What work returned, as bytes the child sent back; no value when the child died, was ended
// at a limit or could not be started. An exception in the child is its death too, unless the
// caller catches it inside work and returns it as bytes.
std::optional<std::string> run(const std::function<std::string()>& work, const Limits& limits);

// The helper program's side, called once it is ready to work. The process the editor starts
// only starts others: for each socket the editor sends it, a copy of itself (a fork, which
// costs a millisecond where the program's own start costs a large part of a second) answers
// each request read from that socket with what work returns, until the socket closes. The
// copies' limits are their own: before each request the processor limit is set afresh, so it
// bounds that request alone; the address space is bounded once, from what a copy holds when it
// starts serving. An exception in work is a refusal of that request, and the copy serves on.
// The buffer a request is read into is kept for the next. Ready, when given, runs in each copy
// before it reads its first request: what makes a fresh copy's first request cost more than
// its next (first use of memory, of code, of tables) done while the copy waits as a spare,
// and given up once a request waits (request_waiting). Returns the exit status once the
// editor is done.
int serve(int fd, const std::function<Reply(std::string_view)>& work, const Limits& limits,
          const std::function<void()>& ready);
int serve(int fd, const std::function<std::string(std::string_view)>& work, const Limits& limits);
// Whether a request waits for the copy serving requests, unread.
bool request_waiting();
// How many memories a helper may share with the editor for its answers: one for the answer
// being read, and one for each request sent ahead of it.
inline constexpr int ANSWER_MEMORIES = 3;
// Which of its memories shared with the editor the copy serving requests writes the answer to
// the request it serves now into: the editor may still be reading another, its answer to a
// request before.
int answer_memory();
// Ends a copy serving requests at once with the status, its socket closed first: the editor
// learns of the end without waiting for the system to take the process down.
[[noreturn]] void end_helper(int status);

// The editor's side of a helper program: processes of one small program, each serving one
// request at a time, so that requests from several threads are served side by side. Each
// exchange is bounded by the watchdog in every direction (sending, waiting, receiving): a
// helper that stops, hangs or dies is ended and costs only the request it held. A helper found
// dead while idle is replaced before it is asked, and a request that a helper died before
// taking goes to another. Spares beyond those serving are kept started, by a thread of the
// pool's own, so that neither a request after a death nor the one that saw it waits for a
// start. When the editor ends, every helper reads the end of its
// socket and ends too. Needs Linux 5.3 or later (process descriptors).
class HelperPool {
public:
    // At most `serving` requests at once (more wait their turn), and `spares` more helpers kept
    // started. Nothing is started before start() or the first request.
    HelperPool(std::string program, Limits limits, std::size_t serving, std::size_t spares);
    ~HelperPool();
    HelperPool(const HelperPool&) = delete;
    HelperPool& operator=(const HelperPool&) = delete;

    // Starts the program and the spares without waiting for them, so that they are ready by
    // the first request; false when it cannot be started (it is missing or may not be run).
    bool start();

    // Whether the helper answered the request (its pieces sent as one) and read took the
    // answer; false when it refused it, died while serving it, overran a limit or the
    // watchdog (it is then ended), answered more than most_reply_bytes, or could not be
    // started. The watchdog, when given, bounds this request instead of the limits' (tests).
    // Meanwhile, when given, runs once the request is with a helper, before its answer is
    // waited for: the caller's own work beside the helper's. It must not wait for this pool;
    // the watchdog goes on counting while it runs. An exception there, in read, or for want of
    // memory reaches the caller: the helper is then ended, and its place freed.
    bool call(std::initializer_list<std::string_view> request, std::size_t most_reply_bytes,
              const AnswerReader& read,
              std::optional<std::chrono::milliseconds> watchdog = std::nullopt,
              const std::function<void()>& meanwhile = {});

    // From within the meanwhile of this thread's call: the thread's next request sent to the
    // helper serving this call, which takes it as soon as it has answered, instead of waiting
    // for the editor to read that answer and ask. The thread's next calls of this pool must be
    // the requests sent ahead, in their order: each then only waits for its answer (or is sent
    // afresh when the helper died of a request before). False when it was not sent (no call of
    // this pool is under way on this thread, MOST_AHEAD_REQUESTS wait already, it is larger
    // than most_ahead_bytes(), or the helper is gone); the next call then sends it as usual.
    // It throws nothing.
    bool send_ahead(std::initializer_list<std::string_view> request);
    // The most bytes a request sent ahead may have: it waits in the socket beside the one being
    // served, and must not wait for room there.
    static std::size_t most_ahead_bytes();
    // Enough that a helper finds its next request waiting after a picture that decodes faster
    // than its worker reads the answer before.
    static constexpr std::size_t MOST_AHEAD_REQUESTS = ANSWER_MEMORIES - 1;
    // How many of this thread's requests sent ahead wait with a helper: within a call's
    // meanwhile, those after the call's own; between calls, those with the helper it holds.
    // Requests sent ahead to a helper that has since ended are not among them.
    std::size_t requests_ahead() const;
    // For a thread whose next call will not be the request it sent ahead (it failed before
    // asking): the helper holding that request is ended, and its place freed.
    void drop_ahead();

    // Whether the last attempt to start the program failed.
    bool unstartable() const;
    // The process ids of the running helpers; the one that answered the last request, 0 when
    // it has been ended since (tests).
    std::vector<int> pids() const;
    int last_pid() const;
    // How many requests are being served now, and how many callers that send nothing ahead
    // wait for a place (tests).
    std::size_t serving_now() const;
    std::size_t waiting_now() const;

private:
    struct Shared;
    struct Process {
        int pid = 0;
        Descriptor socket;
        Descriptor handle;  // the process's own descriptor: signalled without a race on its id
        // The memories it shares with the editor, mapped here: a request sent ahead is
        // answered in one that neither the answers before it nor after it use.
        std::shared_ptr<Shared> shared[ANSWER_MEMORIES];
    };
    static constexpr std::size_t MOST_AHEAD_BYTES = std::size_t{512} << 10;
    struct Ahead;
    static Ahead& ahead_here();
    static std::string request_head(std::uint64_t size, int memory);
    enum class Outcome { answered, refused, dead_before_request, failed };

    // A caller that sends nothing ahead is counted while it waits for a place: the chains of
    // requests sent ahead give their places up to it. Those that chain are not, or they would
    // break each other's chains for nothing.
    std::optional<Process> acquire(bool counted_waiting);
    void release(std::optional<Process> process, bool keep);
    std::optional<Process> start_process(std::chrono::steady_clock::time_point deadline);
    void start_spares();
    void keep_spares();
    bool spares_wanted_locked();
    void check_idle_locked();
    bool spawn_starter_locked();
    void end_starter_locked();
    void adopt_after_fork_locked();
    static void end(Process& process);
    static void lock_for_fork();
    static void unlock_after_fork();

    const std::string program_;
    const Limits limits_;
    const std::size_t serving_;
    const std::size_t spares_;
    mutable std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<Process> idle_;   // started, not serving; the last released last
    std::vector<int> busy_pids_;  // serving a request now
    std::size_t waiting_for_start_ = 0;
    // Callers that send nothing ahead waiting for a place: read without the lock by a chain of
    // requests sent ahead, which then keeps its place no longer.
    std::atomic<std::size_t> waiting_for_place_ = 0;
    std::size_t kept_ = 0;  // how many are kept started: the spares, all once one has served
    bool keeping_ = false;  // a thread is starting spares
    int last_pid_ = 0;
    bool unstartable_ = false;
    // The process that starts helpers, and the lock that lets one request at a time reach it.
    std::mutex starter_mutex_;
    int starter_pid_ = 0;
    Descriptor starter_socket_;
    // The process that started the helpers: a forked copy of the editor has sockets that are
    // not its own to use.
    int owner_ = 0;
};

// One helper process for all requests of its kind, started when the first request comes and
// replaced after it died; requests from any thread are served one at a time.
class Helper {
public:
    Helper(std::string program, Limits limits);
    Helper(const Helper&) = delete;
    Helper& operator=(const Helper&) = delete;

    // The helper's answer; no value when it refused the request, died while serving it, overran
    // a limit (it is then ended), answered more than most_reply_bytes, or could not be started.
    std::optional<std::string> call(std::string_view request, std::size_t most_reply_bytes);

    // The running helper's process id, 0 when none runs (tests).
    int pid() const;

private:
    HelperPool pool_;
};

}  // namespace lumora::contained
