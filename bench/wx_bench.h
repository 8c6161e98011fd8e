#pragma once
// Benchmarks that draw or build windows start wx once, without a main loop (run under Xvfb).
#include <cstdio>
#include <cstdlib>

#include <wx/app.h>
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

}  // namespace lumora::bench
