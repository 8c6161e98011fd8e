#pragma once
// python3 as the reference reader and writer of table files: the system's /usr/bin/python3 with
// openpyxl, which the set-up installs. A reference that cannot run fails the test with its own
// error output: a check that skipped itself would pass with the fault in place.
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/fields.h"
#include "core/json_text.h"
#include "support/test_env.h"

namespace lumora::testing {

inline std::string shell_quoted(const std::string& s) {
    std::string out = "'";
    for (const char c : s) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

// What the script prints on its standard output. Throws, with what python3 wrote on its error
// output, when it cannot run or fails; the test then fails with that text.
inline std::string run_python(const std::string& script,
                              const std::vector<std::string>& args = {}) {
    const auto dir = make_temp_dir("py");
    const auto file = dir / "script.py";
    const auto errors = dir / "stderr.txt";
    std::ofstream(file, std::ios::binary) << script;
    std::string command = "/usr/bin/python3 " + shell_quoted(file.string());
    for (const auto& a : args) {
        command += " " + shell_quoted(a);
    }
    command += " 2>" + shell_quoted(errors.string());
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        throw std::runtime_error("/usr/bin/python3 could not be started: " +
                                 std::string(std::strerror(errno)));
    }
    std::string out;
    char buffer[4096];
    for (;;) {
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe);
        out.append(buffer, n);
        if (n > 0) continue;
        // A signal (a child of an earlier test ending) may cut a read short: read on.
        if (std::ferror(pipe) && errno == EINTR) {
            std::clearerr(pipe);
            continue;
        }
        break;
    }
    const int status = pclose(pipe);
    if (status == 0) return out;
    std::string what = "/usr/bin/python3 " + file.filename().string();
    if (status < 0) {
        what += ": its end could not be awaited: " + std::string(std::strerror(errno));
    } else if (WIFEXITED(status)) {
        what += " ended with status " + std::to_string(WEXITSTATUS(status));
    } else if (WIFSIGNALED(status)) {
        what += " was ended by signal " + std::to_string(WTERMSIG(status));
    }
    throw std::runtime_error(what + ":\n" + read_file(errors));
}

// A JSON list of lists of texts as rows.
inline std::vector<std::vector<std::string>> rows_of(const std::string& json_text) {
    std::vector<std::vector<std::string>> rows;
    for (const Fields& row : json::parse(json_text)) {
        std::vector<std::string> cells;
        for (const Fields& cell : row) {
            cells.push_back(cell.get<std::string>());
        }
        rows.push_back(std::move(cells));
    }
    return rows;
}

}  // namespace lumora::testing
