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

// The backup beside a lesson file: "<name>.bak". Where that would pass the folder's limit on
// names, the name is cut short and a mark of the whole name keeps it apart from the backups of
// other long names that start alike: "<start of name>.<8 hex digits>.bak".
std::filesystem::path backup_path(const std::filesystem::path& lesson);

// A new name, unique to this save, where the next backup is prepared: the backup's name as
// file_io::replace_file names its siblings, so that what a stopped save left there is found
// and removed as any abandoned sibling is.
std::filesystem::path backup_staging_path(const std::filesystem::path& backup);

// A file whose last name a save takes away, held open until it is dropped, and then closed by
// a worker: the file system frees a file's blocks when its last name and its last opening go,
// tens of milliseconds for a lesson with pictures, which the teacher need not wait for. Held
// until the save has synced its own renames, the freeing does not delay those either.
class ReplacedFile {
public:
    ReplacedFile() = default;
    ReplacedFile(const ReplacedFile&) = delete;
    ReplacedFile& operator=(const ReplacedFile&) = delete;
    ~ReplacedFile();
    // Opens the file at path, when nothing is held yet and it can be opened.
    void hold(const std::filesystem::path& path);

private:
    int fd_ = -1;
};

// Makes backup hold the file now at original (when it is a regular file). Staging files left by
// earlier saves that stopped are removed first, never one that another save still prepares. Any
// failure is ignored: the earlier backup stays as it was and no staging file is left behind. The backup it replaces is held by replaced,
// when given, else let go before it returns.
void refresh_backup(const std::filesystem::path& original, const std::filesystem::path& backup,
                    const BackupSteps& steps = system_backup_steps(),
                    ReplacedFile* replaced = nullptr) noexcept;

}  // namespace lumora
