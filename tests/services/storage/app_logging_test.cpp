#include "services/storage/app_logging.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include "support/test_env.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;

TEST(AppLogging, LineFormat) {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 15;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 3;
    EXPECT_EQ(format_log_line(t, 42, LogLevel::CRITICAL, "crash", "message"),
              "2026-12-15 09:05:03,042 CRITICAL crash: message");
    EXPECT_EQ(format_log_line(t, 999, LogLevel::INFO, "root", "a\nb"),
              "2026-12-15 09:05:03,999 INFO root: a\nb");
}

// One process-wide root logger: the steps depend on each other, so they are one test.
TEST(AppLogging, OneHandlerPerFileAndEveryRecordInEach) {
    const fs::path base = testing::make_temp_dir("logging");
    const fs::path first = base / "a" / "b" / "logs";
    const std::size_t before = root_handler_count();

    const std::string returned = configure_logging(first.string());
    EXPECT_EQ(returned, (first / "lumora.log").string());
    EXPECT_TRUE(fs::exists(first / "lumora.log"));  // opened at once, nothing logged yet
    EXPECT_EQ(root_handler_count(), before + 1);

    // The same folder again, written relative to the working folder: nothing is added.
    const fs::path saved = fs::current_path();
    fs::current_path(base / "a");
    EXPECT_EQ(configure_logging("b/logs"), "b/logs/lumora.log");
    EXPECT_EQ(configure_logging("./b/../b/logs/"), "./b/../b/logs/lumora.log");
    fs::current_path(saved);
    EXPECT_EQ(root_handler_count(), before + 1);

    // Another file gets a second handler; both receive every record.
    const fs::path second = base / "other";
    configure_logging(second.string());
    EXPECT_EQ(root_handler_count(), before + 2);

    get_logger("crash").critical("Traceback\n  line 2");
    get_logger().info("started");
    get_logger("x").log(LogLevel::DEBUG, "dropped");
    const std::regex line(
        R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3} CRITICAL crash: Traceback\n  line 2\n)"
        R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3} INFO root: started\n)");
    for (const fs::path& dir : {first, second}) {
        const std::string text = testing::read_file(dir / "lumora.log");
        EXPECT_TRUE(std::regex_search(text, line)) << text;
        EXPECT_EQ(text.find("dropped"), std::string::npos);
    }
}

}  // namespace
}  // namespace lumora
