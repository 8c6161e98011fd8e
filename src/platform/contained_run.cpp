#include "platform/contained_run.h"

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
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

// The process's address space now, in bytes.
std::size_t address_space_in_use() {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return 0;
    unsigned long pages = 0;
    const int read = std::fscanf(statm, "%lu", &pages);
    std::fclose(statm);
    return read == 1 ? pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)) : 0;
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

// ---- The helper's socket: a request is its length (8 bytes, little-endian) and its bytes; an
// answer is one byte (1 answered, 0 refused), its length and its bytes. ----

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

// Sends without SIGPIPE: a helper gone is an error here, not the end of the editor.
bool send_all(int fd, std::string_view bytes, int timeout_ms) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        pollfd p{fd, POLLOUT, 0};
        const int ready = ::poll(&p, 1, timeout_ms);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads exactly n bytes into out; false at the end of the socket, an error or the deadline
// (none when timeout_ms is negative).
bool receive_all(int fd, char* out, std::size_t n, std::chrono::steady_clock::time_point deadline,
                 bool bounded) {
    std::size_t done = 0;
    while (done < n) {
        int wait_ms = -1;
        if (bounded) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            wait_ms = static_cast<int>(std::min<long long>(left.count(), 1 << 30));
        }
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, wait_ms);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        const ssize_t got = ::recv(fd, out + done, n - done, 0);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

// Requests past this are no request of ours.
constexpr std::uint64_t MOST_REQUEST_BYTES = std::uint64_t{1} << 31;

}  // namespace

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


int serve(int fd, const std::function<std::string(std::string_view)>& work, const Limits& limits) {
    ::signal(SIGPIPE, SIG_IGN);
    limit_address_space(limits.extra_address_bytes);
    const auto never = std::chrono::steady_clock::time_point{};
    for (;;) {
        char head[8];
        if (!receive_all(fd, head, sizeof head, never, false)) return 0;  // the editor is done
        const std::uint64_t size = length_of(head);
        if (size > MOST_REQUEST_BYTES) return 1;
        std::string request(static_cast<std::size_t>(size), '\0');
        if (!receive_all(fd, request.data(), request.size(), never, false)) return 1;
        limit_processor_time(limits.seconds);
        std::string answer;
        char status = 1;
        try {
            answer = work(request);
        } catch (...) {
            answer.clear();
            status = 0;
        }
        request = std::string();
        if (!send_all(fd, std::string(1, status) + length_bytes(answer.size()), -1) ||
            !send_all(fd, answer, -1)) {
            return 1;
        }
    }
}

Helper::Helper(std::string program, Limits limits)
    : program_(std::move(program)), limits_(limits) {}

Helper::~Helper() {
    std::lock_guard lock(mutex_);
    stop();
}

int Helper::pid() const {
    std::lock_guard lock(mutex_);
    return owner_ == ::getpid() ? pid_ : 0;
}

bool Helper::start() {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return false;
    // The helper gets its end as descriptor 3 and nothing else of the editor's: no other open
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
    std::string name = program_;
    char fd_name[] = "3";
    char* argv[] = {name.data(), fd_name, nullptr};
    pid_t pid = 0;
    const int failed = ::posix_spawn(&pid, program_.c_str(), &files, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    ::close(fds[1]);
    if (failed != 0) {
        ::close(fds[0]);
        return false;
    }
    pid_ = pid;
    fd_ = fds[0];
    owner_ = ::getpid();
    return true;
}

void Helper::stop() {
    if (owner_ != ::getpid()) {
        // Inherited by a fork: the socket is closed in this copy only, the helper left alone.
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        pid_ = 0;
        return;
    }
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        // Reaped here, by its id; ECHILD when someone else's handler reaped it first.
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    pid_ = 0;
}

std::optional<std::string> Helper::call(std::string_view request, std::size_t most_reply_bytes) {
    std::lock_guard lock(mutex_);
    if (owner_ != ::getpid() || pid_ == 0) {
        stop();
        if (!start()) return std::nullopt;
    }
    using clock = std::chrono::steady_clock;
    const bool bounded = limits_.watchdog_seconds > 0;
    const auto deadline = clock::now() + std::chrono::seconds(limits_.watchdog_seconds);
    const int send_ms = bounded ? limits_.watchdog_seconds * 1000 : -1;
    char head[9];
    std::optional<std::string> answer;
    if (send_all(fd_, length_bytes(request.size()), send_ms) && send_all(fd_, request, send_ms) &&
        receive_all(fd_, head, sizeof head, deadline, bounded)) {
        const std::uint64_t size = length_of(head + 1);
        if (size <= most_reply_bytes) {
            std::string bytes(static_cast<std::size_t>(size), '\0');
            if (receive_all(fd_, bytes.data(), bytes.size(), deadline, bounded)) {
                if (head[0] == 1) return bytes;
                return std::nullopt;  // refused, and the helper serves on
            }
        }
    }
    // Dead, overrun, or answering what no request asks for: ended, and started afresh for
    // the next request.
    stop();
    return answer;
}

#else

std::optional<std::string> run(const std::function<std::string()>& work, const Limits&) {
    try {
        return work();
    } catch (...) {
        return std::nullopt;
    }
}

int serve(int, const std::function<std::string(std::string_view)>&, const Limits&) { return 1; }

Helper::Helper(std::string program, Limits limits) : program_(std::move(program)), limits_(limits) {}
Helper::~Helper() = default;
int Helper::pid() const { return 0; }
bool Helper::start() { return false; }
void Helper::stop() {}
std::optional<std::string> Helper::call(std::string_view, std::size_t) { return std::nullopt; }

#endif

}  // namespace lumora::contained
