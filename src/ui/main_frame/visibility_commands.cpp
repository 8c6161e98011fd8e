// What pupils can actually see on the current board, measured on the surface they look at.
#include "ui/main_frame/main_frame.h"

#include <string>
#include <vector>

#include "services/access/describe.h"
#include "services/access/visibility.h"
#include "ui/presentation/board_canvas.h"
#include "ui/presentation/presentation_frame.h"

namespace lumora {

namespace {

// Every problem's sentence, in the order found, joined by single blanks.
std::string joined_messages(const std::vector<VisibilityIssue>& issues) {
    std::string out;
    for (const VisibilityIssue& issue : issues) {
        out += (out.empty() ? "" : " ") + issue.message;
    }
    return out;
}

}  // namespace

// The context is opened first, then the size is read.
AnalysisSurface::AnalysisSurface(wxWindow& canvas)
    : dc(&canvas), size(canvas.GetClientSize()), measurer(dc) {}

AnalysisSurface::AnalysisSurface(wxWindow& canvas, const wxSize& pupil_size)
    : dc(&canvas), size(pupil_size), measurer(dc) {}

// The preview is smaller than the pupils' display, and board points are fixed sizes: measured
// there, text would seem to clip where pupils see it whole. While the pupil window is hidden,
// what is said is measured at the size it will have.
AnalysisSurface MainFrame::analysis_surface() {
    if (presentation && presentation->IsShown()) {
        return AnalysisSurface(*presentation->canvas);
    }
    return AnalysisSurface(*preview, pupil_canvas_size());
}

// F5 shows the pupil window full screen where there are several displays; on one it is
// maximised, so its frame fills the display's work area and the client is that less the window
// manager's title bar and borders, which the teacher's window has as well - or, once the pupil
// window has been maximised there, the client it really had. The canvas is the part of it the
// board takes. A display of no size leaves the preview's own.
wxSize MainFrame::pupil_canvas_size() {
    const int index = presentation_display_index();
    const wxRect display = seams_.displays->geometry(index);
    wxSize client = display.GetSize();
    if (seams_.displays->count() == 1) {
        if (presentation && presentation->last_maximised &&
            presentation->last_maximised->display == display) {
            client = presentation->last_maximised->client;
        } else {
            client = seams_.displays->work_area(index).GetSize() - seams_.displays->decorations(this);
        }
    }
    const auto box = canvas_box(client, settings->adapt_board_to_display);
    return box ? box->GetSize() : preview->GetClientSize();
}

void MainFrame::announce_visibility_if_broken() { announce_visibility_if_broken(*board); }

void MainFrame::announce_visibility_if_broken(const Board& checked, const std::string& opening) {
    AnalysisSurface surface = analysis_surface();
    const auto issues = visibility_memo_.check_board(surface.measurer, checked, surface.size,
                                                     surface.dc.GetWindow());
    if (!issues.empty()) {
        announce(opening + joined_messages(issues));
    }
}

void MainFrame::on_check_visibility() {
    AnalysisSurface surface = analysis_surface();
    const auto issues =
        visibility_memo_.check_board(surface.measurer, *board, surface.size, surface.dc.GetWindow());
    if (issues.empty()) {
        announce("Board visibility check: everything fits on screen.");
        return;
    }
    const std::string count = std::to_string(issues.size());
    announce("Board visibility check: " + count + (issues.size() == 1 ? " problem. " : " problems. ") +
             joined_messages(issues));
}

void MainFrame::on_describe() {
    AnalysisSurface surface = analysis_surface();
    announce(describe_board(surface.measurer, *board, surface.size));
}

}  // namespace lumora
