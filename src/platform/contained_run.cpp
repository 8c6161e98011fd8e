#include "platform/contained_run.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#endif

extern char** environ;

namespace lumora::contained {

#ifndef _WIN32

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool ADDRESS_SANITIZER = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool ADDRESS_SANITIZER = true;
#else
constexpr bool ADDRESS_SANITIZER = false;
#endif
#else
constexpr bool ADDRESS_SANITIZER = false;
#endif

#ifdef LUMORA_FUZZING
constexpr int FUZZ_FINDING_EXIT = 86;
#endif

// The process's address space now, in bytes. Read without the standard streams: a helper
// copy reads it as it starts, and their buffers and locks would be its first faults.
std::size_t address_space_in_use() {
    const int statm = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (statm < 0) return 0;
    char text[64];
    ssize_t got = -1;
    do {
        got = ::read(statm, text, sizeof text - 1);
    } while (got < 0 && errno == EINTR);
    ::close(statm);
    if (got <= 0) return 0;
    text[got] = '\0';
    char* end = nullptr;
    const unsigned long long pages = std::strtoull(text, &end, 10);
    if (end == text) return 0;
    return static_cast<std::size_t>(pages) * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

bool write_all(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The address space bounded at what the process holds now and extra bytes more.
void limit_address_space(std::size_t extra) {
    if (extra == 0 || ADDRESS_SANITIZER) return;  // the sanitizer's shadow exceeds any limit
    rlimit as{};
    ::getrlimit(RLIMIT_AS, &as);
    const rlim_t wanted = address_space_in_use() + extra;
    if (as.rlim_max == RLIM_INFINITY || wanted < as.rlim_max) {
        as.rlim_cur = as.rlim_cur == RLIM_INFINITY ? wanted : std::min<rlim_t>(as.rlim_cur, wanted);
        ::setrlimit(RLIMIT_AS, &as);
    }
}

// The processor time the process has used, whole seconds rounded up.
rlim_t processor_seconds_used() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto sum = [](const timeval& t) { return std::uint64_t(t.tv_sec) * 1000000 + t.tv_usec; };
    return static_cast<rlim_t>((sum(usage.ru_utime) + sum(usage.ru_stime) + 999999) / 1000000);
}

// SIGXCPU ends the process once it has used `seconds` more processor time than now.
void limit_processor_time(int seconds) {
    if (seconds <= 0) return;
    rlimit cpu{};
    ::getrlimit(RLIMIT_CPU, &cpu);
    const rlim_t wanted = processor_seconds_used() + static_cast<rlim_t>(seconds);
    if (cpu.rlim_max == RLIM_INFINITY || wanted < cpu.rlim_max) {
        cpu.rlim_cur = wanted;
        ::setrlimit(RLIMIT_CPU, &cpu);
    }
}

[[noreturn]] void child(int out, const std::function<std::string()>& work, const Limits& limits) {
    // A fault here is the child's death, reported by its parent: not the program's crash report.
    for (const int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS}) {
        ::signal(sig, SIG_DFL);
    }
    ::signal(SIGPIPE, SIG_DFL);
    std::set_terminate([] { ::_exit(3); });
    limit_address_space(limits.extra_address_bytes);
    limit_processor_time(limits.seconds);
    int status = 1;
    try {
        status = write_all(out, work()) ? 0 : 1;
    } catch (...) {
        status = 2;
    }
    ::close(out);
    // No exit handlers: they belong to the parent (its toolkit, its files).
    ::_exit(status);
}

// ---- The helpers' sockets: a request is its length (8 bytes, little-endian), the memory its
// answer is to be written into (1 byte, below ANSWER_MEMORIES) and its bytes; an
// answer is one byte (1 answered, 0 refused), its length and its bytes, with at most one
// descriptor passed beside its first byte. The starter is asked with one byte and the socket a
// new helper is to serve, and answers with the helper's id (4 bytes) and its process
// descriptor. ----

constexpr char START_HELPER = 'S';

std::string length_bytes(std::uint64_t n) {
    std::string out(8, '\0');
    for (int i = 0; i < 8; ++i) out[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
    return out;
}

std::uint64_t length_of(const char* p) {
    std::uint64_t n = 0;
    for (int i = 8; i-- > 0;) n = n << 8 | static_cast<unsigned char>(p[i]);
    return n;
}

using Clock = std::chrono::steady_clock;

// When an exchange must be over; none for the helper's side, which waits on the editor.
struct Deadline {
    std::optional<Clock::time_point> at;

    // The poll's wait: -1 for none, 0 once it has passed.
    int wait_ms() const {
        if (!at) return -1;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*at - Clock::now());
        return static_cast<int>(std::max<long long>(0, std::min<long long>(left.count(), 1 << 30)));
    }
};

enum class Io { done, gone, overdue, broken };

// Waits until the socket can take or give bytes; overdue when the deadline passes first.
Io wait_for(int fd, short events, const Deadline& deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int wait = deadline.wait_ms();
        const int ready = ::poll(&p, 1, wait);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return Io::broken;
        if (ready == 0) return Io::overdue;
        return Io::done;
    }
}

// Sends the pieces as one, and the descriptor (when not -1) beside the first byte: never
// blocking past the deadline, and without SIGPIPE (a helper gone is an error here, not the end
// of the editor).
Io send_pieces(int fd, std::vector<std::string_view> pieces, int passed, const Deadline& deadline,
                std::size_t* sent_bytes = nullptr) {
    std::size_t first = 0;
    while (first < pieces.size()) {
        if (pieces[first].empty()) {
            ++first;
            continue;
        }
        iovec vectors[8];
        std::size_t count = 0;
        for (std::size_t i = first; i < pieces.size() && count < 8; ++i) {
            vectors[count++] = {const_cast<char*>(pieces[i].data()), pieces[i].size()};
        }
        msghdr message{};
        message.msg_iov = vectors;
        message.msg_iovlen = count;
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
        if (passed >= 0) {
            message.msg_control = control;
            message.msg_controllen = sizeof control;
            cmsghdr* c = CMSG_FIRSTHDR(&message);
            c->cmsg_level = SOL_SOCKET;
            c->cmsg_type = SCM_RIGHTS;
            c->cmsg_len = CMSG_LEN(sizeof(int));
            std::memcpy(CMSG_DATA(c), &passed, sizeof(int));
        }
        const ssize_t sent = ::sendmsg(fd, &message, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                const Io waited = wait_for(fd, POLLOUT, deadline);
                if (waited != Io::done) return waited;
                continue;
            }
            return errno == EPIPE || errno == ECONNRESET ? Io::gone : Io::broken;
        }
        passed = -1;
        if (sent_bytes) *sent_bytes += static_cast<std::size_t>(sent);
        for (std::size_t left = static_cast<std::size_t>(sent); left > 0;) {
            const std::size_t step = std::min(left, pieces[first].size());
            pieces[first].remove_prefix(step);
            left -= step;
            if (pieces[first].empty()) ++first;
        }
    }
    return Io::done;
}

Io send_pieces(int fd, std::vector<std::string_view> pieces, const Deadline& deadline) {
    return send_pieces(fd, std::move(pieces), -1, deadline);
}

// Reads exactly n bytes into out, never waiting past the deadline. A descriptor passed beside
// them goes to passed; more than one, or one where passed is null, is a broken exchange.
Io receive_exactly(int fd, char* out, std::size_t n, Descriptor* passed, const Deadline& deadline) {
    std::size_t done = 0;
    while (done < n) {
        iovec vector{out + done, n - done};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
        msghdr message{};
        message.msg_iov = &vector;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t got = ::recvmsg(fd, &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
        if (got < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                const Io waited = wait_for(fd, POLLIN, deadline);
                if (waited != Io::done) return waited;
                continue;
            }
            return errno == ECONNRESET ? Io::gone : Io::broken;
        }
        bool unwanted = (message.msg_flags & MSG_CTRUNC) != 0;
        for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
            if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
            const std::size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            for (std::size_t i = 0; i < count; ++i) {
                int fd_passed = -1;
                std::memcpy(&fd_passed, CMSG_DATA(c) + i * sizeof(int), sizeof(int));
                Descriptor d(fd_passed);
                if (passed && !*passed) {
                    *passed = std::move(d);
                } else {
                    unwanted = true;  // closed here
                }
            }
        }
        if (unwanted) return Io::broken;
        if (got == 0) return Io::gone;
        done += static_cast<std::size_t>(got);
    }
    return Io::done;
}

// Requests past this are no request of ours.
constexpr std::uint64_t MOST_REQUEST_BYTES = std::uint64_t{1} << 31;

const Deadline NO_DEADLINE{};

// What a helper's socket is asked to hold of a request before the editor waits for the helper
// to read (the system grants twice as much): an ordinary picture's bytes, not a photograph's.
constexpr int MOST_QUEUED_REQUEST_BYTES = 1 << 20;

// The socket this copy of a helper serves, closed by end_helper.
int serving_socket = -1;
// The memory shared with the editor that the request being served is answered in.
int answering_memory = 0;

// A copy of the helper program serving the requests of one socket until it closes; ready runs
// once before the first request, within the copy's limits.
int serve_requests(int fd, const std::function<Reply(std::string_view)>& work,
                   const Limits& limits, const std::function<void()>& ready) {
    serving_socket = fd;
    limit_address_space(limits.extra_address_bytes);
    if (ready) {
        limit_processor_time(limits.seconds);
        try {
            ready();
        } catch (...) {
            // Only its first request costs more.
        }
    }
    // Kept from one request to the next, and never cleared: it is written before it is read.
    std::unique_ptr<char[]> buffer;
    std::size_t capacity = 0;
    for (;;) {
        char head[9];
        const Io got = receive_exactly(fd, head, sizeof head, nullptr, NO_DEADLINE);
        if (got == Io::gone) return 0;  // the editor is done
        if (got != Io::done) return 1;
        const std::uint64_t size = length_of(head);
        if (size > MOST_REQUEST_BYTES || head[8] < 0 || head[8] >= ANSWER_MEMORIES) return 1;
        answering_memory = head[8];
        if (size > capacity) {
            buffer.reset();
            buffer.reset(new (std::nothrow) char[size]);
            if (!buffer) return 1;
            capacity = size;
        }
        if (receive_exactly(fd, buffer.get(), size, nullptr, NO_DEADLINE) != Io::done) return 1;
        limit_processor_time(limits.seconds);
        Reply reply;
        char status = 1;
        try {
            reply = work(std::string_view(buffer.get(), size));
        } catch (...) {
            reply = Reply{};
            status = 0;
        }
        const std::string head_out = std::string(1, status) + length_bytes(reply.bytes.size());
        if (send_pieces(fd, {head_out, reply.bytes}, reply.descriptor.get(), NO_DEADLINE) !=
            Io::done) {
            return 1;
        }
    }
}

// A process's own descriptor, through which it is signalled without a race on its id (which the
// system may give another process once it has been reaped).
int process_descriptor(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

void kill_process(int handle) { ::syscall(SYS_pidfd_send_signal, handle, SIGKILL, nullptr, 0); }

// The children the starter made and that have ended.
void reap_ended_children() {
    while (::waitpid(-1, nullptr, WNOHANG) > 0) {
    }
}

}  // namespace

bool request_waiting() {
    if (serving_socket < 0) return false;
    pollfd poll_fd{serving_socket, POLLIN, 0};
    int got = -1;
    do {
        got = ::poll(&poll_fd, 1, 0);
    } while (got < 0 && errno == EINTR);
    return got > 0;
}

int answer_memory() { return answering_memory; }

void end_helper(int status) {
    // The editor reads the socket's end now, not once the system has taken the whole process
    // down, which costs milliseconds of a process of many libraries.
    if (serving_socket >= 0) ::close(serving_socket);
    ::_exit(status);
}

void Descriptor::reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

std::optional<std::string> run(const std::function<std::string()>& work, const Limits& limits) {
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return std::nullopt;
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(pipe_fds[0]);
        ::close(pipe_fds[1]);
        return std::nullopt;
    }
    if (pid == 0) {
        ::close(pipe_fds[0]);
        child(pipe_fds[1], work, limits);
    }
    ::close(pipe_fds[1]);
    const int in = pipe_fds[0];
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::seconds(limits.seconds > 0 ? limits.seconds : 0);
    std::string out;
    bool ended_in_time = true;
    char buffer[1 << 16];
    for (;;) {
        int wait_ms = -1;
        if (limits.seconds > 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
            if (left.count() <= 0) {
                ended_in_time = false;
                break;
            }
            wait_ms = static_cast<int>(left.count());
        }
        pollfd p{in, POLLIN, 0};
        const int ready = ::poll(&p, 1, wait_ms);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            ended_in_time = false;
            break;
        }
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(in);
    if (!ended_in_time) {
        ::kill(pid, SIGKILL);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return std::nullopt;
    }
#ifdef LUMORA_FUZZING
    // The fuzzer's sanitizers end the child with this code on a finding in our own code: the
    // finding is the fuzzer's, not a workbook that could not be read.
    if (WIFEXITED(status) && WEXITSTATUS(status) == FUZZ_FINDING_EXIT) {
        std::abort();
    }
#endif
    if (!ended_in_time || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return out;
}

int serve(int fd, const std::function<Reply(std::string_view)>& work, const Limits& limits,
          const std::function<void()>& ready) {
    ::signal(SIGPIPE, SIG_IGN);
    for (;;) {
        char command = 0;
        Descriptor socket;
        const Io got = receive_exactly(fd, &command, 1, &socket, NO_DEADLINE);
        reap_ended_children();
        if (got == Io::gone) return 0;  // the editor is done
        if (got != Io::done || command != START_HELPER || !socket) return 1;
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fd);
            // No exit handlers: they belong to the starter.
            ::_exit(serve_requests(socket.get(), work, limits, ready));
        }
        socket.reset();
        // The child cannot be reaped before this, so its id is still its own.
        Descriptor handle(pid > 0 ? process_descriptor(pid) : -1);
        if (pid > 0 && !handle) ::kill(pid, SIGKILL);
        const std::int32_t id = handle ? pid : 0;
        std::string answer(sizeof id, '\0');
        std::memcpy(answer.data(), &id, sizeof id);
        if (send_pieces(fd, {answer}, handle.get(), NO_DEADLINE) != Io::done) return 1;
    }
}

int serve(int fd, const std::function<std::string(std::string_view)>& work, const Limits& limits) {
    return serve(
        fd, [&work](std::string_view request) { return Reply{work(request), Descriptor()}; },
        limits, {});
}

namespace {

// Every pool of the process, so that a fork finds none of their locks held by a thread the
// copy will not have (the one starting spares above all).
std::mutex& pools_mutex() {
    static auto* mutex = new std::mutex;  // forks may come until the very end
    return *mutex;
}

std::vector<HelperPool*>& live_pools() {
    static auto* pools = new std::vector<HelperPool*>;
    return *pools;
}

}  // namespace

void HelperPool::lock_for_fork() {
    pools_mutex().lock();
    for (HelperPool* pool : live_pools()) {
        pool->starter_mutex_.lock();
        pool->mutex_.lock();
    }
}

// In the parent and in the copy alike: the copy's one thread is the one that locked them.
void HelperPool::unlock_after_fork() {
    for (HelperPool* pool : live_pools()) {
        pool->mutex_.unlock();
        pool->starter_mutex_.unlock();
    }
    pools_mutex().unlock();
}

HelperPool::HelperPool(std::string program, Limits limits, std::size_t serving, std::size_t spares)
    : program_(std::move(program)), limits_(limits), serving_(std::max<std::size_t>(1, serving)),
      spares_(spares), owner_(::getpid()) {
    static const bool forks_handled =
        ::pthread_atfork(lock_for_fork, unlock_after_fork, unlock_after_fork) == 0;
    static_cast<void>(forks_handled);
    std::lock_guard lock(pools_mutex());
    live_pools().push_back(this);
}

HelperPool::~HelperPool() {
    {
        std::lock_guard lock(pools_mutex());
        std::erase(live_pools(), this);
    }
    {
        // The thread starting spares uses the pool until it is done; its starts are bounded.
        std::unique_lock lock(mutex_);
        adopt_after_fork_locked();
        freed_.wait(lock, [&] { return !keeping_; });
    }
    std::lock_guard starter(starter_mutex_);
    std::lock_guard lock(mutex_);
    for (Process& p : idle_) end(p);
    idle_.clear();
    end_starter_locked();
}

void HelperPool::end(Process& process) {
    if (process.handle) kill_process(process.handle.get());
    process.socket.reset();
    process.handle.reset();
}

// A forked copy of the editor leaves the helpers to the editor: it closes its copies of their
// sockets and starts its own.
void HelperPool::adopt_after_fork_locked() {
    if (owner_ == ::getpid()) return;
    idle_.clear();
    busy_pids_.clear();
    waiting_for_start_ = 0;
    waiting_for_place_ = 0;  // those waiting are the editor's threads, not the copy's
    kept_ = 0;
    keeping_ = false;  // that thread is the editor's, not the copy's
    last_pid_ = 0;
    starter_socket_.reset();
    starter_pid_ = 0;
    owner_ = ::getpid();
}

bool HelperPool::spawn_starter_locked() {
    // What may throw (no memory) comes before any descriptor is opened.
    std::string name = program_;
    char fd_name[] = "3";
    char* argv[] = {name.data(), fd_name, nullptr};
    // Every symbol of the program's libraries bound once, in the starter: a helper it copies
    // would otherwise bind each one on its first call, searching every library's tables, and
    // a helper that dies young would pay for that again and again.
    char bind_now[] = "LD_BIND_NOW=1";
    std::vector<char*> environment;
    for (char** e = environ; *e; ++e) {
        if (std::strncmp(*e, "LD_BIND_NOW=", 12) != 0) environment.push_back(*e);
    }
    environment.push_back(bind_now);
    environment.push_back(nullptr);
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return false;
    // The program gets its end as descriptor 3 and nothing else of the editor's: no other open
    // file, default signal handling, no signal blocked.
    posix_spawn_file_actions_t files;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, fds[1], 3);
    posix_spawn_file_actions_addclosefrom_np(&files, 4);
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int failed =
        ::posix_spawn(&pid, program_.c_str(), &files, &attributes, argv, environment.data());
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    ::close(fds[1]);
    if (failed != 0) {
        ::close(fds[0]);
        return false;
    }
    starter_pid_ = pid;
    starter_socket_ = Descriptor(fds[0]);
    return true;
}

void HelperPool::end_starter_locked() {
    starter_socket_.reset();
    if (starter_pid_ > 0) {
        ::kill(starter_pid_, SIGKILL);
        int status = 0;
        // Reaped here, by its id; ECHILD when someone else's handler reaped it first.
        while (::waitpid(starter_pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    starter_pid_ = 0;
}

bool HelperPool::start() {
    {
        std::lock_guard lock(mutex_);
        adopt_after_fork_locked();
    }
    bool started = false;
    {
        std::lock_guard starter(starter_mutex_);
        started = starter_pid_ > 0 || spawn_starter_locked();
        std::lock_guard lock(mutex_);
        unstartable_ = !started;
    }
    if (started) {
        // Before any request only the spares: a program that never asks starts no more.
        {
            std::lock_guard lock(mutex_);
            kept_ = std::max(kept_, std::max<std::size_t>(spares_, 1));
        }
        start_spares();
    }
    return started;
}

// A new helper, made by the starter (started afresh when it is gone or does not answer).
std::optional<HelperPool::Process> HelperPool::start_process(Clock::time_point deadline) {
    std::lock_guard starter(starter_mutex_);
    bool started = true;
    std::optional<Process> made;
    for (int attempt = 0; attempt < 2 && !made; ++attempt) {
        if (starter_pid_ == 0 && !spawn_starter_locked()) {
            started = false;
            break;
        }
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) break;
        Descriptor mine(fds[0]);
        Descriptor theirs(fds[1]);
        // Room for a whole request in the socket: with the default, a picture's bytes cross in
        // pieces, each a wake-up of the helper and of the editor, which cost more than copying.
        const int request_room = MOST_QUEUED_REQUEST_BYTES;
        ::setsockopt(mine.get(), SOL_SOCKET, SO_SNDBUF, &request_room, sizeof request_room);
        const std::string command(1, START_HELPER);
        char id_bytes[4];
        Descriptor handle;
        const Deadline bound{deadline};
        if (send_pieces(starter_socket_.get(), {command}, theirs.get(), bound) == Io::done &&
            receive_exactly(starter_socket_.get(), id_bytes, sizeof id_bytes, &handle, bound) ==
                Io::done) {
            std::int32_t id = 0;
            std::memcpy(&id, id_bytes, sizeof id);
            if (id > 0 && handle) {
                made = Process{id, std::move(mine), std::move(handle), nullptr};
                break;
            }
        }
        end_starter_locked();
    }
    std::lock_guard lock(mutex_);
    unstartable_ = !started;
    return made;
}

// Idle helpers that have ended, or say what nobody asked, are let go.
void HelperPool::check_idle_locked() {
    if (idle_.empty()) return;
    std::vector<pollfd> polls;
    for (const Process& p : idle_) polls.push_back({p.socket.get(), POLLIN, 0});
    while (::poll(polls.data(), polls.size(), 0) < 0 && errno == EINTR) {
    }
    std::vector<Process> alive;
    alive.reserve(idle_.size());  // so that no helper is lost halfway through the moves
    for (std::size_t i = 0; i < idle_.size(); ++i) {
        if (polls[i].revents != 0) {
            end(idle_[i]);
        } else {
            alive.push_back(std::move(idle_[i]));
        }
    }
    idle_ = std::move(alive);
}

std::optional<HelperPool::Process> HelperPool::acquire(bool counted_waiting) {
    std::unique_lock lock(mutex_);
    adopt_after_fork_locked();
    // A helper being started as a spare is waited for rather than started a second time: the
    // starts take their turns at the starter anyway.
    // Those already waiting for a place go first: a thread that has just let its place go
    // and asks again would otherwise take it back before a waiter woke, again and again.
    {
        // Uncounted however the wait ends, or those who came after would wait for good.
        struct Waiting {
            HelperPool& pool;
            bool counted = false;
            ~Waiting() {
                if (!counted) return;
                --pool.waiting_for_place_;
                // The others look again, those held back behind this one too: there may be a
                // place for them as well.
                pool.freed_.notify_all();
            }
        } waiting{*this};
        freed_.wait(lock, [&] {
            if (busy_pids_.size() >= serving_ || (!waiting.counted && waiting_for_place_ > 0)) {
                if (counted_waiting && !waiting.counted) {
                    ++waiting_for_place_;
                    waiting.counted = true;
                }
                return false;
            }
            check_idle_locked();
            return !idle_.empty() || waiting_for_start_ == 0;
        });
    }
    if (!idle_.empty()) {
        Process p = std::move(idle_.back());
        idle_.pop_back();
        busy_pids_.push_back(p.pid);
        return p;
    }
    busy_pids_.push_back(0);  // its place, while it is started
    lock.unlock();
    std::optional<Process> made;
    {
        // The place becomes the new helper's, or is freed when none was made: a start that
        // throws (no memory for its command) too.
        struct Place {
            HelperPool& pool;
            const std::optional<Process>& made;
            ~Place() {
                std::lock_guard lock(pool.mutex_);
                const auto place = std::find(pool.busy_pids_.begin(), pool.busy_pids_.end(), 0);
                if (made) {
                    *place = made->pid;
                } else {
                    pool.busy_pids_.erase(place);
                    pool.freed_.notify_all();
                }
            }
        } const place{*this, made};
        const auto bound = Clock::now() + std::chrono::seconds(
            limits_.watchdog_seconds > 0 ? limits_.watchdog_seconds : 60);
        made = start_process(bound);
    }
    return made;
}

void HelperPool::release(std::optional<Process> process, bool keep) {
    if (process && !keep) end(*process);
    {
        std::lock_guard lock(mutex_);
        if (process) {
            const auto place = std::find(busy_pids_.begin(), busy_pids_.end(), process->pid);
            if (place != busy_pids_.end()) busy_pids_.erase(place);
            last_pid_ = keep ? process->pid : 0;
            if (keep) idle_.push_back(std::move(*process));
        }
        kept_ = serving_ + spares_;
    }
    // Waiters wait for different things (a place to serve, a spare): each looks again.
    freed_.notify_all();
    start_spares();
}

bool HelperPool::spares_wanted_locked() {
    if (owner_ != ::getpid() || unstartable_) return false;
    check_idle_locked();
    return busy_pids_.size() + idle_.size() + waiting_for_start_ < kept_;
}

// Spares are started on a thread of their own, so that the worker that saw a helper end goes
// on at once with a spare, not after the start of the next.
void HelperPool::start_spares() {
    std::lock_guard lock(mutex_);
    if (keeping_ || !spares_wanted_locked()) return;
    keeping_ = true;
    try {
        std::thread([this] { keep_spares(); }).detach();
    } catch (...) {
        keeping_ = false;  // no thread now: the next request's end tries again
    }
}

// Helpers started until those serving and those idle are as many as may serve and the spares.
void HelperPool::keep_spares() {
    bool starting = false;  // a start counted in waiting_for_start_
    try {
        for (;;) {
            {
                std::lock_guard lock(mutex_);
                if (!spares_wanted_locked()) {
                    keeping_ = false;
                    freed_.notify_all();
                    return;
                }
                ++waiting_for_start_;
                starting = true;
            }
            const auto bound = Clock::now() + std::chrono::seconds(
                limits_.watchdog_seconds > 0 ? limits_.watchdog_seconds : 60);
            std::optional<Process> made = start_process(bound);
            std::lock_guard lock(mutex_);
            --waiting_for_start_;
            starting = false;
            if (made) {
                // After those that served: they are warm.
                idle_.insert(idle_.begin(), std::move(*made));
            }
            freed_.notify_all();
            if (!made) {
                keeping_ = false;
                return;
            }
        }
    } catch (...) {
        // No memory to start a spare: this thread stops, and the next request's end starts
        // another. An exception leaving it would end the editor.
        std::lock_guard lock(mutex_);
        if (starting) --waiting_for_start_;
        keeping_ = false;
        freed_.notify_all();
    }
}

// The memory a helper shares, mapped for reading.
struct HelperPool::Shared {
    const unsigned char* at = nullptr;
    std::size_t size = 0;
    ~Shared() {
        if (at) ::munmap(const_cast<unsigned char*>(at), size);
    }

    // Sealed, it can neither shrink under the editor's reads (which would end the editor) nor
    // grow past what was mapped.
    static std::shared_ptr<Shared> map(const Descriptor& memory) {
        constexpr int SEALS = F_SEAL_SHRINK | F_SEAL_GROW;
        const int seals = ::fcntl(memory.get(), F_GET_SEALS);
        struct stat info {};
        if (seals < 0 || (seals & SEALS) != SEALS || ::fstat(memory.get(), &info) != 0 ||
            !S_ISREG(info.st_mode) || info.st_size <= 0) {
            return nullptr;
        }
        auto shared = std::make_shared<Shared>();
        void* at = ::mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_SHARED,
                          memory.get(), 0);
        if (at == MAP_FAILED) return nullptr;
        shared->at = static_cast<const unsigned char*>(at);
        shared->size = static_cast<std::size_t>(info.st_size);
        return shared;
    }
};

// A helper held by a thread from one of its calls to the next, with the thread's next
// requests sent ahead; and, while a call is under way, where a request would be sent ahead.
struct HelperPool::Ahead {
    HelperPool* holder = nullptr;
    std::optional<Process> process;
    std::vector<int> memories;  // those the requests sent ahead are answered in, in their order

    HelperPool* calling = nullptr;
    Process* serving = nullptr;
    int serving_memory = 0;
    std::vector<int>* sent = nullptr;  // the memories of the requests after the one served
    std::optional<Clock::time_point> deadline;

    // A thread that ends holding a helper lets it go.
    ~Ahead() {
        if (holder && process) holder->release(std::move(process), false);
    }
};

HelperPool::Ahead& HelperPool::ahead_here() {
    thread_local Ahead ahead;
    return ahead;
}

std::string HelperPool::request_head(std::uint64_t size, int memory) {
    return length_bytes(size) + static_cast<char>(memory);
}

std::size_t HelperPool::most_ahead_bytes() {
    // Half of what the system grants a socket asked for a request's room (it may grant less
    // than asked), so that a request sent ahead fits beside what is left of the one before.
    static const std::size_t most = [] {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return std::size_t{0};
        const int asked = MOST_QUEUED_REQUEST_BYTES;
        ::setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &asked, sizeof asked);
        int granted = 0;
        socklen_t length = sizeof granted;
        if (::getsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &granted, &length) != 0) granted = 0;
        ::close(fds[0]);
        ::close(fds[1]);
        return std::min(MOST_AHEAD_BYTES, static_cast<std::size_t>(std::max(granted, 0)) / 2);
    }();
    return most;
}

bool HelperPool::send_ahead(std::initializer_list<std::string_view> request) {
    Ahead& ahead = ahead_here();
    // Sent ahead, a request would keep the place for this thread's next call too: a caller
    // waiting for a place has it once the requests already sent are answered.
    if (ahead.calling != this || !ahead.serving || !ahead.sent ||
        ahead.sent->size() >= MOST_AHEAD_REQUESTS || waiting_for_place_ > 0) {
        return false;
    }
    std::uint64_t size = 0;
    for (const std::string_view piece : request) size += piece.size();
    if (size > most_ahead_bytes()) return false;
    // A memory neither the answer being read nor those still to come are written in.
    int memory = 0;
    while (memory == ahead.serving_memory ||
           std::find(ahead.sent->begin(), ahead.sent->end(), memory) != ahead.sent->end()) {
        ++memory;
    }
    std::size_t sent = 0;
    try {
        const std::string head = request_head(size, memory);
        std::vector<std::string_view> pieces{head};
        pieces.insert(pieces.end(), request.begin(), request.end());
        // Room to record it made before it goes: sent, a failure to record it would cost the
        // helper, and the call's own request with it.
        ahead.sent->reserve(ahead.sent->size() + 1);
        if (send_pieces(ahead.serving->socket.get(), pieces, -1, Deadline{ahead.deadline}, &sent) ==
            Io::done) {
            ahead.sent->push_back(memory);
            return true;
        }
    } catch (...) {
        // no memory for the pieces: nothing was sent
    }
    // Partly sent, it is no request the helper could tell from the next: it is ended, and the
    // call's own request with it. Not sent at all, the helper serves on.
    if (sent > 0) end(*ahead.serving);
    return false;
}

std::size_t HelperPool::requests_ahead() const {
    const Ahead& ahead = ahead_here();
    if (ahead.calling == this) return ahead.sent ? ahead.sent->size() : 0;
    return ahead.holder == this && ahead.process ? ahead.memories.size() : 0;
}

void HelperPool::drop_ahead() {
    Ahead& ahead = ahead_here();
    if (ahead.holder != this || !ahead.process) return;
    std::optional<Process> held = std::move(ahead.process);
    ahead.process.reset();
    ahead.holder = nullptr;
    ahead.memories.clear();
    release(std::move(held), false);
}

bool HelperPool::call(std::initializer_list<std::string_view> request,
                      std::size_t most_reply_bytes, const AnswerReader& read,
                      std::optional<std::chrono::milliseconds> watchdog,
                      const std::function<void()>& meanwhile) {
    const std::chrono::milliseconds bound =
        watchdog.value_or(std::chrono::seconds(limits_.watchdog_seconds));
    std::uint64_t size = 0;
    for (const std::string_view piece : request) size += piece.size();
    Ahead& ahead = ahead_here();
    bool met = !meanwhile;
    // A helper found gone before it took the request did not die of it: the request goes to
    // another, once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // A helper an exception takes out of the call (no memory for the request's pieces or
        // the answer, a reader that throws) is ended and its place freed: it may be amid an
        // answer, or have passed memory that was never mapped here.
        struct Held {
            HelperPool& pool;
            std::optional<Process> process;
            std::optional<Process> take() {
                std::optional<Process> out = std::move(process);
                process.reset();
                return out;
            }
            ~Held() {
                if (!process) return;
                try {
                    pool.release(take(), false);
                } catch (...) {
                    // its place was freed first: only a spare's start failed
                }
            }
        } held{*this, std::nullopt};
        std::optional<Process>& process = held.process;
        // The request sent ahead by the thread's calls before is with the helper it held, and
        // any sent after it.
        int memory = 0;
        std::vector<int> after;
        const bool sent_ahead = ahead.holder == this && ahead.process && !ahead.memories.empty();
        if (sent_ahead) {
            process = std::move(ahead.process);
            ahead.process.reset();
            ahead.holder = nullptr;
            memory = ahead.memories.front();
            after.assign(ahead.memories.begin() + 1, ahead.memories.end());
            ahead.memories.clear();
        } else {
            process = acquire(!meanwhile);
        }
        if (!process) return false;
        const Deadline deadline{bound.count() > 0
                                    ? std::optional<Clock::time_point>(Clock::now() + bound)
                                    : std::nullopt};
        const int fd = process->socket.get();
        Outcome outcome = Outcome::failed;
        bool taken = false;
        Io sent = Io::done;
        if (!sent_ahead) {
            const std::string head = request_head(size, memory);
            std::vector<std::string_view> pieces{head};
            pieces.insert(pieces.end(), request.begin(), request.end());
            sent = send_pieces(fd, pieces, deadline);
        }
        char answer_head[9];
        Descriptor passed;
        if (sent == Io::done && !met) {
            met = true;
            // Where requests are sent ahead points into this call: only while the work runs,
            // however it ends.
            struct During {
                Ahead& ahead;
                ~During() {
                    ahead.calling = nullptr;
                    ahead.serving = nullptr;
                    ahead.sent = nullptr;
                }
            } const during{ahead};
            ahead.calling = this;
            ahead.serving = &*process;
            ahead.serving_memory = memory;
            ahead.sent = &after;
            ahead.deadline = deadline.at;
            meanwhile();
        }
        if (sent == Io::gone) {
            outcome = Outcome::dead_before_request;
        } else if (sent == Io::done && process->socket &&
                   receive_exactly(fd, answer_head, sizeof answer_head, &passed, deadline) ==
                       Io::done) {
            const std::uint64_t length = length_of(answer_head + 1);
            std::string bytes;
            if (length <= most_reply_bytes) {
                bytes.resize(static_cast<std::size_t>(length));
            }
            if (length <= most_reply_bytes &&
                receive_exactly(fd, bytes.data(), bytes.size(), &passed, deadline) == Io::done) {
                std::shared_ptr<Shared>& shared = process->shared[memory];
                if (passed) shared = Shared::map(passed);
                if (passed && !shared) {
                    outcome = Outcome::failed;  // memory the editor cannot read safely
                } else if (answer_head[0] == 1) {
                    outcome = Outcome::answered;
                    taken = read(bytes, shared ? std::span<const unsigned char>(shared->at, shared->size)
                                               : std::span<const unsigned char>());
                } else if (answer_head[0] == 0) {
                    outcome = Outcome::refused;  // and the helper serves on
                }
            }
        }
        const bool serves_on = outcome == Outcome::answered || outcome == Outcome::refused;
        if (serves_on && !after.empty() && process->socket) {
            // Held for the thread's next calls, which are the requests sent ahead.
            {
                std::lock_guard lock(mutex_);
                last_pid_ = process->pid;
            }
            ahead.holder = this;
            ahead.process = held.take();
            ahead.memories = std::move(after);
            return taken;
        }
        // Dead, overrun, or answering what no request asks for: ended, and replaced. A
        // request sent ahead to it goes afresh to another with the thread's next call.
        const bool keep = serves_on && process->socket;
        release(held.take(), keep);
        if (outcome != Outcome::dead_before_request) return taken;
    }
    return false;
}

bool HelperPool::unstartable() const {
    std::lock_guard lock(mutex_);
    return unstartable_;
}

std::vector<int> HelperPool::pids() const {
    std::lock_guard lock(mutex_);
    if (owner_ != ::getpid()) return {};
    std::vector<int> out;
    for (const Process& p : idle_) out.push_back(p.pid);
    for (const int pid : busy_pids_) {
        if (pid > 0) out.push_back(pid);
    }
    return out;
}

int HelperPool::last_pid() const {
    std::lock_guard lock(mutex_);
    return owner_ == ::getpid() ? last_pid_ : 0;
}

std::size_t HelperPool::serving_now() const {
    std::lock_guard lock(mutex_);
    return owner_ == ::getpid() ? busy_pids_.size() : 0;
}

std::size_t HelperPool::waiting_now() const {
    std::lock_guard lock(mutex_);
    return owner_ == ::getpid() ? waiting_for_place_.load() : 0;
}

Helper::Helper(std::string program, Limits limits) : pool_(std::move(program), limits, 1, 0) {}

std::optional<std::string> Helper::call(std::string_view request, std::size_t most_reply_bytes) {
    std::optional<std::string> answer;
    pool_.call({request}, most_reply_bytes, [&](std::string_view bytes, std::span<const unsigned char>) {
        answer = std::string(bytes);
        return true;
    });
    return answer;
}

int Helper::pid() const {
    const std::vector<int> running = pool_.pids();
    return running.empty() ? 0 : running.front();
}

#else

std::optional<std::string> run(const std::function<std::string()>& work, const Limits&) {
    try {
        return work();
    } catch (...) {
        return std::nullopt;
    }
}

void Descriptor::reset() { fd_ = -1; }

int serve(int, const std::function<Reply(std::string_view)>&, const Limits&,
          const std::function<void()>&) {
    return 1;
}
bool request_waiting() { return false; }
int answer_memory() { return 0; }
void end_helper(int status) { std::_Exit(status); }
int serve(int, const std::function<std::string(std::string_view)>&, const Limits&) { return 1; }

HelperPool::HelperPool(std::string program, Limits limits, std::size_t serving, std::size_t spares)
    : program_(std::move(program)), limits_(limits), serving_(serving), spares_(spares) {}
HelperPool::~HelperPool() = default;
bool HelperPool::start() { return false; }
bool HelperPool::call(std::initializer_list<std::string_view>, std::size_t, const AnswerReader&,
                      std::optional<std::chrono::milliseconds>, const std::function<void()>&) {
    return false;
}
bool HelperPool::send_ahead(std::initializer_list<std::string_view>) { return false; }
std::size_t HelperPool::most_ahead_bytes() { return 0; }
std::size_t HelperPool::requests_ahead() const { return 0; }
void HelperPool::drop_ahead() {}
bool HelperPool::unstartable() const { return true; }
std::vector<int> HelperPool::pids() const { return {}; }
int HelperPool::last_pid() const { return 0; }
std::size_t HelperPool::serving_now() const { return 0; }
std::size_t HelperPool::waiting_now() const { return 0; }

Helper::Helper(std::string program, Limits limits) : pool_(std::move(program), limits, 1, 0) {}
std::optional<std::string> Helper::call(std::string_view, std::size_t) { return std::nullopt; }
int Helper::pid() const { return 0; }

#endif

}  // namespace lumora::contained
