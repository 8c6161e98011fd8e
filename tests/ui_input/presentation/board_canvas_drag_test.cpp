/*
 * Drags a component across a canvas with the real pointer and checks where it ends up and which
 * callbacks ran. An event filter notes the latest mouse event sent to the canvas, and the test
 * waits for each press, move and release to arrive before it sends the next. That order matters
 * because only one event is remembered: a later one would overwrite the one being waited for.
 */
#include <vector>

#include <gtest/gtest.h>
#include <wx/eventfilter.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "support/settle.h"
#include "ui/presentation/board_canvas.h"
#include "ui/presentation/canvas_support.h"

namespace lumora {
namespace {

// The last mouse event the window handled: a wait reads it once its handlers have returned.
class MouseSeen : public wxEventFilter {
public:
    // The toolkit keeps the filter's address in a global list, so the destructor must take it out
    // again and copies are forbidden.
    explicit MouseSeen(wxWindow* window) : window_(window) { wxEvtHandler::AddFilter(this); }
    ~MouseSeen() override { wxEvtHandler::RemoveFilter(this); }
    MouseSeen(const MouseSeen&) = delete;
    MouseSeen& operator=(const MouseSeen&) = delete;
    int FilterEvent(wxEvent& event) override {
        const wxEventType type = event.GetEventType();
        // The filter is offered the events of the whole program, so other windows' events are
        // dropped here. The type test also makes the cast to wxMouseEvent below valid.
        if (event.GetEventObject() == window_ &&
            (type == wxEVT_MOTION || type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_UP)) {
            type_ = type;
            at_ = static_cast<wxMouseEvent&>(event).GetPosition();
        }
        // Skip lets the event go on to its usual handlers; the filter only watches.
        return Event_Skip;
    }
    // Runs the toolkit until the window has handled an event of the type at the point.
    bool handled(wxEventType type, const wxPoint& at) {
        const bool came = testing::settled_when([&] { return type_ == type && at_ == at; });
        // The filter runs before the handlers do, so the events are settled before the caller
        // looks at their results.
        testing::settle();
        return came;
    }

private:
    wxWindow* window_;
    wxEventType type_ = wxEVT_NULL;
    wxPoint at_;
};

TEST(CanvasRealMouse, ADragMovesTheComponentAndReportsOnce) {
    // On the 500 by 400 canvas this card covers x 50 to 300 and y 40 to 140, so the press at (100,
    // 60) lands inside it.
    auto card = std::make_shared<QuestionComponent>(
        Fields{{"x", 0.1}, {"y", 0.1}, {"width", 0.5}, {"height", 0.25}});
    std::vector<ComponentPtr> selected;
    std::vector<ComponentPtr> changed;
    testing::CanvasFrame<> view(
        wxSize(500, 400), std::make_shared<Board>(std::vector<ComponentPtr>{card}), nullptr,
        [&](const ComponentPtr& c) { selected.push_back(c); },
        [&](const ComponentPtr& c) { changed.push_back(c); }, true);
    view.frame().Raise();
    ASSERT_TRUE(testing::settled_when([&] { return view->IsShownOnScreen(); }));
    MouseSeen mouse(&view.canvas());
    // The pointer goes back where it was, so later tests find the display as they expect.
    const wxPoint home = wxGetMousePosition();
    wxUIActionSimulator sim;
    sim.MouseMove(view->ClientToScreen(wxPoint(100, 60)));
    EXPECT_TRUE(mouse.handled(wxEVT_MOTION, wxPoint(100, 60)));
    sim.MouseDown();
    EXPECT_TRUE(mouse.handled(wxEVT_LEFT_DOWN, wxPoint(100, 60)));
    sim.MouseMove(view->ClientToScreen(wxPoint(125, 80)));
    EXPECT_TRUE(mouse.handled(wxEVT_MOTION, wxPoint(125, 80)));
    sim.MouseMove(view->ClientToScreen(wxPoint(150, 100)));
    EXPECT_TRUE(mouse.handled(wxEVT_MOTION, wxPoint(150, 100)));
    sim.MouseUp();
    EXPECT_TRUE(mouse.handled(wxEVT_LEFT_UP, wxPoint(150, 100)));
    EXPECT_TRUE(testing::pointer_moved(sim, home));
    EXPECT_EQ(selected, std::vector<ComponentPtr>{card});
    // One entry although the pointer moved twice with the button down: the change is reported per
    // drag, not per motion.
    EXPECT_EQ(changed, std::vector<ComponentPtr>{card});
    // The pointer went 50 pixels right and 40 down: 0.1 + 50/500 and 0.1 + 40/400 both give 0.2.
    EXPECT_DOUBLE_EQ(card->x, 0.2);
    EXPECT_DOUBLE_EQ(card->y, 0.2);
    EXPECT_FALSE(view->drag());
}

}  // namespace
}  // namespace lumora
