// The file layer on POSIX systems.
#ifndef _WIN32

#include "platform/file_io.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <optional>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_io_detail.h"

namespace lumora::file_io {

namespace fs = std::filesystem;

using detail::unique_sibling;

namespace {

bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_ino == b.st_ino && a.st_dev == b.st_dev;
}

}  // namespace

namespace detail {

// Removes a sibling only when it is a regular file of this user that no writer still holds:
// a writer holds a lock on its sibling until the sibling has its final name, and the lock goes
// with the writer, however it ends.
void remove_if_abandoned(const fs::path& sibling) {
    struct stat named {};
    if (::lstat(sibling.c_str(), &named) != 0 || !S_ISREG(named.st_mode) ||
        named.st_uid != ::geteuid()) {
        return;
    }
    Fd fd(::open(sibling.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY));
    struct stat opened {};
    if (fd.get() < 0 || ::fstat(fd.get(), &opened) != 0 || !same_file(opened, named) ||
        ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        return;
    }
    // A writer may have given the file its final name just before the lock was had: then the
    // sibling's name is gone.
    struct stat now {};
    if (::lstat(sibling.c_str(), &now) != 0 || !same_file(now, opened)) {
        return;
    }
    ::unlink(sibling.c_str());
}

}  // namespace detail

std::size_t name_limit(const fs::path& folder) noexcept {
    constexpr std::size_t MOST = 255;
    const long limit = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? std::min<std::size_t>(MOST, static_cast<std::size_t>(limit)) : MOST;
}

SiblingHold::SiblingHold(const fs::path& sibling, int made) {
    fd_ = ::open(sibling.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY);
    if (fd_ < 0) {
        return;
    }
    // Where the file system has no locks, no cleaner can take one either, and so none removes
    // the sibling: the name check below is then all that is needed.
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
    struct stat opened {};
    struct stat named {};
    struct stat writing {};
    held_ = ::fstat(fd_, &opened) == 0 && ::lstat(sibling.c_str(), &named) == 0 &&
            same_file(opened, named) &&
            (made < 0 || (::fstat(made, &writing) == 0 && same_file(opened, writing)));
}

SiblingHold::~SiblingHold() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

UpdateLock::UpdateLock(const fs::path& path) {
    // A replacement may put a new file at the name while this copy waits for the old one's
    // lock: the new one is locked then. Another copy saving again and again may win the new
    // one several times over, and each time it has written; the bound is only against a name
    // whose files come and go without end.
    for (int attempt = 0; attempt < 10000; ++attempt) {
        const int fd = ::open(path.c_str(),
                              O_RDONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY,
                              0600);
        if (fd < 0) {
            return;
        }
        struct stat opened {};
        int locked = -1;
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode)) {
            while ((locked = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
            }
        }
        struct stat named {};
        if (locked == 0 && ::lstat(path.c_str(), &named) == 0 && same_file(opened, named)) {
            fd_ = fd;
            return;
        }
        ::close(fd);
        if (locked != 0) {
            return;
        }
    }
}

UpdateLock::~UpdateLock() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

namespace {

// The one road for reading a whole file: opened without blocking (a pipe with no writer would
// hold the open forever) and read only when it is a regular file (a device such as /dev/zero
// has no end). No value when it holds more than limit bytes, found before reading more than
// limit + 1 of them.
std::optional<ByteBuffer> read_regular(const fs::path& path, std::size_t limit,
                                       std::size_t spare_capacity) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) {
        fail(errno, "open " + path.string());
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        fail(errno, "stat " + path.string());
    }
    if (S_ISDIR(info.st_mode)) {
        fail(EISDIR, "read " + path.string());
    }
    if (!S_ISREG(info.st_mode)) {
        throw std::system_error(not_a_regular_file(), "read " + path.string());
    }
    const auto expected = static_cast<std::uintmax_t>(std::max<off_t>(info.st_size, 0));
    if (expected > limit) {
        return std::nullopt;
    }
    // Sized by the file, with a little room to find its end (or that it grew meanwhile).
    ByteBuffer bytes;
    bytes.reserve(static_cast<std::size_t>(expected) + std::max<std::size_t>(spare_capacity, 1));
    for (;;) {
        if (bytes.size() == bytes.capacity()) {
            bytes.reserve(bytes.capacity() * 2);
        }
        // Never more than one byte past the limit: a file that grows while it is read, or one
        // whose size the system does not report, is not read to its end. The one byte more
        // saturates, so that the largest limit still reads.
        const std::size_t left = limit - std::min(limit, bytes.size());
        const std::size_t room = std::min(bytes.capacity() - bytes.size(),
                                          left + (left < std::numeric_limits<std::size_t>::max() ? 1 : 0));
        const ssize_t n = ::read(fd.get(), bytes.end(), room);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            fail(errno, "read " + path.string());
        }
        if (n == 0) {
            break;
        }
        bytes.grow_by(static_cast<std::size_t>(n));
        if (bytes.size() > limit) {
            return std::nullopt;
        }
    }
    bytes.reserve(bytes.size() + spare_capacity);
    return bytes;
}

// Hands the bytes to the descriptor whole, and starts writing back what is written so far
// every few megabytes, so the disk works while the rest is made and the fsync at the end has
// little left to wait for.
class SyncedWriter {
public:
    explicit SyncedWriter(int fd) : fd_(fd) {}

    // 0, or the errno of the write that failed.
    int write(std::string_view bytes) {
        const char* p = bytes.data();
        std::size_t left = bytes.size();
        while (left > 0) {
            const ssize_t n = ::write(fd_, p, left);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                return errno;
            }
            p += n;
            left -= static_cast<std::size_t>(n);
            written_ += static_cast<std::size_t>(n);
        }
#ifdef __linux__
        constexpr std::size_t EARLY = 4 << 20;
        if (written_ - flushing_ >= EARLY) {
            ::sync_file_range(fd_, static_cast<off_t>(flushing_),
                              static_cast<off_t>(written_ - flushing_), SYNC_FILE_RANGE_WRITE);
            flushing_ = written_;
        }
#endif
        return 0;
    }

private:
    int fd_;
    std::size_t written_ = 0;
    std::size_t flushing_ = 0;  // where the writing back to the disk was last started
};

}  // namespace

ByteBuffer read_file_bytes(const std::filesystem::path& path, std::size_t spare_capacity) {
    return *read_regular(path, std::numeric_limits<std::size_t>::max() - 1, spare_capacity);
}

std::optional<ByteBuffer> read_file_capped_bytes(const fs::path& path, std::size_t limit,
                                                 std::size_t spare_capacity) {
    return read_regular(path, limit, spare_capacity);
}

void write_file_synced(const std::filesystem::path& path,
                       const std::function<void(const ByteSink&)>& produce) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        fail(errno, "open " + path.string());
    }
    auto fail_closing = [&](const char* step) {
        const int code = errno;
        ::close(fd);
        fail(code, std::string(step) + " " + path.string());
    };
    bool write_failed = false;
    SyncedWriter out(fd);
    const ByteSink write = [&](std::string_view bytes) {
        if (const int code = out.write(bytes); code != 0) {
            write_failed = true;
            ::close(fd);
            fail(code, "write " + path.string());
        }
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
    if (::close(fd) != 0) {
        fail(errno, "close " + path.string());
    }
}


Fd::~Fd() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

int Fd::release_close() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result;
}

void replace_file(const fs::path& path, const std::function<void(const ByteSink&)>& produce,
                  const ReplaceOptions& options) {
    remove_stale_siblings(path);
    fs::path sibling;
    int created = -1;
    // Held from the sibling's creation until it has the target's name, so that no cleaner of
    // abandoned siblings (in this or another running copy) takes it meanwhile.
    std::optional<SiblingHold> hold;
    for (int attempt = 0; created < 0; ++attempt) {
        sibling = unique_sibling(path);
        created = ::open(sibling.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                         static_cast<mode_t>(options.mode));
        if (created < 0) {
            if (errno != EEXIST || attempt >= 8) {
                fail(errno, "create " + sibling.string());
            }
            continue;
        }
        hold.emplace(sibling, created);
        if (!hold->held()) {
            // A cleaner took the new sibling in the moment before it was held.
            hold.reset();
            ::close(created);
            created = -1;
            if (attempt >= 8) {
                fail(ENOENT, "create " + sibling.string());
            }
        }
    }
    Fd fd(created);
    try {
        SyncedWriter out(fd.get());
        produce([&](std::string_view bytes) {
            if (const int code = out.write(bytes); code != 0) {
                fail(code, "write " + path.string());
            }
        });
        if (::fsync(fd.get()) != 0) {
            fail(errno, "fsync " + path.string());
        }
        if (fd.release_close() != 0) {
            fail(errno, "close " + path.string());
        }
        if (options.before_replace) {
            options.before_replace();
        }
        if (::rename(sibling.c_str(), path.c_str()) != 0) {
            fail(errno, "rename " + path.string());
        }
    } catch (...) {
        ::unlink(sibling.c_str());
        throw;
    }
    sync_folder(path.parent_path());
}

void create_private_folders(const fs::path& folder) {
    if (folder.empty()) {
        return;
    }
    std::error_code ec;
    if (fs::is_directory(folder, ec)) {
        return;
    }
    if (folder.has_parent_path() && folder.parent_path() != folder) {
        create_private_folders(folder.parent_path());
    }
    if (::mkdir(folder.c_str(), 0700) != 0 && (errno != EEXIST || !fs::is_directory(folder, ec))) {
        const int code = errno == EEXIST ? ENOTDIR : errno;
        throw fs::filesystem_error("cannot create the folder", folder,
                                   std::error_code(code, std::generic_category()));
    }
}

namespace detail {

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

}  // namespace detail

bool hard_link(const std::filesystem::path& existing, const std::filesystem::path& name) noexcept {
    return ::linkat(AT_FDCWD, existing.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

void sync_folder(const std::filesystem::path& folder) noexcept {
    const std::filesystem::path target = folder.empty() ? std::filesystem::path(".") : folder;
    const int fd = ::open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}


}  // namespace lumora::file_io

#endif
