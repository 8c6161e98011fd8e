#pragma once
// A save stopped by kill -9 at the moment its new sibling is whole on the disk and not yet
// renamed: the replacement in a child waits at its last step until the child is killed, so the
// sibling it leaves is certain, not a matter of timing.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "support/bounded_child.h"

namespace lumora::testing {

// Runs save in a child, handing it the step at which to stop; returns once the child stopped
// there and was killed. False when the child never got there.
inline bool killed_at_last_step(
    const std::function<void(const std::function<void()>& stop_here)>& save) {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    before_fork();
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        // Ended with the test should the test die first; the wall bound, far above any save's
        // cost, only ends a save that never gets to its last step.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::alarm(90);
        try {
            save([&] {
                if (::write(fds[1], "x", 1) == 1) {
                    for (;;) ::pause();
                }
            });
        } catch (...) {
        }
        ::_exit(1);
    }
    ::close(fds[1]);
    char byte = 0;
    const bool stopped = ::read(fds[0], &byte, 1) == 1;
    ::close(fds[0]);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return stopped;
}

// The names in the folder.
inline std::set<std::string> names_in(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

}  // namespace lumora::testing
