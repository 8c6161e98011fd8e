/*
 * Builds a real main window on test doubles and drives it by calling its handlers and running the
 * event loop by hand. SetUp points APPDATA at a fresh folder, then make_frame hands the fixture's
 * doubles and hooks to the window, so a test must set those before it builds the frame. The free
 * functions work on a frame already built.
 */
#include "support/main_frame_fixture.h"

#include <chrono>
#include <cstdlib>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include "support/settle.h"
#include "support/test_env.h"

namespace lumora::testing {

void MainFrameTest::SetUp() {
    appdata = make_temp_dir("appdata");
    setenv("APPDATA", appdata.c_str(), 1);
}

void MainFrameTest::TearDown() {
    if (frame) {
        // Destroying skips the close road, so the teardown asks nothing.
        frame->Destroy();
        frame = nullptr;
        // Destroy only schedules a top-level window for deletion; this pass lets the toolkit carry
        // it out before the next test.
        pump();
    }
}

TestMainFrame& MainFrameTest::make_frame(bool show) {
    const SpokenLog log = spoken;
    MainFrameSeams seams;
    seams.prompter = prompter;
    if (!real_popup_menus) {
        seams.popup_menus = menus;
    }
    seams.speech_output = [log] { return std::make_unique<RecordedSpeech>(log); };
    if (displays) {
        seams.displays = displays;
    }
    seams.before_recovery_write = before_recovery_write;
    seams.before_lesson_read = before_lesson_read;
    frame = new TestMainFrame(std::move(seams));
    if (show) {
        frame->Show();
        pump();
    }
    return *frame;
}

std::string MainFrameTest::status_text() const {
    return frame->GetStatusBar()->GetStatusText().utf8_string();
}

// The clock is checked after the body, so 0 still gives one pass; 20 gives at most four, each
// sleeping 5 ms.
void MainFrameTest::pump(int milliseconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    do {
        wxYield();
        wxTheApp->ProcessPendingEvents();
        if (milliseconds > 0) {
            wxMilliSleep(5);
        }
    } while (std::chrono::steady_clock::now() < until);
}

TestMainFrame& MainFrameTest::frame_with(std::vector<ComponentPtr> components) {
    auto& f = make_frame();
    for (auto& c : components) {
        f.board->add(c);
    }
    f.history->reset(*f.lesson);
    f.refresh_components(false);
    // Cleared last, so speech from start-up and from the refresh does not count.
    spoken->clear();
    return f;
}

void choose_in_menu(TestMainFrame& f, const ComponentPtr& component, std::vector<std::string> path) {
    // The choice must be queued before the menu opens; with popup menus of another type this
    // reference cast throws std::bad_cast.
    dynamic_cast<FakePopupMenus&>(f.popup_menus()).choose(std::move(path));
    f.show_component_context_menu(component);
}

void autosave_tick(TestMainFrame& f) {
    wxTimerEvent tick(*f.autosave_timer);
    f.on_autosave(tick);
    EXPECT_TRUE(settled_when([&] { return !f.recovery_copy_pending(); }))
        << "the recovery copy was never reported";
}

LessonPtr lesson_of(const std::vector<std::string>& names, std::int64_t current) {
    std::vector<BoardPtr> boards;
    for (const std::string& name : names) {
        boards.push_back(std::make_shared<Board>(std::vector<ComponentPtr>{}, name));
    }
    return std::make_shared<Lesson>(std::move(boards), "Lesson", current);
}

void install(TestMainFrame& f, LessonPtr lesson) {
    // The lesson is still read through the pointer here, so the move into install_lesson has to
    // come last.
    f.history->reset(*lesson);
    f.document_state = std::make_unique<DocumentState>(*lesson);
    f.install_lesson(std::move(lesson), false);
}

void install(TestMainFrame& f, const std::vector<std::string>& names, std::int64_t current) {
    install(f, lesson_of(names, current));
}

}  // namespace lumora::testing
