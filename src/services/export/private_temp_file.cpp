/*
 * Creates a uniquely named file in the temporary folder, keeps its descriptor open for the
 * object's lifetime, and closes and deletes it in the destructor. Each platform branch supplies
 * the same four helpers, so the class itself is written once. Reading goes through that same
 * descriptor and therefore shares its file position with whoever writes to it.
 */
#include "services/export/private_temp_file.h"

#include "platform/file_io.h"

#include <cerrno>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <random>
#include <share.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#endif

namespace lumora {

namespace {

using file_io::fail;

std::filesystem::path temp_folder() {
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
    if (ec) {
        throw std::filesystem::filesystem_error("temporary folder", ec);
    }
    return folder;
}

#ifdef _WIN32

int open_exclusive(const std::filesystem::path& folder, std::string_view suffix,
                   std::filesystem::path& path) {
    // A name already taken shows up as EEXIST and leads to another random name, up to 100 tries;
    // other errors are reported at once, as a new name would not cure them.
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = folder / ("lumora-" + std::to_string(random()) + std::string(suffix));
        int fd = -1;
        // Binary mode keeps line feeds and byte counts as written, and the no-inherit flag keeps
        // child processes from receiving the descriptor.
        const errno_t error =
            ::_wsopen_s(&fd, path.c_str(), _O_CREAT | _O_EXCL | _O_RDWR | _O_BINARY | _O_NOINHERIT,
                        _SH_DENYRW, _S_IREAD | _S_IWRITE);
        if (error == 0) {
            return fd;
        }
        if (error != EEXIST) {
            fail(error, "create " + path.string());
        }
    }
    fail(EEXIST, "create in " + folder.string());
}

long long read_some(int fd, char* buffer, unsigned size) { return ::_read(fd, buffer, size); }
bool rewind(int fd) { return ::_lseeki64(fd, 0, SEEK_SET) == 0; }
void close_fd(int fd) { ::_close(fd); }

#else

int open_exclusive(const std::filesystem::path& folder, std::string_view suffix,
                   std::filesystem::path& path) {
    std::string pattern = (folder / "lumora-XXXXXX").string() + std::string(suffix);
    // mkstemps replaces the six X characters inside pattern itself and needs the suffix length to
    // find them, so the real path is known only after the call.
    const int fd = ::mkstemps(pattern.data(), static_cast<int>(suffix.size()));
    if (fd < 0) {
        fail(errno, "create " + pattern);
    }
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    path = pattern;
    return fd;
}

long long read_some(int fd, char* buffer, unsigned size) { return ::read(fd, buffer, size); }
bool rewind(int fd) { return ::lseek(fd, 0, SEEK_SET) == 0; }
void close_fd(int fd) { ::close(fd); }

#endif

}  // namespace

PrivateTempFile::PrivateTempFile(std::string_view suffix) {
    fd_ = open_exclusive(temp_folder(), suffix, path_);
}

PrivateTempFile::~PrivateTempFile() {
    // Closed before removal because Windows refuses to delete a file that is still open this way.
    // A failed removal is ignored, since a destructor must not throw.
    close_fd(fd_);
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
}

std::string PrivateTempFile::read_all() const {
    // Moves the shared position although the method is const: after a full read it stands at the
    // end of the file. Data still held in a writer's own buffer is not seen.
    if (!rewind(fd_)) {
        fail(errno, "read " + path_.string());
    }
    std::string bytes;
    char buffer[1 << 16];
    for (;;) {
        const long long n = read_some(fd_, buffer, sizeof buffer);
        if (n < 0) {
            // A signal arrived before any byte was read, so the same read is tried again.
            if (errno == EINTR) {
                continue;
            }
            fail(errno, "read " + path_.string());
        }
        if (n == 0) {
            return bytes;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

}  // namespace lumora
