#pragma once
// A new file that only this process opened: created exclusively (mode 0600 on POSIX) in the
// temporary folder and used through its descriptor, never reopened by name, so no planted file
// or link in a shared folder can stand in for it. Removed when the object ends.
#include <filesystem>
#include <string>
#include <string_view>

namespace lumora {

class PrivateTempFile {
public:
    // The temporary folder is TMPDIR (or its usual stand-ins), else the system's. Failures are
    // the system's std::system_error.
    explicit PrivateTempFile(std::string_view suffix);
    ~PrivateTempFile();
    PrivateTempFile(const PrivateTempFile&) = delete;
    PrivateTempFile& operator=(const PrivateTempFile&) = delete;

    // Open for reading and writing; owned by this object.
    int descriptor() const { return fd_; }
    const std::filesystem::path& path() const { return path_; }

    // The whole content from the first byte; std::system_error when it cannot be read.
    std::string read_all() const;

private:
    int fd_ = -1;
    std::filesystem::path path_;
};

}  // namespace lumora
