/*
 * Moves whole files between memory and disk, and returns from a write or copy only once the system
 * has been asked to flush it. The text overload of the write wraps its bytes in a producer and
 * runs the streaming one, while the copy ends in sync_file. Reading, streaming, syncing and
 * linking exist twice, over POSIX descriptors and over the Windows C runtime. A new or renamed
 * entry needs sync_folder as well, which acts on POSIX and does nothing on Windows.
 */
#include "services/storage/file_io.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace lumora::file_io {

namespace {

[[noreturn]] void fail(int code, const std::string& what) {
    // The codes passed in are errno values, hence the generic category. Callers save errno before
    // closing, since the close may overwrite it.
    throw std::system_error(code, std::generic_category(), what);
}

// Has the file's bytes on the disk.
void sync_file(const std::filesystem::path& path);

}  // namespace

std::filesystem::path path_from_text(std::string_view utf8) {
    // Going through char8_t makes the path read the text as UTF-8; plain char would be taken in
    // the platform's own narrow encoding.
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string path_text(const std::filesystem::path& path) {
    const std::u8string s = path.u8string();
    return std::string(s.begin(), s.end());
}

// Only the code's message: what() would also carry the step and path given to fail.
std::string describe(const std::system_error& error) { return error.code().message(); }

std::string read_file(const std::filesystem::path& path) {
    // The view is copied into the string before the temporary buffer is destroyed.
    return std::string(read_file_bytes(path).view());
}

void write_file_synced(const std::filesystem::path& path, std::string_view bytes) {
    write_file_synced(path, [bytes](const ByteSink& write) { write(bytes); });
}

void copy_file_synced(const std::filesystem::path& from, const std::filesystem::path& to) {
    namespace fs = std::filesystem;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    // Set after the copy, whose writes would otherwise leave a new time, and before the sync.
    fs::last_write_time(to, fs::last_write_time(from));
    sync_file(to);
}

#ifndef _WIN32

ByteBuffer read_file_bytes(const std::filesystem::path& path, std::size_t spare_capacity) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        fail(errno, "open " + path.string());
    }
    const auto read_some = [&](char* into, std::size_t room) {
        for (;;) {
            const ssize_t n = ::read(fd, into, room);
            if (n >= 0) {
                return static_cast<std::size_t>(n);
            }
            if (errno != EINTR) {
                const int code = errno;
                ::close(fd);
                fail(code, "read " + path.string());
            }
        }
    };
    // Sized by the file, with a little room to find its end (or that it grew meanwhile).
    std::size_t expected = 0;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_size > 0) {
        expected = static_cast<std::size_t>(info.st_size);
    }
    ByteBuffer bytes;
    // At least one spare byte, so that a 100-byte file asks for 101 and the second read meets the
    // end without growing. It also keeps the capacity above zero when the size is unknown or 0, so
    // the doubling below can make room.
    bytes.reserve(expected + std::max<std::size_t>(spare_capacity, 1));
    for (;;) {
        if (bytes.size() == bytes.capacity()) {
            bytes.reserve(bytes.capacity() * 2);
        }
        const std::size_t n = read_some(bytes.end(), bytes.capacity() - bytes.size());
        if (n == 0) {
            break;
        }
        bytes.grow_by(n);
    }
    ::close(fd);
    // A file that grew while being read may have used up the spare room: with 100 bytes expected,
    // 50 spare and 120 read, this asks for 170.
    bytes.reserve(bytes.size() + spare_capacity);
    return bytes;
}

void write_file_synced(const std::filesystem::path& path,
                       const std::function<void(const ByteSink&)>& produce) {
    // Existing content is gone as soon as this succeeds, and a later failure can leave a partial
    // file. The umask narrows the 0666.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        fail(errno, "open " + path.string());
    }
    auto fail_closing = [&](const char* step) {
        const int code = errno;
        ::close(fd);
        fail(code, std::string(step) + " " + path.string());
    };
    // Set when the sink has already closed fd. The handler below must not close it again, as the
    // number may by then belong to another open file.
    bool write_failed = false;
    std::size_t written = 0;
    std::size_t flushing = 0;  // where the writing back to the disk was last started
    const ByteSink write = [&](std::string_view bytes) {
        const char* p = bytes.data();
        std::size_t left = bytes.size();
        while (left > 0) {
            const ssize_t n = ::write(fd, p, left);
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                write_failed = true;
                fail_closing("write");
            }
            // The system may take fewer bytes than offered: if 6 of 10 go, the loop offers the
            // last 4.
            p += n;
            left -= static_cast<std::size_t>(n);
            written += static_cast<std::size_t>(n);
        }
#ifdef __linux__
        // Starts writing back what is written so far, so the disk works while the rest of the
        // text is made and the fsync at the end has little left to wait for.
        constexpr std::size_t EARLY = 4 << 20;
        // Counted across calls: with pieces of 3 MiB the first starts nothing, and the second
        // brings the total to 6 MiB and starts all 6.
        if (written - flushing >= EARLY) {
            ::sync_file_range(fd, static_cast<off_t>(flushing),
                              static_cast<off_t>(written - flushing), SYNC_FILE_RANGE_WRITE);
            flushing = written;
        }
#endif
    };
    try {
        produce(write);
    } catch (...) {
        if (!write_failed) {
            ::close(fd);
        }
        throw;
    }
    if (::fsync(fd) != 0) {
        fail_closing("fsync");
    }
    // Some file systems report a failed write only at close, so its result counts too.
    if (::close(fd) != 0) {
        fail(errno, "close " + path.string());
    }
}

namespace {

void sync_file(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        fail(errno, "open " + path.string());
    }
    if (::fsync(fd) != 0) {
        const int code = errno;
        ::close(fd);
        fail(code, "fsync " + path.string());
    }
    ::close(fd);
}

}  // namespace

bool hard_link(const std::filesystem::path& existing, const std::filesystem::path& name) noexcept {
    // Without the flag, a symbolic link at existing could itself get the second name instead of
    // its target.
    return ::linkat(AT_FDCWD, existing.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

void sync_folder(const std::filesystem::path& folder) noexcept {
    // A bare file name has an empty parent path, which stands for the current folder but cannot be
    // opened as such.
    const std::filesystem::path target = folder.empty() ? std::filesystem::path(".") : folder;
    const int fd = ::open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

#else

ByteBuffer read_file_bytes(const std::filesystem::path& path, std::size_t spare_capacity) {
    std::FILE* f = ::_wfopen(path.c_str(), L"rb");
    if (!f) {
        fail(errno, "open " + path.string());
    }
    ByteBuffer bytes;
    char buffer[1 << 16];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        bytes.append(std::string_view(buffer, n));
    }
    // fread returns 0 both at the end and on an error; only ferror tells them apart.
    const bool failed = std::ferror(f) != 0;
    const int code = errno;
    std::fclose(f);
    if (failed) {
        fail(code, "read " + path.string());
    }
    bytes.reserve(bytes.size() + spare_capacity);
    return bytes;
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
        // After the first failure later pieces are skipped and its code is kept. The sink does not
        // throw here, so produce runs to its end and the error is raised after the close.
        if (ok && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
            ok = false;
            code = errno;
        }
    };
    try {
        produce(write);
    } catch (...) {
        std::fclose(f);
        throw;
    }
    // fflush empties the runtime's buffer into the system, and only then can _commit put those
    // bytes on the disk.
    if (ok && (std::fflush(f) != 0 || ::_commit(::_fileno(f)) != 0)) {
        ok = false;
        code = errno;
    }
    // fclose comes first in the condition so that it runs even after a failure; an earlier code
    // wins over its own.
    if (std::fclose(f) != 0 || !ok) {
        fail(ok ? errno : code, "write " + path.string());
    }
}

namespace {

void sync_file(const std::filesystem::path& path) {
    // Opened for writing although nothing is written, because Windows flushes only a handle with
    // write access.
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

}  // namespace

bool hard_link(const std::filesystem::path& existing, const std::filesystem::path& name) noexcept {
    std::error_code ec;
    // Resolves symbolic links first, so the new name is given to the real file; a missing file
    // sets ec and no link is tried.
    const std::filesystem::path target = std::filesystem::canonical(existing, ec);
    if (!ec) {
        std::filesystem::create_hard_link(target, name, ec);
    }
    return !ec;
}

void sync_folder(const std::filesystem::path&) noexcept {
    // Windows makes a completed MoveFileEx durable with the file itself.
}

#endif

}  // namespace lumora::file_io
