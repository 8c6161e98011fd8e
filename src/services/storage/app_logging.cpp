/*
 * Keeps one process-wide set of named loggers, a level threshold and the open log files, all
 * behind one mutex. A record below the threshold is dropped; the others go to every open file, or
 * to standard error while there is none. Configuring opens the file and lowers the threshold to
 * INFO, so until then only WARNING and above get through. Loggers hold no file of their own, so
 * one fetched before configuring writes to the file afterwards.
 */
#include "services/storage/app_logging.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <vector>

#include "platform/file_io.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace lumora {

namespace fs = std::filesystem;

namespace {

// Has no destructor that closes the stream, so the vector may copy or move entries as it grows.
struct FileHandler {
    std::string resolved;  // compared to find a handler already on the same file
    std::FILE* file = nullptr;
};

// The lock guards every other member; take it before reading or changing them.
struct Root {
    std::mutex lock;
    LogLevel level = LogLevel::WARNING;
    std::vector<FileHandler> handlers;
    // Each logger is held by pointer and never removed here, so references handed out stay valid
    // as the map grows.
    std::map<std::string, std::unique_ptr<Logger>, std::less<>> loggers;
};

Root& root() {
    // Never destroyed: records may still arrive while the process ends.
    static Root* r = new Root();
    return *r;
}

const char* level_name(LogLevel level) {
    switch (level) {
        case LogLevel::DEBUG: return "DEBUG";
        case LogLevel::INFO: return "INFO";
        case LogLevel::WARNING: return "WARNING";
        case LogLevel::ERROR: return "ERROR";
        case LogLevel::CRITICAL: return "CRITICAL";
    }
    return "NOTSET";
}

// Gives one spelling for paths that reach the same file through relative parts or links. The weak
// form accepts a path whose last parts do not exist yet, as on the first run.
std::string resolved_text(const fs::path& p) {
    return file_io::path_text(fs::weakly_canonical(fs::absolute(p)));
}

}  // namespace

std::string format_log_line(const std::tm& t, int ms, LogLevel level, std::string_view logger,
                            std::string_view message) {
    char stamp[48];
    // The tm fields count years from 1900 and months from 0, hence the additions. Zero padding
    // keeps the stamp at a fixed width for four-digit years.
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d,%03d", t.tm_year + 1900,
                  t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, ms);
    std::string line = stamp;
    line += ' ';
    line += level_name(level);
    line += ' ';
    line += logger;
    line += ": ";
    line += message;
    return line;
}

void Logger::log(LogLevel level, std::string_view message) const {
    Root& r = root();
    // Held until the record is written, so lines from different threads do not mix and the list of
    // files cannot change during the loop.
    std::lock_guard guard(r.lock);
    if (static_cast<int>(level) < static_cast<int>(r.level)) {
        return;
    }
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        now.time_since_epoch()).count() % 1000;
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    // Without a file only the bare message is printed, with no time, level or name. The explicit
    // length is needed because a string view need not end in a null character.
    if (r.handlers.empty()) {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
        return;
    }
    const std::string line =
        format_log_line(local, static_cast<int>(ms < 0 ? ms + 1000 : ms), level, name_, message) +
        "\n";
    for (const FileHandler& h : r.handlers) {
        std::fwrite(line.data(), 1, line.size(), h.file);
        // Flushed after each record, so that a crash later on does not lose lines still in the
        // stream's buffer.
        std::fflush(h.file);
    }
}

const Logger& get_logger(std::string_view name) {
    // An empty name and "root" lead to the same logger.
    const std::string key = name.empty() ? "root" : std::string(name);
    Root& r = root();
    std::lock_guard guard(r.lock);
    auto it = r.loggers.find(key);
    if (it == r.loggers.end()) {
        it = r.loggers.emplace(key, std::make_unique<Logger>(key)).first;
    }
    return *it->second;
}

std::string configure_logging(const std::string& log_dir) {
    const fs::path log_path = file_io::path_from_text(log_dir) / "lumora.log";
    if (log_path.has_parent_path()) {
        // Must come before the open below, which can create the file but not its folders.
        file_io::create_private_folders(log_path.parent_path());
    }
    Root& r = root();
    std::lock_guard guard(r.lock);
    const std::string target = resolved_text(log_path);
    // Configuring the same file again adds nothing; a second handler would write every record
    // twice. A different folder does add one, and records then go to both files.
    for (const FileHandler& h : r.handlers) {
        if (h.resolved == target) {
            return file_io::path_text(log_path);
        }
    }
    // Text mode: line breaks become the platform's line end.
#ifdef _WIN32
    std::FILE* f = _wfopen(log_path.c_str(), L"a");
#else
    // The log names the teacher's files: theirs alone.
    const int fd = ::open(log_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    std::FILE* f = fd < 0 ? nullptr : ::fdopen(fd, "a");
    if (fd >= 0 && !f) {
        ::close(fd);
    }
#endif
    if (!f) {
        throw std::system_error(errno, std::generic_category(), "open " + log_path.string());
    }
    // Reached only once the file is open, so a failed call leaves the handlers and the threshold
    // as they were.
    r.handlers.push_back(FileHandler{target, f});
    r.level = LogLevel::INFO;
    return file_io::path_text(log_path);
}

std::size_t root_handler_count() {
    Root& r = root();
    std::lock_guard guard(r.lock);
    return r.handlers.size();
}

}  // namespace lumora
