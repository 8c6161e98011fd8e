#pragma once
// The recovery copy: unsaved work kept safe between runs. A lesson that fails the integrity
// checks is never written over the last good copy, and a copy whose lesson fails them is never
// handed back.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "components/models.h"
#include "platform/file_lock.h"

namespace lumora {

// The recovery copy of a lesson as it stood when taken: checked and taken on the window's
// thread at the cost of the lesson's form without its image text (each picture's text is
// held by its own buffer, which never changes), then written on any thread while the lesson
// goes on changing. Copies share what they hold, so one is cheap to pass on.
class RecoveryCopy {
public:
    // The ValueError of assert_recovery_safe when the lesson may not replace the copy. Running
    // timers catch up, as the dictionary form makes them.
    RecoveryCopy(const Lesson& lesson, const std::optional<std::string>& source_path);

    // Ways in for the one who writes: each may throw to stop the write, and the old copy
    // then stays as it was.
    struct Hooks {
        // Before each piece of the text is compared or written.
        std::function<void()> piece;
        // Once the new file is on the disk, just before it takes the copy's name.
        std::function<void()> before_naming;
    };
    // Writes it as save_recovery does, and says the same.
    bool write(const std::string& path, const Hooks& hooks = {}) const;

private:
    class Form;
    std::shared_ptr<const Form> form_;
};

// Writes the recovery file at path (private to the user) into a new sibling of a unique name,
// which is on the disk before it is renamed onto the old copy; a private copy there that holds
// the same bytes already is left as it is. source_path is the lesson file the work belongs to,
// if any. True when the file was written, false when it already held this lesson.
bool save_recovery(const Lesson& lesson, const std::string& path,
                   const std::optional<std::string>& source_path = std::nullopt);
// The lesson read back and its source path (none unless it is non-empty text).
std::pair<LessonPtr, std::optional<std::string>> load_recovery(const std::string& path);
// Removes the file; a missing file is no error.
void delete_recovery(const std::string& path);
// True when a regular file exists at path.
bool recovery_exists(const std::string& path);

// ValueError listing up to five integrity errors when the lesson has any.
void assert_recovery_safe(const Lesson& lesson);

// ---- One recovery file for each running copy of the program ----
// A running copy writes its own recovery file and holds that file's lock while it runs, so no
// copy touches the live work of another. Slot 1 is the plain path a single copy has always
// used ("lesson-recovery.json"); a copy started while slot 1 is held takes slot 2 beside it
// ("lesson-recovery-2.json"), and so on. The lock of a slot is the file of the same stem with
// ".lock" as its extension, kept for good. A recovery file whose lock is free belongs to a
// copy that has ended: it is work for the next start to offer.

// The recovery file of the slot, beside `first` (the path of slot 1).
std::filesystem::path recovery_slot_path(const std::filesystem::path& first, int slot);

// A slot whose lock this process holds: its file is this process's to write, offer or remove.
struct RecoverySlot {
    int number = 1;
    std::filesystem::path file;
    file_io::FileLock lock;
};

// The lowest slot beside first whose lock is free; with only_unused, the lowest whose lock is
// free and which holds no recovery file: a copy that did not offer the files there at its
// start must not write over work that no start has offered yet. A std::system_error when no
// slot can be locked there (the folder missing or read-only, a file system without locks).
RecoverySlot claim_recovery_slot(const std::filesystem::path& first, bool only_unused = false);

// Whether the slot's lock file is still the one locked: false once the data folder was
// deleted or the lock file replaced, when another copy can take the same slot.
bool recovery_slot_held(const RecoverySlot& slot);

// The recovery files beside first left by copies that have ended, their locks now held, in
// slot order, leaving out the slot `except`; `running` gets the files that running copies
// hold, which nothing may touch. A file whose lock cannot be had either way counts as held.
std::vector<RecoverySlot> claim_ended_recovery_copies(
    const std::filesystem::path& first, int except,
    std::vector<std::filesystem::path>* running = nullptr);

}  // namespace lumora
