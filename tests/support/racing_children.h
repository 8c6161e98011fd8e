#pragma once
// Work run by several processes at the same moment, as two copies of the program that share
// one data folder would: each child is forked and waits on a pipe that the parent closes once
// all of them are there, so they start together rather than one after another.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "support/bounded_child.h"

namespace lumora::testing {

// What each child's work returned ("error: " and the text of what it threw), in order. The
// alarm only ends a child that hangs: it is far beyond what the work takes on a busy machine.
inline std::vector<ChildOutcome> run_together(const std::vector<std::function<std::string()>>& works,
                                              unsigned hang_guard_seconds = 100) {
    int go[2];
    if (::pipe(go) != 0) return {};
    std::vector<int> results;
    std::vector<pid_t> children;
    before_fork();
    for (const auto& work : works) {
        int fds[2];
        if (::pipe(fds) != 0) break;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(go[1]);
            ::close(fds[0]);
            ::alarm(hang_guard_seconds);
            char byte = 0;
            (void)!::read(go[0], &byte, 1);  // returns when the parent closes its end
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
        results.push_back(fds[0]);
        children.push_back(pid);
    }
    ::close(go[0]);
    ::close(go[1]);
    std::vector<ChildOutcome> outcomes(children.size());
    for (std::size_t i = 0; i < children.size(); ++i) {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(results[i], buffer, sizeof buffer);
            if (n <= 0) break;
            outcomes[i].text.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(results[i]);
        int status = 0;
        ::waitpid(children[i], &status, 0);
        if (WIFSIGNALED(status)) outcomes[i].signal = WTERMSIG(status);
        if (WIFEXITED(status)) outcomes[i].exit_code = WEXITSTATUS(status);
    }
    return outcomes;
}

}  // namespace lumora::testing
