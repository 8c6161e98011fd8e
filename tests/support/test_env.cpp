/*
 * Gives a test process its own folder tree and a table of runs it can perform instead of its
 * tests. The first call of scratch_root creates the tree and redirects APPDATA and TMPDIR into it,
 * so it has to come before code that reads those variables. Later calls return the same path, and
 * make_temp_dir puts its numbered folders there.
 */
#include "support/test_env.h"

#include <atomic>
#include <fstream>
#include <map>
#include <utility>
#include <sstream>
#include <cstdlib>
#include <string>
#include <system_error>

#include <unistd.h>

namespace lumora::testing {

std::function<bool()> main_loop_exception_handler;

namespace {

std::map<std::string, ChildMode>& child_modes() {
    // Built on first use, so a registration that runs during static initialisation finds the map
    // ready.
    static std::map<std::string, ChildMode> modes;
    return modes;
}

}  // namespace

bool register_child_mode(const std::string& name, ChildMode mode) {
    child_modes()[name] = std::move(mode);
    return true;
}

ChildMode child_mode(const std::string& name) {
    const auto found = child_modes().find(name);
    return found == child_modes().end() ? ChildMode{} : found->second;
}

const std::filesystem::path& scratch_root() {
    static const std::filesystem::path root = [] {
        // Reads the temporary folder before TMPDIR is changed below.
        std::string pattern = (std::filesystem::temp_directory_path() / "lumora-test-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::abort();
        }
        std::filesystem::path p(pattern);
        std::filesystem::create_directories(p / "appdata");
        setenv("APPDATA", (p / "appdata").c_str(), 1);
        // Test processes run side by side and beside the user's own Lumora: whatever the code
        // keeps in the temporary folder (the image cache) must be this process's alone.
        std::filesystem::create_directories(p / "tmp");
        setenv("TMPDIR", (p / "tmp").c_str(), 1);
        return p;
    }();
    return root;
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

std::filesystem::path make_temp_dir(const char* prefix) {
    // One counter serves all prefixes: "a" then "b" give a0 and b1.
    static std::atomic<int> counter{0};
    auto p = scratch_root() / (std::string(prefix) + std::to_string(counter++));
    std::filesystem::create_directories(p);
    return p;
}

}  // namespace lumora::testing
