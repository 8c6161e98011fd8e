#pragma once
// A small logging facility: named loggers whose records go to the handlers of the root logger,
// one line per record in the form "2026-12-15 09:05:03,042 CRITICAL crash: message".
#include <ctime>
#include <string>
#include <string_view>

namespace lumora {

enum class LogLevel { DEBUG = 10, INFO = 20, WARNING = 30, ERROR = 40, CRITICAL = 50 };

class Logger {
public:
    explicit Logger(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }

    // Written when the level reaches the root logger's threshold (WARNING until logging is
    // configured, then INFO). Without a handler, WARNING and above go to standard error.
    void log(LogLevel level, std::string_view message) const;
    void info(std::string_view message) const { log(LogLevel::INFO, message); }
    void warning(std::string_view message) const { log(LogLevel::WARNING, message); }
    void error(std::string_view message) const { log(LogLevel::ERROR, message); }
    void critical(std::string_view message) const { log(LogLevel::CRITICAL, message); }

private:
    std::string name_;
};

// The logger of that name; "" and "root" name the root logger.
const Logger& get_logger(std::string_view name = "root");

// Attaches "lumora.log" in log_dir (created with its parents) to the root logger, once per
// resolved file, and sets the threshold to INFO. Returns the log path as given (not resolved).
// Folder and file errors reach the caller (std::filesystem::filesystem_error, std::system_error).
std::string configure_logging(const std::string& log_dir);

// How many files the root logger writes to.
std::size_t root_handler_count();

// One record's text without its line break.
std::string format_log_line(const std::tm& local, int milliseconds, LogLevel level,
                            std::string_view logger, std::string_view message);

}  // namespace lumora
