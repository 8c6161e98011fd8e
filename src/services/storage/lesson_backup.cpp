#include "services/storage/lesson_backup.h"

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

fs::path backup_staging_path(const fs::path& backup) {
    fs::path staging = backup;
    staging += ".tmp";
    return staging;
}

void refresh_backup(const fs::path& original, const fs::path& backup, const BackupSteps& steps,
                    ReplacedFile* replaced) noexcept {
    const fs::path staging = backup_staging_path(backup);
    std::error_code ec;
    fs::remove(staging, ec);
    if (!fs::is_regular_file(original, ec)) {
        return;
    }
    try {
        if (!steps.link(original, staging)) {
            steps.copy(original, staging);
        }
        ReplacedFile here;
        (replaced ? *replaced : here).hold(backup);
        fs::rename(staging, backup);
    } catch (...) {
    }
    // Also after a rename: when the backup already was this very file (a save that stopped
    // just after its backup step), the rename leaves both names in place.
    fs::remove(staging, ec);
}

}  // namespace lumora
