/*
 * Takes an exclusive lock on a file without waiting, with one implementation for Windows and one
 * for POSIX systems. try_lock opens the file, creating it if missing, and hands the open handle to
 * the FileLock it returns. The lock lasts as long as that handle: release closes it, and both the
 * destructor and move assignment go through release.
 */
#include "platform/file_lock.h"

#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

#include "platform/file_io.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace lumora::file_io {

namespace {

// Marks an object that holds nothing. No successful open yields -1 on either system.
constexpr std::intptr_t NONE = -1;

}  // namespace

#ifdef _WIN32

std::optional<FileLock> FileLock::try_lock(const std::filesystem::path& path) {
    // Full sharing lets other copies open the file too, so a contest shows up at LockFileEx and
    // not as a failed open.
    HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        fail(static_cast<int>(::GetLastError()), "open " + path.string());
    }
    OVERLAPPED at{};
    // Locks one byte at offset 0, which the zeroed OVERLAPPED gives. Windows allows a range past
    // the end, so an empty file will do.
    if (!::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        // Read before CloseHandle, which may overwrite it.
        const DWORD code = ::GetLastError();
        ::CloseHandle(handle);
        if (code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING) {
            return std::nullopt;
        }
        fail(static_cast<int>(code), "lock " + path.string());
    }
    return FileLock(reinterpret_cast<std::intptr_t>(handle));
}

bool FileLock::is_at(const std::filesystem::path& path) const {
    // Windows does not let a file with an open handle be removed or replaced.
    std::error_code ec;
    return handle_ != NONE && std::filesystem::is_regular_file(path, ec);
}

void FileLock::release() noexcept {
    if (handle_ != NONE) {
        ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
        handle_ = NONE;
    }
}

#else

std::optional<FileLock> FileLock::try_lock(const std::filesystem::path& path) {
    // O_CLOEXEC keeps the descriptor from programs started later, which would otherwise share the
    // lock and prolong it. O_NONBLOCK keeps the open from waiting on a pipe.
    constexpr int FLAGS = O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | FLAGS, 0600);
    if (fd < 0 && (errno == EACCES || errno == EROFS)) {
        // A lock needs no right to write: a lock file already there in a folder that cannot be
        // written still tells running copies apart.
        fd = ::open(path.c_str(), O_RDONLY | FLAGS);
    }
    if (fd < 0) {
        fail(errno, "open " + path.string());
    }
    FileLock held(fd);  // closed on every way out below; the lock is only ever taken by it
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        fail(errno, "stat " + path.string());
    }
    if (!S_ISREG(info.st_mode)) {
        throw std::system_error(not_a_regular_file(), "lock " + path.string());
    }
    int locked = 0;
    do {
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        // Another open of the file holds the lock, even one in this same process.
        if (errno == EWOULDBLOCK) {
            return std::nullopt;
        }
        fail(errno, "lock " + path.string());
    }
    // The move leaves held with NONE, so its destructor doesn't close the descriptor the result
    // now owns.
    return std::optional<FileLock>(std::move(held));
}

bool FileLock::is_at(const std::filesystem::path& path) const {
    struct stat held {};
    struct stat named {};
    // Device and inode together identify a file. lstat makes a symbolic link at path count as a
    // different file, even one leading to the locked file.
    return handle_ != NONE && ::fstat(static_cast<int>(handle_), &held) == 0 &&
           ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

void FileLock::release() noexcept {
    if (handle_ != NONE) {
        ::close(static_cast<int>(handle_));
        handle_ = NONE;
    }
}

#endif

FileLock::FileLock(FileLock&& other) noexcept : handle_(std::exchange(other.handle_, NONE)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    // Without this test, assigning an object to itself would drop its lock.
    if (this != &other) {
        release();
        handle_ = std::exchange(other.handle_, NONE);
    }
    return *this;
}

FileLock::~FileLock() { release(); }

}  // namespace lumora::file_io
