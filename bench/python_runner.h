// Runs a comparison command (a python3 script, or this benchmark again) and reads the seconds
// it prints as "<word> <seconds>".
#pragma once

#include <cstdio>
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

// The seconds a command prints as "<word> <seconds>", or a negative value when it fails.
inline double reported_seconds(const std::string& command, const std::string& word) {
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return -1;
    }
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        output += buffer;
    }
    if (pclose(pipe) != 0) {
        return -1;
    }
    std::istringstream in(output);
    std::string said;
    double seconds = -1;
    in >> said >> seconds;
    return said == word ? seconds : -1;
}

// The seconds one of our python3 comparison scripts reports for a mode, or a negative value.
inline double python_seconds(const std::string& python, const std::string& script,
                             const std::string& mode, const std::string& path) {
    return reported_seconds(python + " " + shell_quoted(script) + " " + mode + " " +
                                shell_quoted(path) + " 2>/dev/null",
                            mode);
}

}  // namespace lumora::bench
