#pragma once
// What every test binary sets up before its first test.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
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

// Sets an environment variable for one scope, or removes it when the value is null, and puts
// the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ScopedEnv(const char* name, const std::string& value) : ScopedEnv(name, value.c_str()) {}
    explicit ScopedEnv(const char* name) : ScopedEnv(name, nullptr) {}
    ~ScopedEnv() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace lumora::testing
