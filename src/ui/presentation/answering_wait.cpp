#include "ui/presentation/answering_wait.h"

#include <chrono>
#include <memory>
#include <thread>

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/event.h>
#include <wx/evtloop.h>

#include "ui/presentation/board_canvas.h"

namespace lumora {

void wait_answering(const std::function<bool()>& done) {
    // The work tells nothing on this thread: it is looked at between rounds of events.
    constexpr std::chrono::milliseconds ROUND(5);
    // Outside a main loop (start-up, tests) a loop of its own yields.
    std::unique_ptr<wxEventLoopBase> own;
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (!loop && wxTheApp) {
        own.reset(wxTheApp->GetTraits()->CreateEventLoop());
        loop = own.get();
    }
    while (!done()) {
        if (loop) {
            loop->YieldFor(wxEVT_CATEGORY_ALL & ~wxEVT_CATEGORY_USER_INPUT);
        }
        BoardCanvas::look_at_ready_pictures();
        if (done()) {
            return;
        }
        std::this_thread::sleep_for(ROUND);
    }
}

}  // namespace lumora
