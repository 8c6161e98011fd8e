// The file layer on Windows.
#ifdef _WIN32

#include "platform/file_io.h"

#include <cerrno>
#include <cstdio>
#include <limits>
#include <optional>
#include <system_error>

#include <fcntl.h>
#include <io.h>

#include "platform/file_io_detail.h"

namespace lumora::file_io {

namespace fs = std::filesystem;

using detail::unique_sibling;

// Yields nullopt once more than limit bytes have been read; a file of exactly limit bytes is still
// returned. With a limit of 10, 10 bytes come back and 11 do not.
std::optional<ByteBuffer> read_file_capped_bytes(const fs::path& path, std::size_t limit,
                                                 std::size_t spare_capacity) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    // A status error leaves both tests false, so a missing file goes on to _wfopen, whose errno
    // names the reason. Directories are caught here because opening one there would only report a
    // denied access.
    if (fs::is_directory(status)) fail(EISDIR, "read " + path.string());
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        throw std::system_error(not_a_regular_file(), "read " + path.string());
    }
    std::FILE* f = ::_wfopen(path.c_str(), L"rb");
    if (!f) {
        fail(errno, "open " + path.string());
    }
    ByteBuffer bytes;
    char buffer[1 << 16];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        bytes.append(std::string_view(buffer, n));
        // Tested after each chunk, so at most one buffer (65536 bytes) beyond limit is ever held,
        // however large the file is.
        if (bytes.size() > limit) {
            std::fclose(f);
            return std::nullopt;
        }
    }
    const bool failed = std::ferror(f) != 0;
    // Taken before fclose, which may change errno.
    const int code = errno;
    std::fclose(f);
    if (failed) {
        fail(code, "read " + path.string());
    }
    bytes.reserve(bytes.size() + spare_capacity);
    return bytes;
}

ByteBuffer read_file_bytes(const std::filesystem::path& path, std::size_t spare_capacity) {
    // The size can't exceed this limit in practice, so the nullopt path is never taken and the
    // dereference holds.
    return *read_file_capped_bytes(path, std::numeric_limits<std::size_t>::max() - 1,
                                   spare_capacity);
}

void write_file_synced(const std::filesystem::path& path,
                       const std::function<void(const ByteSink&)>& produce) {
    std::FILE* f = ::_wfopen(path.c_str(), L"wb");
    if (!f) {
        fail(errno, "open " + path.string());
    }
    bool ok = true;
    int code = 0;
    const ByteSink write = [&](std::string_view bytes) {
        // After the first failed write the later chunks are dropped and the first errno is kept.
        // produce isn't told and runs to its end; the failure surfaces below.
        if (ok && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
            ok = false;
            code = errno;
        }
    };
    try {
        produce(write);
    } catch (...) {
        // The partly written file stays on disk here; replace_file is the one that removes it.
        std::fclose(f);
        throw;
    }
    // fflush must come first: it hands the stdio buffer to the system, and _commit then forces
    // what the system has to disk.
    if (ok && (std::fflush(f) != 0 || ::_commit(::_fileno(f)) != 0)) {
        ok = false;
        code = errno;
    }
    // fclose stands first so that it runs even after a failure. When ok still holds, the close
    // itself failed and errno is its own; otherwise the saved code is reported.
    if (std::fclose(f) != 0 || !ok) {
        fail(ok ? errno : code, "write " + path.string());
    }
}


// The new content is completed and synced under the sibling's name before path is touched, so a
// throw from produce or before_replace leaves the old file as it was.
void replace_file(const fs::path& path, const std::function<void(const ByteSink&)>& produce,
                  const ReplaceOptions& options) {
    const fs::path sibling = unique_sibling(path);
    try {
        write_file_synced(sibling, produce);
        if (options.before_replace) {
            options.before_replace();
        }
        fs::rename(sibling, path);
    } catch (...) {
        // Collects a removal error, so that the exception being handled is the one the caller
        // gets.
        std::error_code ignored;
        fs::remove(sibling, ignored);
        throw;
    }
}

void create_private_folders(const fs::path& folder) {
    // The user's profile folders are private to the user already.
    fs::create_directories(folder);
}

namespace detail {

void sync_file(const std::filesystem::path& path) {
    // _commit needs a descriptor open for writing, though nothing is written here.
    const int fd = ::_wopen(path.c_str(), _O_RDWR | _O_BINARY);
    if (fd < 0) {
        fail(errno, "open " + path.string());
    }
    if (::_commit(fd) != 0) {
        const int code = errno;
        ::_close(fd);
        fail(code, "flush " + path.string());
    }
    ::_close(fd);
}

}  // namespace detail

bool hard_link(const std::filesystem::path& existing, const std::filesystem::path& name) noexcept {
    std::error_code ec;
    // Resolves symbolic links first, so the new name is tied to the file itself. A missing file
    // fails here and no link is tried.
    const std::filesystem::path target = std::filesystem::canonical(existing, ec);
    if (!ec) {
        std::filesystem::create_hard_link(target, name, ec);
    }
    return !ec;
}

void sync_folder(const std::filesystem::path&) noexcept {
    // Windows makes a completed MoveFileEx durable with the file itself.
}

std::size_t name_limit(const std::filesystem::path&) noexcept { return 255; }

// A sibling being written is open, and Windows refuses to remove an open file: the open itself
// holds it.
SiblingHold::SiblingHold(const std::filesystem::path&, int) : held_(true) {}
SiblingHold::~SiblingHold() = default;

UpdateLock::UpdateLock(const std::filesystem::path&) {}
UpdateLock::~UpdateLock() = default;

namespace detail {

// A sibling being written is open, and Windows refuses to remove an open file.
void remove_if_abandoned(const std::filesystem::path& sibling) {
    std::error_code ec;
    // symlink_status judges the name itself, so a symbolic link is left alone whatever it points
    // to. Errors are dropped: a sibling that can't be removed just stays.
    if (fs::is_regular_file(fs::symlink_status(sibling, ec))) {
        fs::remove(sibling, ec);
    }
}

}  // namespace detail

}  // namespace lumora::file_io

#endif
