#include "platform/contained_run.h"

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#endif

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

[[noreturn]] void child(int out, const std::function<std::string()>& work, const Limits& limits) {
    // A fault here is the child's death, reported by its parent: not the program's crash report.
    for (const int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS}) {
        ::signal(sig, SIG_DFL);
    }
    ::signal(SIGPIPE, SIG_DFL);
    std::set_terminate([] { ::_exit(3); });
    if (limits.extra_address_bytes > 0 && !ADDRESS_SANITIZER) {
        // The sanitizer's shadow memory already exceeds any useful limit.
        rlimit as{};
        ::getrlimit(RLIMIT_AS, &as);
        const rlim_t wanted = address_space_in_use() + limits.extra_address_bytes;
        if (as.rlim_max == RLIM_INFINITY || wanted < as.rlim_max) {
            as.rlim_cur = as.rlim_cur == RLIM_INFINITY ? wanted : std::min<rlim_t>(as.rlim_cur, wanted);
            ::setrlimit(RLIMIT_AS, &as);
        }
    }
    if (limits.seconds > 0) {
        rlimit cpu{};
        ::getrlimit(RLIMIT_CPU, &cpu);
        const auto wanted = static_cast<rlim_t>(limits.seconds);
        if (cpu.rlim_max == RLIM_INFINITY || wanted < cpu.rlim_max) {
            cpu.rlim_cur = wanted;
            ::setrlimit(RLIMIT_CPU, &cpu);
        }
    }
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

#else

std::optional<std::string> run(const std::function<std::string()>& work, const Limits&) {
    try {
        return work();
    } catch (...) {
        return std::nullopt;
    }
}

#endif

}  // namespace lumora::contained
