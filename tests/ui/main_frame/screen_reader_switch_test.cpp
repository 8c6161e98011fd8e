/*
 * Switches the screen reader item of a main frame off and on, and checks that speech, status bar
 * and settings agree afterwards. Each test builds the frame, whose start-up reads the stored mode,
 * then plays a menu click through one shared helper. The spoken list keeps sentences in order, so
 * an exact match also proves that nothing extra was said.
 */
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/menu.h>

#include "services/storage/app_paths.h"
#include "support/frame_commands.h"
#include "support/main_frame_fixture.h"
#include "support/test_env.h"

namespace lumora::testing {
namespace {

namespace fs = std::filesystem;

using ScreenReaderSwitchTest = MainFrameTest;

// The check item as the teacher uses it: the toolkit flips the mark, then the handler runs.
void choose_screen_reader_mode(MainFrame& f, bool checked) {
    // Check() sets the mark without sending a menu event, and the event built here carries no
    // checked state, so the mark has to be set first.
    f.GetMenuBar()->Check(f.id_sr_mode, checked);
    wxCommandEvent click(wxEVT_MENU, f.id_sr_mode);
    f.ProcessWindowEvent(click);
}

TEST_F(ScreenReaderSwitchTest, OffSpeaksItsSentenceOnceThenSpeaksNoMore) {
    auto& f = make_frame();
    spoken->clear();
    choose_screen_reader_mode(f, false);
    EXPECT_EQ(*spoken, std::vector<std::string>{"Screen reader mode off."});
    EXPECT_EQ(status_text(), "Screen reader mode off.");
    EXPECT_FALSE(f.settings->screen_reader_mode);
    EXPECT_FALSE(Settings().screen_reader_mode);  // what the next start reads
    EXPECT_NE(read_file(settings_file_path()).find("screen_reader_mode=0"), std::string::npos);

    run_command(f, "Large - five percent");
    EXPECT_EQ(status_text(), "Nudge step set to 5 percent.");
    EXPECT_EQ(*spoken, std::vector<std::string>{"Screen reader mode off."});
}

TEST_F(ScreenReaderSwitchTest, OnSpeaksNothingBeforeItsOwnSentence) {
    // Stored before the frame exists, because start-up decides from it whether to speak; the list
    // is then empty without a clear.
    Settings().set_screen_reader_mode(false);
    auto& f = make_frame();
    ASSERT_TRUE(spoken->empty());
    choose_screen_reader_mode(f, true);
    EXPECT_EQ(*spoken, std::vector<std::string>{"Screen reader mode on."});
    EXPECT_EQ(status_text(), "Screen reader mode on.");
    EXPECT_TRUE(Settings().screen_reader_mode);
    run_command(f, "Normal - one percent");
    EXPECT_EQ(spoken->back(), "Nudge step set to 1 percent.");
}

TEST_F(ScreenReaderSwitchTest, ASettingsFileThatCannotBeWrittenIsNoticedAfterTheSentence) {
    auto& f = make_frame();
    // A non-empty folder where the file should be: the store's rename over it fails.
    const fs::path file = settings_file_path();
    // A folder cannot be created where a regular file stands, so the file goes first.
    fs::remove(file);
    fs::create_directories(file / "in the way");
    spoken->clear();
    choose_screen_reader_mode(f, false);
    EXPECT_EQ(*spoken, std::vector<std::string>{"Screen reader mode off."});
    EXPECT_EQ(status_text(), "Settings could not be saved. The change lasts until Lumora closes.");
    EXPECT_FALSE(f.announcer->enabled);  // the switch itself still happened

    choose_screen_reader_mode(f, true);
    // Speech is on again here, yet the save notice reaches the status bar only.
    EXPECT_EQ(spoken->back(), "Screen reader mode on.");
    EXPECT_EQ(status_text(), "Settings could not be saved. The change lasts until Lumora closes.");
}

}  // namespace
}  // namespace lumora::testing
