#pragma once
// Where the program keeps what it writes: portable storage beside the program when the marker
// file is there, else the per-user folder. Nothing is cached: every call looks again and
// creates missing folders again.
#include <filesystem>

namespace lumora {

inline constexpr const char* VENDOR_NAME = "Quarrow";
inline constexpr const char* PRODUCT_NAME = "Lumora";

// The folder of the running executable, absolute with links resolved.
std::filesystem::path executable_dir();
std::filesystem::path portable_marker_path();
// True when the marker is a regular file (a folder of that name does not count).
bool is_portable_mode();

// These create the data folder (and "logs" its folder) when missing; folder-creation errors
// reach the caller as std::filesystem::filesystem_error. None creates the file it names.
std::filesystem::path data_dir();
std::filesystem::path logs_dir();
std::filesystem::path recovery_path();
std::filesystem::path component_library_path();
std::filesystem::path settings_file_path();

// Tests put the program folder elsewhere; an empty path restores the real one.
void set_executable_dir_for_testing(const std::filesystem::path& dir);

}  // namespace lumora
