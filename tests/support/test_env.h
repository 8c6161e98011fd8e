#pragma once
// What every test binary sets up before its first test.
#include <filesystem>

namespace lumora::testing {

// A fresh folder for this test process; APPDATA points into it so no test writes to the home.
const std::filesystem::path& scratch_root();

// A new, empty folder under the scratch root.
std::filesystem::path make_temp_dir(const char* prefix = "t");

}  // namespace lumora::testing
