#include "support/main_frame_fixture.h"

#include <chrono>
#include <cstdlib>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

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

}  // namespace lumora::testing
