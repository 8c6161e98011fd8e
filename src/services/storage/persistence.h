#pragma once
// Lesson files: reading with every check before anything is built, and atomic, durable saving.
// Every refusal is a LessonFileError whose text is the sentence for the teacher.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "components/components.h"
#include "core/errors.h"
#include "core/fields.h"
#include "services/storage/lesson_backup.h"

namespace lumora {

// The largest lesson file read (2 GiB, far beyond a lesson of a hundred embedded pictures): a
// larger one "could not be read" rather than fill the memory.
inline constexpr std::size_t MAX_LESSON_FILE_BYTES = std::size_t{1} << 31;

// Reads, checks and builds a lesson; LessonFileError on any refusal. Never writes.
LessonPtr load_lesson(const std::string& path);
// The current board of a lesson file, or the board of a legacy file.
BoardPtr load_board(const std::string& path);

// Refuses a lesson with an integrity error before anything is created; then writes a new
// sibling of a unique name to the disk, puts the old file in place as "<path>.bak" (whole or not
// at all; a failure there is ignored; a name too long for ".bak" is shortened, see backup_path) and renames the sibling onto the path. LessonFileError on a
// refusal or a write failure; a folder that cannot be created reaches the caller as the
// std::filesystem::filesystem_error itself.
void save_lesson(const Lesson& lesson, const std::string& path);
// The same with the backup prepared by the given steps.
void save_lesson(const Lesson& lesson, const std::string& path, const BackupSteps& backup_steps);
// A one-board lesson document replacing the file at path the same way, without a backup; a
// write failure reaches the caller as std::system_error and leaves the old file as it was.
void save_board(const BoardPtr& board, const std::string& path);

// What tells one version of a file on the disk from another: the file itself (device and
// inode), its size and its modification time. A save by another copy of the program, a file
// copied over it or a synced folder updating it changes at least one of them.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modified_ns = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};
// The stamp of the regular file at path; none when no regular file is there (or it cannot be
// examined).
std::optional<FileStamp> file_stamp(const std::string& path);

// ---- Steps of the reading road, shared with the recovery copy and the fuzz target ----------

// The file's top-level object after the raw document checks.
Fields read_json(const std::string& path);
// The same from bytes already read.
Fields read_json_bytes(std::string_view bytes);
// Builds and gates the lesson of a document that passed the raw checks.
LessonPtr lesson_from_document(Fields document);

void validate_raw_document(const Fields& document);
void validate_raw_components(const Fields& components, const std::string& location,
                             std::set<std::string>& seen_ids);
// Refuses a lesson with an integrity error: "The lesson cannot be <action> safely ...".
void validate_model(const Lesson& lesson, std::string_view action);

}  // namespace lumora
