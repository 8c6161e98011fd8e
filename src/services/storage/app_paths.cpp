/*
 * Works out where the program's files go and creates the folders on the way. The choice runs from
 * the executable's folder, through the portable marker, to data_dir_location, which only computes
 * a path. data_dir then creates that folder, and the file paths are built on it, so asking for one
 * can touch the disk and throw. The one shared state is the executable folder override, which
 * redirects the marker and the portable data folder together.
 */
#include "services/storage/app_paths.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

#include "platform/file_io.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <pwd.h>
#include <unistd.h>
#endif

namespace lumora {

namespace fs = std::filesystem;

namespace {

fs::path& executable_dir_override() {
    static fs::path dir;
    return dir;
}

fs::path running_executable() {
#ifdef _WIN32
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        // A result equal to the buffer size means the name was cut short, so the buffer doubles
        // (260, then 520) and the call repeats.
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n < buffer.size()) {
            buffer.resize(n);
            return fs::path(buffer);
        }
        buffer.resize(buffer.size() * 2);
    }
#else
    return fs::read_symlink("/proc/self/exe");
#endif
}

fs::path home_dir() {
#ifdef _WIN32
    if (const char* profile = std::getenv("USERPROFILE"); profile && *profile) {
        return fs::path(profile);
    }
#else
    // An empty HOME counts as unset; the user database comes next, then the current folder.
    if (const char* home = std::getenv("HOME"); home && *home) {
        return fs::path(home);
    }
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) {
        return fs::path(pw->pw_dir);
    }
#endif
    return fs::current_path();
}

// The data folder holds the teacher's recovery copy and log: new folders are theirs alone.
fs::path created(fs::path dir) {
    file_io::create_private_folders(dir);
    return dir;
}

}  // namespace

void set_executable_dir_for_testing(const fs::path& dir) { executable_dir_override() = dir; }

fs::path executable_dir() {
    if (!executable_dir_override().empty()) {
        return executable_dir_override();
    }
    return fs::canonical(fs::absolute(running_executable())).parent_path();
}

fs::path portable_marker_path() { return executable_dir() / "portable.ini"; }

bool is_portable_mode() {
    std::error_code ec;
    // With the error code, a marker that is missing or cannot be examined reads as not portable
    // instead of throwing.
    return fs::is_regular_file(portable_marker_path(), ec);
}

fs::path data_dir_location() {
    if (is_portable_mode()) {
        return executable_dir() / "data";
    }
    // Looked at on every platform, so a set APPDATA wins over the home folder outside Windows too.
    if (const char* appdata = std::getenv("APPDATA"); appdata && *appdata) {
        return fs::path(appdata) / VENDOR_NAME / PRODUCT_NAME;
    }
    return home_dir() / ".config" / VENDOR_NAME / PRODUCT_NAME;
}

fs::path data_dir() { return created(data_dir_location()); }

fs::path logs_dir() { return created(data_dir() / "logs"); }

fs::path recovery_path() { return data_dir() / RECOVERY_FILE_NAME; }

fs::path component_library_path() { return data_dir() / COMPONENT_LIBRARY_FILE_NAME; }

fs::path settings_file_path() { return data_dir() / SETTINGS_FILE_NAME; }

std::optional<DataDirProblem> check_data_dir() {
    const fs::path folder = data_dir_location();
    try {
        data_dir();
    } catch (const fs::filesystem_error& error) {
        // Caught ahead of its base std::system_error, which carries no path.
        std::string reason = error.code().message();
        // A file in place of a folder above it is named: that is the one to move away.
        if (!error.path1().empty() && error.path1() != folder) {
            reason += " (" + file_io::path_text(error.path1()) + ")";
        }
        return DataDirProblem{folder, reason};
    } catch (const std::system_error& error) {
        return DataDirProblem{folder, error.code().message()};
    }
#ifndef _WIN32
    // Creating files in a folder takes both write and search rights; an existing folder passes the
    // creation step without either being tested.
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        return DataDirProblem{folder, std::error_code(errno, std::generic_category()).message()};
    }
#endif
    return std::nullopt;
}

}  // namespace lumora
