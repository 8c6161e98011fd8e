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

// A test may start its own binary again as a second program process: with the environment
// variable LUMORA_TEST_CHILD_MODE naming a mode registered here, the binary runs that mode once
// the toolkit is up, instead of its tests, and ends with what the mode returns.
using ChildMode = std::function<int()>;
bool register_child_mode(const std::string& name, ChildMode mode);
// The mode registered under the name; empty when there is none.
ChildMode child_mode(const std::string& name);

// What the test application does with an error that escapes an event handler while a loop
// runs; unset, the toolkit's default (the error leaves the loop).
extern std::function<bool()> main_loop_exception_handler;

}  // namespace lumora::testing
