/*
 * Reads a file up to a size limit and replaces a file by way of a temporary sibling. With POSIX
 * calls, failures are turned into std::system_error through fail, and Fd closes the descriptor on
 * every way out. A replacement is produced, synced and closed under the sibling's name before the
 * rename puts it in place; the order of these steps is what protects the old file. On Windows the
 * same two functions rest on std::filesystem and file_io.
 */
#include "services/tables/table_file_io.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "components/models.h"

namespace lumora::table_file_io {

namespace fs = std::filesystem;

#ifndef _WIN32

namespace {

[[noreturn]] void fail(int code, const std::string& what) {
    throw std::system_error(code, std::generic_category(), what);
}

// Closes the descriptor when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Closes now and reports the close's own failure.
    int release_close() {
        const int result = ::close(fd_);
        // Cleared even when close failed, so the destructor does not close the number again; by
        // then it could belong to another file.
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

void write_all(int fd, std::string_view bytes, const fs::path& path) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        // A signal can interrupt a write before any byte is taken, and the same bytes are then
        // tried again. A write may also take only a part, so the pointer and the rest move on by
        // n.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            fail(errno, "write " + path.string());
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

// A name beside the target that nobody else is using; created exclusively, so nothing
// planted under that name is written through.
int create_sibling(const fs::path& target, fs::path& sibling) {
    for (int attempt = 0;; ++attempt) {
        sibling = target;
        sibling += "." + make_id() + ".tmp";
        const int fd = ::open(sibling.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            return fd;
        }
        // Only a name already taken is worth another try with a new id. Attempts run from 0 to 8,
        // so after nine taken names the error is reported.
        if (errno != EEXIST || attempt >= 8) {
            fail(errno, "create " + sibling.string());
        }
    }
}

}  // namespace

std::optional<std::string> read_file_capped(const fs::path& path, std::size_t limit) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        fail(errno, "open " + path.string());
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        fail(errno, "stat " + path.string());
    }
    // On POSIX systems a directory can be opened read-only, so it is refused here with a clear
    // error code before any read.
    if (S_ISDIR(info.st_mode)) {
        fail(EISDIR, "read " + path.string());
    }
    // The size is signed; testing that it is positive first keeps a negative one from becoming a
    // huge number in the cast.
    if (info.st_size > 0 && static_cast<std::uintmax_t>(info.st_size) > limit) {
        return std::nullopt;
    }
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(std::max<off_t>(info.st_size, 0)));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            fail(errno, "read " + path.string());
        }
        if (n == 0) {
            return bytes;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
        // A file that grows while it is read, or one whose size the system does not report.
        if (bytes.size() > limit) {
            return std::nullopt;
        }
    }
}

void replace_file(const fs::path& path,
                  const std::function<void(const file_io::ByteSink&)>& produce) {
    fs::path sibling;
    // Created before the try: if this fails there is no sibling of ours to remove.
    Fd fd(create_sibling(path, sibling));
    try {
        produce([&](std::string_view bytes) { write_all(fd.get(), bytes, path); });
        // Data goes to the disk before the rename, so the target's name is not given to contents
        // still waiting to be written. A close can report a late write error, so it too must
        // succeed first.
        if (::fsync(fd.get()) != 0) {
            fail(errno, "fsync " + path.string());
        }
        if (fd.release_close() != 0) {
            fail(errno, "close " + path.string());
        }
        if (::rename(sibling.c_str(), path.c_str()) != 0) {
            fail(errno, "rename " + path.string());
        }
    } catch (...) {
        ::unlink(sibling.c_str());
        throw;
    }
    // Stands outside the try because the sibling has become the target and there is nothing left
    // to remove.
    file_io::sync_folder(path.parent_path());
}

#else

std::optional<std::string> read_file_capped(const fs::path& path, std::size_t limit) {
    if (fs::file_size(path) > limit) {
        return std::nullopt;
    }
    std::string bytes = file_io::read_file(path);
    // Checked again because the file may have grown between the size query and the read.
    if (bytes.size() > limit) {
        return std::nullopt;
    }
    return bytes;
}

void replace_file(const fs::path& path,
                  const std::function<void(const file_io::ByteSink&)>& produce) {
    fs::path sibling = path;
    sibling += "." + make_id() + ".tmp";
    try {
        file_io::write_file_synced(sibling, produce);
        fs::rename(sibling, path);
    } catch (...) {
        // A failed removal must not replace the exception that led here, so its error is dropped
        // and the first one is thrown on.
        std::error_code ignored;
        fs::remove(sibling, ignored);
        throw;
    }
}

#endif

}  // namespace lumora::table_file_io
