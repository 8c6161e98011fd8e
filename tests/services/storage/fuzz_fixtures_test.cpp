// Inputs the fuzzer once broke the reader with: each now ends in a lesson or a LessonFileError.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "services/storage/persistence.h"

namespace lumora {
namespace {

TEST(FuzzFixtures, EveryInputEndsInALessonOrARefusal) {
    const auto dir = std::filesystem::path(LUMORA_TEST_SOURCE_DIR) / "services/storage/fuzz_fixtures";
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream f(entry.path(), std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        ++count;
        try {
            lesson_from_document(read_json_bytes(ss.str()));
        } catch (const LessonFileError&) {
        }
    }
    EXPECT_GT(count, 0);
}

}  // namespace
}  // namespace lumora
