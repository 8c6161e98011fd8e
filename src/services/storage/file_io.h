#pragma once
// Whole-file reads and durable writes. Failures are std::system_error carrying the operating
// system's code, so callers can put the system's own description after their lead-in.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "core/byte_buffer.h"

namespace lumora::file_io {

// Paths and their text form: text is UTF-8 on every platform.
std::filesystem::path path_from_text(std::string_view utf8);
std::string path_text(const std::filesystem::path& path);

// The whole file as bytes.
std::string read_file(const std::filesystem::path& path);
// The same without filling a string first, in a buffer with room for spare_capacity more.
ByteBuffer read_file_bytes(const std::filesystem::path& path, std::size_t spare_capacity = 0);

// Creates or truncates the file, writes the bytes and has them on the disk before returning.
void write_file_synced(const std::filesystem::path& path, std::string_view bytes);
// The same with the bytes handed to the sink piece by piece by produce, so a large text needs
// no buffer of its own size. An exception from produce closes the file and reaches the caller.
using ByteSink = std::function<void(std::string_view)>;
void write_file_synced(const std::filesystem::path& path,
                       const std::function<void(const ByteSink&)>& produce);

// Gives the file at existing a second name (a symbolic link is followed), without copying a
// byte; false when the file system refuses (no hard links, another device, a name taken).
bool hard_link(const std::filesystem::path& existing, const std::filesystem::path& name) noexcept;
// Copies the file's bytes, permissions and modification time, and has the copy on the disk
// before returning. Failures are std::system_error; a partial copy may be left at to.
void copy_file_synced(const std::filesystem::path& from, const std::filesystem::path& to);

// Makes a rename or creation inside the folder survive a power cut. Best effort: the change
// itself has already happened, so a failure here is not reported.
void sync_folder(const std::filesystem::path& folder) noexcept;

// The system's description of an error, for the texts the teacher reads.
std::string describe(const std::system_error& error);

}  // namespace lumora::file_io
