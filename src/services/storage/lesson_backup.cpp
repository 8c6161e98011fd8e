#include "services/storage/lesson_backup.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>

#include "core/worker_pool.h"
#include "platform/file_io.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace lumora {

namespace fs = std::filesystem;

ReplacedFile::~ReplacedFile() {
#ifndef _WIN32
    if (fd_ < 0) {
        return;
    }
    try {
        WorkerPool::shared().submit([fd = fd_] { ::close(fd); });
    } catch (...) {
        ::close(fd_);
    }
#endif
}

void ReplacedFile::hold(const fs::path& path) {
#ifndef _WIN32
    if (fd_ < 0) {
        fd_ = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    }
#else
    (void)path;
#endif
}

const BackupSteps& system_backup_steps() {
    static const BackupSteps steps{file_io::hard_link, file_io::copy_file_synced};
    return steps;
}

namespace {

// FNV-1a: the same mark for the same name on every run and every system.
std::uint32_t name_mark(std::string_view name) {
    std::uint32_t hash = 2166136261u;
    for (const char c : name) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    return hash;
}

}  // namespace

fs::path backup_path(const fs::path& lesson) {
    const std::string name = file_io::path_text(lesson.filename());
    const std::size_t limit =
        file_io::name_limit(lesson.parent_path().empty() ? fs::path(".") : lesson.parent_path());
    static constexpr std::size_t BAK = 4;        // ".bak"
    static constexpr std::size_t MARK = 1 + 8;  // "." and eight hex digits
    if (name.size() + BAK <= limit) {
        fs::path backup = lesson;
        backup += ".bak";
        return backup;
    }
    char mark[9];
    std::snprintf(mark, sizeof mark, "%08x", static_cast<unsigned>(name_mark(name)));
    const std::size_t room = limit > BAK + MARK ? limit - BAK - MARK : 1;
    return lesson.parent_path() /
           file_io::path_from_text(std::string(file_io::name_start(name, room)) + "." + mark +
                                   ".bak");
}

fs::path backup_staging_path(const fs::path& backup) { return file_io::fresh_sibling_name(backup); }

void refresh_backup(const fs::path& original, const fs::path& backup, const BackupSteps& steps,
                    ReplacedFile* replaced) noexcept {
    file_io::remove_stale_siblings(backup);
    std::error_code ec;
    if (!fs::is_regular_file(original, ec)) {
        return;
    }
    fs::path staging;
    try {
        // Another running copy may be cleaning up abandoned staging files: a new one is held
        // from when it is made, and made again should a cleaner take it first.
        for (int attempt = 0; attempt < 4; ++attempt) {
            staging = backup_staging_path(backup);
            if (!steps.link(original, staging)) {
                steps.copy(original, staging);
            }
            const file_io::SiblingHold hold(staging);
            if (!hold.held()) {
                fs::remove(staging, ec);
                continue;
            }
            ReplacedFile here;
            (replaced ? *replaced : here).hold(backup);
            fs::rename(staging, backup);
            // Also after a rename: when the backup already was this very file (a save that
            // stopped just after its backup step), the rename leaves both names in place.
            fs::remove(staging, ec);
            return;
        }
    } catch (...) {
    }
    if (!staging.empty()) {
        fs::remove(staging, ec);
    }
}

}  // namespace lumora
