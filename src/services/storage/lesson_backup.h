#pragma once
// The ".bak" beside a lesson file: the version a save replaces, put in place whole or not at
// all. It is prepared under a staging name and renamed onto the backup in one step, so a save
// that stops at any moment leaves the earlier backup as it was.
#include <filesystem>
#include <functional>

namespace lumora {

// How the backup is prepared at the staging name; tests replace a step to make it fail or stop
// part way.
struct BackupSteps {
    // Gives the existing file a second name without copying it; false when the file system
    // refuses, and the copy is made instead.
    std::function<bool(const std::filesystem::path& existing, const std::filesystem::path& name)>
        link;
    // A whole copy with the file's permissions and modification time, on the disk; throws on
    // failure.
    std::function<void(const std::filesystem::path& from, const std::filesystem::path& to)> copy;
};

// Hard link where the file system allows, else a synced copy.
const BackupSteps& system_backup_steps();

// "<backup>.tmp": where the next backup is prepared.
std::filesystem::path backup_staging_path(const std::filesystem::path& backup);

// Makes backup hold the file now at original (when it is a regular file). A staging file left by
// an earlier save that stopped is removed first. Any failure is ignored: the earlier backup stays
// as it was and no staging file is left behind.
void refresh_backup(const std::filesystem::path& original, const std::filesystem::path& backup,
                    const BackupSteps& steps = system_backup_steps()) noexcept;

}  // namespace lumora
