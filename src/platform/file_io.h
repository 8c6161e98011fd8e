#pragma once
// Whole-file reads and durable writes. Failures are std::system_error carrying the operating
// system's code, so callers can put the system's own description after their lead-in.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "core/byte_buffer.h"

namespace lumora::file_io {

// Paths and their text form: text is UTF-8 on every platform.
std::filesystem::path path_from_text(std::string_view utf8);
std::string path_text(const std::filesystem::path& path);

// Throws the std::system_error of a failed system call: its code and what was being done.
[[noreturn]] void fail(int code, const std::string& what);

#ifndef _WIN32
// Closes the descriptor when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd();
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Closes now and reports the close's own failure (0 or -1 with errno).
    int release_close();

private:
    int fd_;
};
#endif

// The code of a file that is a device, a pipe or a folder where a regular file was wanted.
std::error_code not_a_regular_file();

// Every whole-file read opens the file without blocking and reads it only when it is a regular
// file: a device or a pipe is not_a_regular_file() and a folder EISDIR, and neither is read.

// A regular file's bytes, or no value when it holds more than `limit` bytes (found before
// reading more than limit + 1 of them).
std::optional<std::string> read_file_capped(const std::filesystem::path& path, std::size_t limit);
// The same without filling a string first, in a buffer with room for spare_capacity more.
std::optional<ByteBuffer> read_file_capped_bytes(const std::filesystem::path& path,
                                                 std::size_t limit,
                                                 std::size_t spare_capacity = 0);
// The whole regular file, however large.
std::string read_file(const std::filesystem::path& path);
ByteBuffer read_file_bytes(const std::filesystem::path& path, std::size_t spare_capacity = 0);

// Creates or truncates the file, writes the bytes and has them on the disk before returning.
void write_file_synced(const std::filesystem::path& path, std::string_view bytes);
// The same with the bytes handed to the sink piece by piece by produce, so a large text needs
// no buffer of its own size. An exception from produce closes the file and reaches the caller.
using ByteSink = std::function<void(std::string_view)>;
void write_file_synced(const std::filesystem::path& path,
                       const std::function<void(const ByteSink&)>& produce);

// Replaces the file at path only once a new one is complete: what produce hands to the sink
// goes into a new sibling created exclusively under a unique name (a link or file planted
// there is never written through), which is had on the disk, then before_replace runs, then
// the sibling is renamed onto path. On any failure (an exception from produce or
// before_replace included) the sibling is removed and path is as it was. `mode` is the new
// file's (less the umask).
struct ReplaceOptions {
    unsigned mode = 0666;
    std::function<void()> before_replace = nullptr;
};
void replace_file(const std::filesystem::path& path,
                  const std::function<void(const ByteSink&)>& produce,
                  const ReplaceOptions& options = {});
void replace_file(const std::filesystem::path& path, std::string_view bytes,
                  const ReplaceOptions& options = {});
// Removes the siblings that replacements of target stopped part way (the process killed) left
// behind: only regular files of this user named as replace_file names them, "<name>.<12
// letters or digits>.tmp", and none that a writer (in this or another running copy of the
// program) still holds. replace_file does this first; opening a file the program replaces may
// do it too. Failures are not reported.
void remove_stale_siblings(const std::filesystem::path& target) noexcept;

// The longest file name the folder's file system takes, in bytes: its own limit, and never more
// than 255, which every common file system takes whatever the characters.
std::size_t name_limit(const std::filesystem::path& folder) noexcept;
// The longest start of the UTF-8 text that is at most `bytes` long and ends between characters.
std::string_view name_start(std::string_view name, std::size_t bytes) noexcept;
// A new name beside target as replace_file names its siblings, "<name>.<12 letters or
// digits>.tmp", with the name cut short where the whole would pass the folder's limit (the
// random letters keep it unique). Nothing is created.
std::filesystem::path fresh_sibling_name(const std::filesystem::path& target);

// Holds a file that a writer is about to give its final name (a sibling it made, or a second
// name of an existing file), so that no cleaner of abandoned siblings takes it meanwhile.
// Taken on the name just made (and, when given, the descriptor it was made with); held() is
// false when the name no longer names that file (a cleaner took it before the hold began), and
// the writer makes another.
class SiblingHold {
public:
    explicit SiblingHold(const std::filesystem::path& sibling, int made = -1);
    ~SiblingHold();
    SiblingHold(const SiblingHold&) = delete;
    SiblingHold& operator=(const SiblingHold&) = delete;
    bool held() const { return held_; }

private:
    int fd_ = -1;
    bool held_ = false;
};

// Held while a file shared by running copies of the program (settings, presets) is read,
// changed and replaced whole: another copy doing the same waits, then reads what this one
// wrote, so neither writes over the other's change. The lock follows the name: a replacement
// that renamed a new file onto the name while this copy waited is locked again. A missing file
// is created empty (0600) to carry the lock. Best effort: where the file cannot be opened or
// locked (a folder in its place, a file system without locks) nothing is held and the caller
// goes on.
class UpdateLock {
public:
    explicit UpdateLock(const std::filesystem::path& path);
    ~UpdateLock();
    UpdateLock(const UpdateLock&) = delete;
    UpdateLock& operator=(const UpdateLock&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};
// For tests: where replace_file's siblings are created, one call per attempt (random names
// again when empty).
void set_sibling_names_for_testing(
    std::function<std::filesystem::path(const std::filesystem::path& target)> names);

// Makes the folder (and its parents) when missing, new ones private to the user (0700); a
// folder that exists keeps the mode its owner gave it.
void create_private_folders(const std::filesystem::path& folder);

// Gives the file at existing a second name (a symbolic link is followed), without copying a
// byte; false when the file system refuses (no hard links, another device, a name taken).
bool hard_link(const std::filesystem::path& existing, const std::filesystem::path& name) noexcept;
// Copies the file's bytes, permissions and modification time to a new file at `to` (a name
// already taken is a failure), and has the copy on the disk before returning. Failures are
// std::system_error; a partial copy may be left at to.
void copy_file_synced(const std::filesystem::path& from, const std::filesystem::path& to);

// Makes a rename or creation inside the folder survive a power cut. Best effort: the change
// itself has already happened, so a failure here is not reported.
void sync_folder(const std::filesystem::path& folder) noexcept;

// The system's description of an error, for the texts the teacher reads.
std::string describe(const std::system_error& error);

}  // namespace lumora::file_io
