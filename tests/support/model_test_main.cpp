// The main of the test binaries that never touch the toolkit (the model's): no display, no wx;
// the scratch folder as every test binary has it, removed at the end.
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <gtest/gtest.h>

#include "support/test_env.h"

int main(int argc, char** argv) {
    setenv("LANG", "C.UTF-8", 0);
    const auto root = lumora::testing::scratch_root();
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return result;
}
