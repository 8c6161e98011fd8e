#include <vector>

#include <gtest/gtest.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "ui/presentation/board_canvas.h"
#include "ui/presentation/canvas_support.h"

namespace lumora {
namespace {

void let_the_pointer_land() {
    for (int i = 0; i < 10; ++i) {
        wxMilliSleep(10);
        wxYield();
    }
}

TEST(CanvasRealMouse, ADragMovesTheComponentAndReportsOnce) {
    auto card = std::make_shared<QuestionComponent>(
        Fields{{"x", 0.1}, {"y", 0.1}, {"width", 0.5}, {"height", 0.25}});
    std::vector<ComponentPtr> selected;
    std::vector<ComponentPtr> changed;
    testing::CanvasFrame<> view(
        wxSize(500, 400), std::make_shared<Board>(std::vector<ComponentPtr>{card}), nullptr,
        [&](const ComponentPtr& c) { selected.push_back(c); },
        [&](const ComponentPtr& c) { changed.push_back(c); }, true);
    view.frame().Raise();
    let_the_pointer_land();
    // The pointer goes back where it was, so later tests find the display as they expect.
    const wxPoint home = wxGetMousePosition();
    wxUIActionSimulator sim;
    sim.MouseMove(view->ClientToScreen(wxPoint(100, 60)));
    let_the_pointer_land();
    sim.MouseDown();
    let_the_pointer_land();
    sim.MouseMove(view->ClientToScreen(wxPoint(125, 80)));
    let_the_pointer_land();
    sim.MouseMove(view->ClientToScreen(wxPoint(150, 100)));
    let_the_pointer_land();
    sim.MouseUp();
    let_the_pointer_land();
    sim.MouseMove(home);
    let_the_pointer_land();
    EXPECT_EQ(selected, std::vector<ComponentPtr>{card});
    EXPECT_EQ(changed, std::vector<ComponentPtr>{card});
    EXPECT_DOUBLE_EQ(card->x, 0.2);
    EXPECT_DOUBLE_EQ(card->y, 0.2);
    EXPECT_FALSE(view->drag());
}

}  // namespace
}  // namespace lumora
