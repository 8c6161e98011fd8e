#pragma once
// What the portable part of the file layer (file_io.cpp) and each system's part
// (file_io_posix.cpp, file_io_windows.cpp) call of each other.
#include <filesystem>

namespace lumora::file_io::detail {

// Has the file's bytes on the disk.
void sync_file(const std::filesystem::path& path);
// Removes a sibling that replace_file left when it was stopped, unless a writer still holds it.
void remove_if_abandoned(const std::filesystem::path& sibling);
// A name beside the target that nobody is likely to be using.
std::filesystem::path unique_sibling(const std::filesystem::path& target);

}  // namespace lumora::file_io::detail
