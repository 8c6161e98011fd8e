#pragma once
// The file side of table files: reads with a size cap, and writes that never leave a
// half-written file in the place of the old one.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "services/storage/file_io.h"

namespace lumora::table_file_io {

// The file's bytes, or no value when it holds more than `limit` bytes (found before reading
// more than limit + 1 of them). Failures are std::system_error.
std::optional<std::string> read_file_capped(const std::filesystem::path& path, std::size_t limit);

// Writes what produce hands to the sink into a new sibling created exclusively (a plain
// create's mode), has it on the disk and renames it onto path. On any failure, an exception
// from produce included, the sibling is removed and path is as it was. Failures of the file
// system are std::system_error.
void replace_file(const std::filesystem::path& path,
                  const std::function<void(const file_io::ByteSink&)>& produce);

}  // namespace lumora::table_file_io
