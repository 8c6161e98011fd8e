#pragma once
// A reproducer run as a teacher's machine would meet it, but in a child process with a bounded
// address space and time, so that a crash, an abort or a runaway allocation is seen as the
// signal that ended the child rather than ending the test run.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "core/worker_pool.h"

namespace lumora::testing {

// A field of /proc/<pid>/stat after the process's name (0 its state, 1 its parent); empty
// when the process is gone.
inline std::string process_field(int pid, int field) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return {};
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) return {};
    std::istringstream rest(line.substr(close + 2));
    std::string value;
    for (int i = 0; i <= field && rest >> value; ++i) {
    }
    return value;
}

// Whether the process has ended (a zombie not yet reaped has).
inline bool process_ended(int pid) {
    const std::string state = process_field(pid, 0);
    return state.empty() || state == "Z";
}

struct ChildOutcome {
    int signal = 0;      // what ended the child, 0 when it exited
    int exit_code = 0;
    std::string text;    // what the work returned, or "error: " and the text of what it threw
};

inline std::size_t address_space_now() {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    unsigned long pages = 0;
    if (statm) {
        if (std::fscanf(statm, "%lu", &pages) != 1) pages = 0;
        std::fclose(statm);
    }
    return pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// Writes all of text to fd, as far as the reader takes it: a child's answer to its parent.
inline void write_all(int fd, const std::string& text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n <= 0) return;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

// Called just before a test forks: the program's workers have ended every job handed to them,
// so that no lock of theirs and no half-made result (a picture being decoded that the child
// would wait for) is copied into the child, which has none of their threads.
inline void before_fork() {
    WorkerPool::finish_shared_jobs();
    std::fflush(nullptr);
}

// How long a child may wait without working (a read that blocks) before SIGALRM ends it: far
// above any reproducer's own cost, which is its processor time, bounded apart.
constexpr unsigned CHILD_WALL_SECONDS = 90;

// Runs work with `address_bytes` of address space beyond what the test process already maps
// (its toolkit libraries alone map hundreds of megabytes that a teacher's reproducer does not
// use) and `seconds` of processor time (SIGXCPU), which a busy machine does not use up the way
// it uses up the wall clock; SIGXFSZ ends it unless the work ignores it.
inline ChildOutcome run_bounded(const std::function<std::string()>& work,
                                std::size_t address_bytes = std::size_t{1} << 30, int seconds = 8,
                                const std::function<void()>& before = {}) {
    int fds[2];
    if (::pipe(fds) != 0) return {-1, 0, "pipe failed"};
    before_fork();
    const std::size_t base = address_space_now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const rlimit as{base + address_bytes, base + address_bytes};
        ::setrlimit(RLIMIT_AS, &as);
        const rlimit cpu{static_cast<rlim_t>(seconds), static_cast<rlim_t>(seconds) + 1};
        ::setrlimit(RLIMIT_CPU, &cpu);
        ::alarm(CHILD_WALL_SECONDS);
        if (before) before();
        std::string text;
        try {
            text = work();
        } catch (const std::exception& e) {
            text = std::string("error: ") + e.what();
        }
        write_all(fds[1], text);
        ::_exit(0);
    }
    ::close(fds[1]);
    ChildOutcome outcome;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        outcome.text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
    if (WIFEXITED(status)) outcome.exit_code = WEXITSTATUS(status);
    return outcome;
}

// A field of /proc/self/status in bytes ("VmHWM", "VmRSS"), 0 when it cannot be read.
inline std::size_t status_bytes(const char* field) {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return 0;
    char line[256];
    std::size_t kb = 0;
    const std::string wanted = std::string(field) + ":";
    while (std::fgets(line, sizeof line, status)) {
        if (std::string(line).starts_with(wanted)) {
            kb = std::strtoul(line + wanted.size(), nullptr, 10);
            break;
        }
    }
    std::fclose(status);
    return kb * 1024;
}

// How far work raised the resident memory of the process above what it held before (the
// process's peak is set back to its present size first). Meant for a child: a forked child
// starts with its parent's peak.
inline std::size_t resident_growth(const std::function<void()>& work) {
    if (std::FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", refs);
        std::fclose(refs);
    }
    const std::size_t before = status_bytes("VmRSS");
    work();
    const std::size_t peak = status_bytes("VmHWM");
    return peak > before ? peak - before : 0;
}

}  // namespace lumora::testing
