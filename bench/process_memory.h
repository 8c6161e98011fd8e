#pragma once
// The benchmark process's own memory, as the kernel counts it.
#include <cstdlib>
#include <fstream>
#include <string>

namespace lumora::bench {

// A size field of /proc/self/status ("VmRSS:", "VmHWM:") in megabytes; 0 when it is missing.
inline double status_mb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) {
            return std::strtod(line.c_str() + std::char_traits<char>::length(field), nullptr) /
                   1024.0;
        }
    }
    return 0.0;
}

}  // namespace lumora::bench
