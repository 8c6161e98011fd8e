/*
 * Checks where the program keeps its data: beside the executable when a portable marker file is
 * there, otherwise under APPDATA, otherwise under the home folder's .config. Each test builds its
 * situation from temporary folders, environment variables and a substituted executable folder,
 * then asks the path functions, which look at the current state on every call.
 */
#include "services/storage/app_paths.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "support/test_env.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;

using testing::ScopedEnv;

class AppPaths : public ::testing::Test {
protected:
    void SetUp() override {
        program = testing::make_temp_dir("program");
        appdata = testing::make_temp_dir("appdata");
        home = testing::make_temp_dir("home");
        set_executable_dir_for_testing(program);
    }
    // An empty path lifts the substitution, which would otherwise outlast the test and reach later
    // ones in the same process.
    void TearDown() override { set_executable_dir_for_testing({}); }

    fs::path program, appdata, home;
    // As members, these span the whole test, from before SetUp until after TearDown.
    ScopedEnv home_env{"HOME", nullptr};
    ScopedEnv appdata_env{"APPDATA", nullptr};
};

TEST_F(AppPaths, RealExecutableDirHoldsTheTestProgram) {
    // Undoes what SetUp substituted, so that the real folder is asked for.
    set_executable_dir_for_testing({});
    const fs::path dir = executable_dir();
    EXPECT_TRUE(dir.is_absolute());
    EXPECT_TRUE(fs::exists(dir / "services_tests"));
}

TEST_F(AppPaths, PortableMarkerPutsEverythingBesideTheProgram) {
    std::ofstream(program / "portable.ini").close();
    // APPDATA is usable as well, so the test shows that the marker wins over it.
    setenv("APPDATA", appdata.c_str(), 1);
    ASSERT_TRUE(is_portable_mode());
    const fs::path data = program / "data";
    EXPECT_EQ(data_dir(), data);
    EXPECT_TRUE(fs::is_directory(data));
    EXPECT_EQ(settings_file_path(), data / "settings.ini");
    EXPECT_EQ(recovery_path(), data / "lesson-recovery.json");
    EXPECT_EQ(component_library_path(), data / "component-library.json");
    EXPECT_EQ(logs_dir(), data / "logs");
    EXPECT_TRUE(fs::is_directory(data / "logs"));
    // The path functions never create the file they name.
    EXPECT_FALSE(fs::exists(data / "settings.ini"));
    EXPECT_FALSE(fs::exists(data / "lesson-recovery.json"));
    EXPECT_FALSE(fs::exists(data / "component-library.json"));
}

TEST_F(AppPaths, MarkerFolderIsIgnored) {
    fs::create_directories(program / "portable.ini");
    setenv("APPDATA", appdata.c_str(), 1);
    EXPECT_FALSE(is_portable_mode());
    EXPECT_EQ(data_dir(), appdata / "Quarrow" / "Lumora");
}

TEST_F(AppPaths, EmptyAppdataFallsBackToTheHomeConfigFolder) {
    setenv("APPDATA", "", 1);
    setenv("HOME", home.c_str(), 1);
    EXPECT_EQ(data_dir(), home / ".config" / "Quarrow" / "Lumora");
    // Unset and empty must give the same answer.
    unsetenv("APPDATA");
    EXPECT_EQ(data_dir(), home / ".config" / "Quarrow" / "Lumora");
}

TEST_F(AppPaths, AnswersFollowChangesWhileRunning) {
    setenv("APPDATA", appdata.c_str(), 1);
    const fs::path data = data_dir();
    // With the folder gone, the next path call has to make it again; an answer remembered from the
    // first call would leave it missing.
    fs::remove_all(data);
    EXPECT_EQ(recovery_path().parent_path(), data);
    EXPECT_TRUE(fs::is_directory(data));
    std::ofstream(program / "portable.ini").close();
    EXPECT_EQ(data_dir(), program / "data");
    // Without the marker the answer returns to the APPDATA folder, so portable mode is not latched
    // either.
    fs::remove(program / "portable.ini");
    EXPECT_EQ(data_dir(), data);
}

TEST_F(AppPaths, FolderThatCannotBeCreatedReachesTheCaller) {
    std::ofstream(appdata / "Quarrow").close();  // a file where a folder must go
    setenv("APPDATA", appdata.c_str(), 1);
    // The error is passed on instead of falling back to the home folder.
    EXPECT_THROW(data_dir(), fs::filesystem_error);
}

}  // namespace
}  // namespace lumora
