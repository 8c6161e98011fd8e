#pragma once
// Files that a reader must end on at once with its own sentence: a pipe with no writer (its
// open would block for ever), a link to a device without an end, a sparse file past the size
// any lesson reaches, and a small lesson text whose parsed form needs far more memory than the
// text itself (read in a child with a bounded address space, it runs the memory out).
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace lumora::testing {

inline std::filesystem::path plant_fifo(const std::filesystem::path& path) {
    std::filesystem::create_directories(path.parent_path());
    ::mkfifo(path.c_str(), 0600);
    return path;
}

inline std::filesystem::path plant_link_to_zero(const std::filesystem::path& path) {
    std::filesystem::create_directories(path.parent_path());
    std::filesystem::create_symlink("/dev/zero", path);
    return path;
}

inline std::filesystem::path plant_sparse(const std::filesystem::path& path, std::uintmax_t size) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).close();
    std::filesystem::resize_file(path, size);
    return path;
}

// `{"boards": [{}, {}, ...]}` with count boards, wrapped by before and after.
inline std::filesystem::path plant_many_boards(const std::filesystem::path& path, std::size_t count,
                                               const std::string& before = "",
                                               const std::string& after = "") {
    std::filesystem::create_directories(path.parent_path());
    std::string text = before + "{\"boards\": [";
    text.reserve(text.size() + 3 * count + after.size() + 4);
    for (std::size_t i = 0; i < count; ++i) text += i ? ",{}" : "{}";
    text += "]}" + after;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

}  // namespace lumora::testing
