#include "services/storage/lesson_backup.h"

#include <system_error>

#include "platform/file_io.h"

namespace lumora {

namespace fs = std::filesystem;

const BackupSteps& system_backup_steps() {
    static const BackupSteps steps{file_io::hard_link, file_io::copy_file_synced};
    return steps;
}

fs::path backup_staging_path(const fs::path& backup) {
    fs::path staging = backup;
    staging += ".tmp";
    return staging;
}

void refresh_backup(const fs::path& original, const fs::path& backup,
                    const BackupSteps& steps) noexcept {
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
        fs::rename(staging, backup);
    } catch (...) {
    }
    // Also after a rename: when the backup already was this very file (a save that stopped
    // just after its backup step), the rename leaves both names in place.
    fs::remove(staging, ec);
}

}  // namespace lumora
