// What pupils can actually see on the current board, measured on the surface they look at.
#include "ui/main_frame/main_frame.h"

#include "services/access/visibility.h"
#include "ui/presentation/board_canvas.h"
#include "ui/presentation/presentation_frame.h"

namespace lumora {

AnalysisSurface MainFrame::analysis_surface() {
    wxWindow* canvas = preview;
    if (presentation && presentation->IsShown()) {
        canvas = presentation->canvas;
    }
    auto dc = std::make_unique<wxClientDC>(canvas);
    return {std::move(dc), canvas->GetClientSize()};
}

void MainFrame::announce_visibility_if_broken() {
    const AnalysisSurface surface = analysis_surface();
    const auto issues = check_board(*surface.dc, *board, surface.size);
    if (issues.empty()) {
        return;
    }
    std::string sentence = "Warning:";
    for (const VisibilityIssue& issue : issues) {
        sentence += " " + issue.message;
    }
    announce(sentence);
}

}  // namespace lumora
