#include "services/storage/app_paths.h"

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
    return fs::is_regular_file(portable_marker_path(), ec);
}

fs::path data_dir() {
    if (is_portable_mode()) {
        return created(executable_dir() / "data");
    }
    if (const char* appdata = std::getenv("APPDATA"); appdata && *appdata) {
        return created(fs::path(appdata) / VENDOR_NAME / PRODUCT_NAME);
    }
    return created(home_dir() / ".config" / VENDOR_NAME / PRODUCT_NAME);
}

fs::path logs_dir() { return created(data_dir() / "logs"); }

fs::path recovery_path() { return data_dir() / "lesson-recovery.json"; }

fs::path component_library_path() { return data_dir() / "component-library.json"; }

fs::path settings_file_path() { return data_dir() / "settings.ini"; }

}  // namespace lumora
