#pragma once
// Benchmarks that draw or build windows start wx once, without a main loop (run under Xvfb).
#include <cstdio>
#include <cstdlib>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

namespace lumora::bench {

inline void start_wx_once() {
    static const bool started = [] {
        setenv("LANG", "C.UTF-8", 0);
        setenv("NO_AT_BRIDGE", "1", 1);
        setenv("GDK_BACKEND", "x11", 0);
        delete wxLog::SetActiveTarget(new wxLogStderr());
        static int argc = 1;
        static char name[] = "bench";
        static char* argv[] = {name, nullptr};
        // A GUI application object, or wx starts as a console program without a display.
        wxApp::SetInstance(new wxApp());
        if (!wxEntryStart(argc, argv)) {
            std::fprintf(stderr, "could not start wxWidgets\n");
            std::exit(1);
        }
        wxInitAllImageHandlers();
        return true;
    }();
    (void)started;
}

// Waits for the next event as the window's own loop does (at most 100 ms), then handles what
// is pending. A loop of wxYield spins instead, and takes a core from the threads being timed.
inline void wait_for_events() {
    static auto* const loop = new wxGUIEventLoop();
    wxEventLoopActivator active(loop);
    loop->DispatchTimeout(100);
    wxTheApp->ProcessPendingEvents();
}

// A shown frame for a canvas of the size given. The canvas, its only child, fills it: at that
// size, or the frame's own paint asks for everything drawn at a second size.
inline wxFrame* new_canvas_frame(const wxSize& size) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench");
    frame->SetClientSize(size);
    frame->Show();
    return frame;
}

}  // namespace lumora::bench
