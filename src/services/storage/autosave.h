#pragma once
// The recovery copy: unsaved work kept safe between runs. A lesson that fails the integrity
// checks is never written over the last good copy, and a copy whose lesson fails them is never
// handed back.
#include <optional>
#include <string>
#include <utility>

#include "components/models.h"

namespace lumora {

// Writes the recovery file at path (private to the user) into a new sibling of a unique name,
// which is on the disk before it is renamed onto the old copy; a private copy there that holds
// the same bytes already is left as it is. source_path is the lesson file the work belongs to,
// if any.
void save_recovery(const Lesson& lesson, const std::string& path,
                   const std::optional<std::string>& source_path = std::nullopt);
// The lesson read back and its source path (none unless it is non-empty text).
std::pair<LessonPtr, std::optional<std::string>> load_recovery(const std::string& path);
// Removes the file; a missing file is no error.
void delete_recovery(const std::string& path);
// True when a regular file exists at path.
bool recovery_exists(const std::string& path);

// ValueError listing up to five integrity errors when the lesson has any.
void assert_recovery_safe(const Lesson& lesson);

}  // namespace lumora
