#pragma once
// What every test binary sets up before its first test.
#include <filesystem>
#include <functional>
#include <string>

namespace lumora::testing {

// A fresh folder for this test process; APPDATA points into it so no test writes to the home.
const std::filesystem::path& scratch_root();

// The whole content of a file as bytes; empty when it cannot be read.
std::string read_file(const std::filesystem::path& path);

// A new, empty folder under the scratch root.
std::filesystem::path make_temp_dir(const char* prefix = "t");

// What the test application does with an error that escapes an event handler while a loop
// runs; unset, the toolkit's default (the error leaves the loop).
extern std::function<bool()> main_loop_exception_handler;

}  // namespace lumora::testing
