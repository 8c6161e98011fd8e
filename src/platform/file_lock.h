#pragma once
// An advisory lock held on a small file for as long as the object lives: how running copies of
// the program tell which of their files are in use. The system drops the lock with its process
// however the process ends (kill -9 included); the lock file itself stays, empty.
#include <cstdint>
#include <filesystem>
#include <optional>

namespace lumora::file_io {

class FileLock {
public:
    // The lock on path, the file created private to the user when missing (a link planted
    // there is never followed), or none when another holder has it now. A file that cannot be
    // made, opened or locked at all is a std::system_error.
    static std::optional<FileLock> try_lock(const std::filesystem::path& path);

    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

    // Whether path still names the file this lock is held on: false once the file was removed
    // (its folder deleted, say) or another file took its name, when a new holder may lock the
    // file now there.
    bool is_at(const std::filesystem::path& path) const;

private:
    explicit FileLock(std::intptr_t handle) : handle_(handle) {}
    void release() noexcept;

    std::intptr_t handle_;
};

}  // namespace lumora::file_io
