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
// letters or digits>.tmp", and none that a replacement still writes. replace_file does this
// first; opening a file the program replaces may do it too. Failures are not reported.
void remove_stale_siblings(const std::filesystem::path& target) noexcept;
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
