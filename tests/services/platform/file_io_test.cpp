// Whole-file reads under a cap: the file comes back whole up to and at the cap, and nothing
// comes back past it, whatever the cap.
#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <string>

#include "platform/file_io.h"
#include "support/test_env.h"

namespace lumora {
namespace {

TEST(ReadFileCapped, TheFileComesBackWithinTheCapAndNothingPastIt) {
    const auto file = testing::make_temp_dir("capped") / "ten.bin";
    std::ofstream(file, std::ios::binary) << "0123456789";
    constexpr std::size_t LARGEST = std::numeric_limits<std::size_t>::max();
    const struct {
        std::size_t limit;
        bool read;
    } cases[] = {{9, false}, {10, true}, {11, true}, {LARGEST - 1, true}, {LARGEST, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        const auto bytes = file_io::read_file_capped(file, c.limit);
        ASSERT_EQ(bytes.has_value(), c.read);
        if (c.read) {
            EXPECT_EQ(*bytes, "0123456789");
        }
    }
}

}  // namespace
}  // namespace lumora
