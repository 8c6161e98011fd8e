#pragma once
// Building a real, shown MainFrame under Xvfb for a test: a fresh data folder (APPDATA) for
// each test, every modal question answered by a ScriptedPrompter, and speech recorded instead
// of spoken.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/fake_popup_menus.h"
#include "support/scripted_prompter.h"
#include "ui/main_frame/main_frame.h"

namespace lumora::testing {

// What the announcer would have spoken, in order.
using SpokenLog = std::shared_ptr<std::vector<std::string>>;

// A speech output that records instead of speaking.
class RecordedSpeech : public screen_reader::Output {
public:
    explicit RecordedSpeech(SpokenLog log) : log_(std::move(log)) {}
    void output(const std::string& text) override { log_->push_back(text); }

private:
    SpokenLog log_;
};

// The main window with the internal steps no command reaches alone in reach of a test: a
// test runs a command through its menu item, key or context menu entry instead
// (frame_commands.h, choose_in_menu).
class TestMainFrame : public MainFrame {
public:
    using MainFrame::MainFrame;

    using MainFrame::analysis_surface;
    using MainFrame::announce;
    using MainFrame::announce_visibility_if_broken;
    using MainFrame::check_table_candidate;
    using MainFrame::check_text_candidate;
    using MainFrame::clear_component_selection;
    using MainFrame::continue_text_on_next_board;
    using MainFrame::current_display_index;
    using MainFrame::delete_component;
    using MainFrame::ensure_presentation;
    using MainFrame::install_lesson;
    using MainFrame::popup_menus;
    using MainFrame::presentation_display_index;
    using MainFrame::preview_table_edit_live;
    using MainFrame::preview_text_edit_live;
    using MainFrame::record_lesson;
    using MainFrame::register_global_hotkey;
    using MainFrame::report_settings_flush;
    using MainFrame::safe_export_name;
    using MainFrame::save_current_lesson;
    using MainFrame::save_presenter_notes;
    using MainFrame::select_component_object;

    // The handlers bound on the window itself now (an unbinding made while events are being
    // handled leaves an empty slot, which does not count).
    std::size_t bound_handler_count() const {
        std::size_t count = 0;
        if (m_dynamicEvents) {
            for (const auto* entry : *m_dynamicEvents) {
                count += entry != nullptr;
            }
        }
        return count;
    }
};

// Chooses the entry at this label path in the component's context menu, as the teacher does.
void choose_in_menu(TestMainFrame& f, const ComponentPtr& component, std::vector<std::string> path);

// One tick of the autosave timer, the toolkit then run until the writer has reported its copy
// back to the window (at once when the tick handed it none).
void autosave_tick(TestMainFrame& f);

// A lesson of blank boards with these names, the given one current.
LessonPtr lesson_of(const std::vector<std::string>& names, std::int64_t current = 0);

// The lesson opened on the frame as if just read from a file: the history and the dirty tracker
// start from it, and it is installed on the road New lesson and Open take.
void install(TestMainFrame& f, LessonPtr lesson);
void install(TestMainFrame& f, const std::vector<std::string>& names, std::int64_t current = 0);

class MainFrameTest : public ::testing::Test {
protected:
    // A fresh data folder; nothing is built yet, so a test may first store settings or a
    // recovery copy there.
    void SetUp() override;
    // Closes the frame without questions and lets the toolkit destroy it.
    void TearDown() override;

    // Builds the frame (start-up runs whole, the recovery question included) and shows it.
    TestMainFrame& make_frame(bool show = true);
    // The frame with these components added to its current board, the history starting there
    // and nothing spoken yet.
    TestMainFrame& frame_with(std::vector<ComponentPtr> components);

    // The data folder of this test.
    std::filesystem::path appdata;
    std::shared_ptr<ScriptedPrompter> prompter = std::make_shared<ScriptedPrompter>();
    // Every popup menu the frame shows; it dismisses each unless told otherwise.
    std::shared_ptr<FakePopupMenus> menus = std::make_shared<FakePopupMenus>();
    // A real popup instead, for the few tests that answer it with real keys.
    bool real_popup_menus = false;
    SpokenLog spoken = std::make_shared<std::vector<std::string>>();
    // The displays the frame sees; none: the test display's own.
    std::shared_ptr<Displays> displays;
    // Run on the autosave's writer before each recovery copy is written, and on Open's reading
    // thread before the chosen file is read.
    std::function<void()> before_recovery_write;
    std::function<void()> before_lesson_read;
    TestMainFrame* frame = nullptr;

    std::string status_text() const;
    // Runs the toolkit's pending events (and idle handlers) for a moment.
    static void pump(int milliseconds = 0);
};

}  // namespace lumora::testing
