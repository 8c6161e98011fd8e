#pragma once
// python3 as the reference reader and writer of table files. Tests run the system's
// /usr/bin/python3 (the one with openpyxl) and skip themselves when it or a module is missing.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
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

// What the script prints on its standard output, or no value when it cannot run or fails.
inline std::optional<std::string> run_python(const std::string& script,
                                             const std::vector<std::string>& args = {}) {
    const auto dir = make_temp_dir("py");
    const auto file = dir / "script.py";
    std::ofstream(file, std::ios::binary) << script;
    std::string command = "/usr/bin/python3 " + shell_quoted(file.string());
    for (const auto& a : args) {
        command += " " + shell_quoted(a);
    }
    command += " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string out;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        out.append(buffer, n);
    }
    if (pclose(pipe) != 0) return std::nullopt;
    return out;
}

inline bool python_has(const std::string& module) {
    return std::filesystem::exists("/usr/bin/python3") &&
           run_python("import " + module + "\nprint('ok')").value_or("") == "ok\n";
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
