#pragma once
// Where the program keeps what it writes: portable storage beside the program when the marker
// file is there, else the per-user folder. Nothing is cached: every call looks again and
// creates missing folders again.
#include <filesystem>
#include <optional>
#include <string>

namespace lumora {

inline constexpr const char* VENDOR_NAME = "Quarrow";
inline constexpr const char* PRODUCT_NAME = "Lumora";

inline constexpr const char* SETTINGS_FILE_NAME = "settings.ini";
inline constexpr const char* RECOVERY_FILE_NAME = "lesson-recovery.json";
inline constexpr const char* COMPONENT_LIBRARY_FILE_NAME = "component-library.json";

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

// Where the data folder goes, made or not; creates nothing.
std::filesystem::path data_dir_location();

// Why the data folder cannot be used: the folder and the system's description.
struct DataDirProblem {
    std::filesystem::path folder;
    std::string reason;
};
// Makes the data folder when missing, as data_dir does; none when it is there and may be
// written, else what stands in the way (a file in its place, a read-only home, no right to
// write).
std::optional<DataDirProblem> check_data_dir();

// Tests put the program folder elsewhere; an empty path restores the real one.
void set_executable_dir_for_testing(const std::filesystem::path& dir);

}  // namespace lumora
