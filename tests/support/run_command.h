#pragma once
// Runs an outside program through the shell and keeps what it printed, for tests that check our
// files with readers we did not write.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include <sys/wait.h>

namespace lumora::testing {

struct CommandResult {
    int exit_code = -1;
    std::string output;  // standard output only
};

inline CommandResult run_command(const std::string& command) {
    CommandResult result;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        return result;
    }
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        result.output.append(buffer, n);
    }
    const int status = ::pclose(pipe);
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// The path as one word of a shell command.
inline std::string shell_quoted(const std::filesystem::path& path) {
    std::string out = "'";
    for (char c : path.string()) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

}  // namespace lumora::testing
