// Runs a comparison command (a python3 script, or this benchmark again) and reads the seconds
// it prints as "<word> <seconds>".
#pragma once

#include <cstdio>
#include <utility>
#include <vector>
#include <sstream>
#include <string>

namespace lumora::bench {

// One argument for /bin/sh, whatever the temporary folder's name holds.
inline std::string shell_quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

// Every "<name> <figure>" pair a command prints, in order; none when the command fails.
using Figures = std::vector<std::pair<std::string, double>>;
inline Figures reported_figures(const std::string& command) {
    Figures figures;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return figures;
    }
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        output += buffer;
    }
    if (pclose(pipe) != 0) {
        return figures;
    }
    std::istringstream in(output);
    std::string name;
    double figure = 0;
    while (in >> name >> figure) {
        figures.emplace_back(name, figure);
    }
    return figures;
}

// The figure printed after name, or a negative value when there is none.
inline double figure_of(const Figures& figures, const std::string& name) {
    for (const auto& [said, figure] : figures) {
        if (said == name) {
            return figure;
        }
    }
    return -1;
}

// The seconds a command prints first as "<word> <seconds>", or a negative value when it fails.
inline double reported_seconds(const std::string& command, const std::string& word) {
    const Figures figures = reported_figures(command);
    return !figures.empty() && figures.front().first == word ? figures.front().second : -1;
}

// The seconds one of our python3 comparison scripts reports for a mode, or a negative value
// when it fails, having said why on the error output, which the benchmark's own shows.
inline double python_seconds(const std::string& python, const std::string& script,
                             const std::string& mode, const std::string& path) {
    return reported_seconds(python + " " + shell_quoted(script) + " " + mode + " " +
                                shell_quoted(path),
                            mode);
}

}  // namespace lumora::bench
