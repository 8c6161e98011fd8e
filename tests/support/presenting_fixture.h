#pragma once
// A main window for the presenting tests: displays of the test's choosing and a lesson of named
// boards, installed as a freshly opened lesson.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <wx/event.h>

#include "support/fake_displays.h"
#include "support/frame_commands.h"
#include "support/main_frame_fixture.h"
#include "support/settle.h"
#include "ui/presentation/presentation_frame.h"

namespace lumora::testing {

struct PresentingTest : MainFrameTest {
    // Displays of these rectangles, the teacher's window on the given one.
    TestMainFrame& make_frame_on(std::vector<wxRect> rects, int teacher = 0) {
        displays = std::make_shared<FakeDisplays>(std::move(rects), teacher);
        return make_frame();
    }

    // The boards, each named, the first current; the undo history starts here.
    void install(const std::vector<std::string>& names, std::int64_t current = 0) {
        testing::install(*frame, names, current);
    }

    // The menu command with this label, as the menu runs it.
    void command(std::string_view label) {
        run_command(*frame, label);
        settle();
    }

    // A key as the pupil window's key hook receives it; true when it was passed on.
    bool pupil_key(int key) {
        wxKeyEvent event(wxEVT_CHAR_HOOK);
        event.m_keyCode = key;
        event.SetEventObject(frame->presentation.get());
        frame->presentation->GetEventHandler()->ProcessEvent(event);
        settle();
        return event.GetSkipped();
    }

    std::string last_spoken() const { return spoken->empty() ? "" : spoken->back(); }

    static const inline std::vector<wxRect> TWO_DISPLAYS = {wxRect(0, 0, 1920, 1080),
                                                            wxRect(1920, 0, 1280, 720)};
    static const inline std::vector<wxRect> ONE_DISPLAY = {wxRect(0, 0, 1920, 1080)};
};

}  // namespace lumora::testing
