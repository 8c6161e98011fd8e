/*
 * Drives the canvas through its mouse and tick handlers and checks what comes out: hits,
 * selection, moved or resized components, callbacks and repaint requests. The mouse tests call the
 * handlers directly with made-up events on a 500 by 400 canvas, where a press starts a drag,
 * motion writes to the component and release or loss of the capture ends it. Callbacks land in a
 * recorder that the tests read afterwards. The tick tests replace the monotonic clock and count
 * the repaints.
 */
#include "ui/presentation/board_canvas.h"

#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "core/sources.h"
#include "services/layout/layout.h"
#include "support/wx_printers.h"
#include "ui/presentation/canvas_support.h"

namespace lumora {
namespace {

using testing::CanvasFrame;
using testing::mouse;

// Counts repaint requests, and loses the mouse the way the toolkit does when another window
// takes it: the grab is gone first, then the notice goes out.
class ProbedCanvas : public BoardCanvas {
public:
    using BoardCanvas::BoardCanvas;
    // Counts the request and passes it on, so the canvas behaves as it would without the count.
    void Refresh(bool erase = true, const wxRect* rect = nullptr) override {
        ++refreshes;
        BoardCanvas::Refresh(erase, rect);
    }
    void lose_capture() {
        // This drops the grab without touching the toolkit's list of capturing windows, which the
        // next call walks to find whom to tell. ReleaseMouse would take the canvas off that list,
        // and no notice would reach it.
        DoReleaseMouse();
        NotifyCaptureLost();
    }
    // Building a view can already ask for repaints, so tests that count set this to zero first.
    int refreshes = 0;
};

// Records the callbacks in the order they arrive. The returned functions hold a pointer to this
// object, so it must outlive the canvas and must not be moved.
struct Calls {
    std::vector<ComponentPtr> selected;
    std::vector<ComponentPtr> changed;
    // For a press on the empty board the component is null and the rectangle is absent.
    struct Context {
        ComponentPtr component;
        wxPoint point;
        std::optional<wxRect> rect;
    };
    std::vector<Context> context;

    BoardCanvas::ContextCallback on_context() {
        return [this](const ComponentPtr& c, const wxPoint& p, const std::optional<wxRect>& r) {
            context.push_back({c, p, r});
        };
    }
    BoardCanvas::SelectCallback on_select() {
        return [this](const ComponentPtr& c) { selected.push_back(c); };
    }
    BoardCanvas::ChangeCallback on_change() {
        return [this](const ComponentPtr& c) { changed.push_back(c); };
    }
};

class CanvasMouse : public ::testing::Test {
protected:
    CanvasMouse() {
        // On the 500 by 400 canvas this is the rectangle (50, 40, 250, 100), from which the points
        // in the tests are worked out.
        card = std::make_shared<QuestionComponent>(
            Fields{{"x", 0.1}, {"y", 0.1}, {"width", 0.5}, {"height", 0.25}});
        board = std::make_shared<Board>(std::vector<ComponentPtr>{card});
        view.emplace(wxSize(500, 400), board, calls.on_context(), calls.on_select(),
                     calls.on_change(), true);
    }

    // The last argument of mouse says that the left button is held, which motion needs to count as
    // dragging.
    void press(int x, int y) {
        auto event = mouse(wxEVT_LEFT_DOWN, x, y, true);
        view->canvas().on_left_down(event);
    }
    void drag_to(int x, int y) {
        auto event = mouse(wxEVT_MOTION, x, y, true);
        view->canvas().on_motion(event);
    }
    void release(int x, int y) {
        auto event = mouse(wxEVT_LEFT_UP, x, y);
        view->canvas().on_left_up(event);
    }

    Calls calls;
    std::shared_ptr<QuestionComponent> card;
    BoardPtr board;
    std::optional<CanvasFrame<ProbedCanvas>> view;
};

TEST_F(CanvasMouse, HitTestLeavesRightAndBottomEdgesOutsideAndTheLaterComponentWins) {
    auto [hit, rect] = view->canvas().component_at_point({50, 40});
    EXPECT_EQ(hit, card);
    EXPECT_EQ(rect, wxRect(50, 40, 250, 100));
    // The card covers x 50 to 299 and y 40 to 139, so this is its last pixel; x 300 and y 140 are
    // already outside.
    EXPECT_EQ(view->canvas().component_at_point({299, 139}).first, card);
    EXPECT_EQ(view->canvas().component_at_point({300, 100}).first, nullptr);
    EXPECT_EQ(view->canvas().component_at_point({100, 140}).second, std::nullopt);

    // The new component covers (200, 80, 200, 160) and shares the point (250, 100) with the card.
    // It is added to the board directly, and the hit test finds it without set_board.
    auto later = std::make_shared<ListComponent>(
        Fields{{"x", 0.4}, {"y", 0.2}, {"width", 0.4}, {"height", 0.4}});
    board->components.push_back(later);
    EXPECT_EQ(view->canvas().component_at_point({250, 100}).first, later);
    press(250, 100);
    EXPECT_EQ(view->canvas().selected_id(), later->id);
}

TEST_F(CanvasMouse, PressOnEmptyBoardClearsTheSelectionWithoutACallback) {
    view->canvas().set_selected(card->id);
    press(450, 350);
    EXPECT_EQ(view->canvas().selected_id(), std::nullopt);
    EXPECT_TRUE(calls.selected.empty());
    EXPECT_FALSE(view->canvas().drag());
}

TEST_F(CanvasMouse, PressAndReleaseWithoutMovingSelectsOnceAndChangesNothing) {
    press(100, 60);
    EXPECT_EQ(view->canvas().selected_id(), card->id);
    ASSERT_TRUE(view->canvas().drag());
    EXPECT_EQ(view->canvas().drag()->mode, BoardCanvas::DragMode::move);
    // With the mouse captured, the canvas still gets motion and release when the pointer leaves
    // it.
    EXPECT_TRUE(view->canvas().HasCapture());
    release(100, 60);
    EXPECT_EQ(calls.selected, std::vector<ComponentPtr>{card});
    // A press alone starts a drag, but the change callback needs an actual change.
    EXPECT_TRUE(calls.changed.empty());
    EXPECT_FALSE(view->canvas().drag());
    EXPECT_FALSE(view->canvas().HasCapture());
}

TEST_F(CanvasMouse, DraggingTheBodyMovesAndTheHandleResizes) {
    press(100, 60);
    // The pointer goes 50 of 500 pixels right and 40 of 400 down, a tenth of the board each way,
    // so 0.1 becomes 0.2.
    drag_to(150, 100);
    EXPECT_DOUBLE_EQ(card->x, 0.2);
    EXPECT_DOUBLE_EQ(card->y, 0.2);
    EXPECT_DOUBLE_EQ(card->width, 0.5);
    release(150, 100);
    EXPECT_EQ(calls.changed, std::vector<ComponentPtr>{card});

    // Puts the card back where it was, so that its handle is again at the place the next press
    // aims for.
    card->x = 0.1;
    card->y = 0.1;
    press(290, 130);  // inside the handle (284, 124, 16, 16)
    EXPECT_EQ(view->canvas().drag()->mode, BoardCanvas::DragMode::resize);
    // The same 50 and 40 pixels now go into the size: 0.5 + 0.1 and 0.25 + 0.1, with the top left
    // corner fixed.
    drag_to(340, 170);
    EXPECT_DOUBLE_EQ(card->width, 0.6);
    EXPECT_DOUBLE_EQ(card->height, 0.35);
    EXPECT_DOUBLE_EQ(card->x, 0.1);
    release(340, 170);
    // Each drag reports once at its end, not at every motion.
    EXPECT_EQ(calls.changed.size(), 2u);
}

TEST_F(CanvasMouse, ResizingPastTheEdgeShiftsTheComponentBackOnTheBoard) {
    card->x = 0.6;
    card->width = 0.3;
    const wxRect rect = component_rect(*card, 500, 400);
    const wxRect handle = BoardCanvas::resize_handle_rect(rect);
    press(handle.x + 2, handle.y + 2);
    // The pull of 150 pixels adds 0.3 to the width. Starting at 0.6 with width 0.6 the card would
    // end at 1.2, so its left edge goes back to 0.4.
    drag_to(handle.x + 152, handle.y + 2);
    EXPECT_DOUBLE_EQ(card->width, 0.6);
    EXPECT_NEAR(card->x, 0.4, 1e-12);
    // A resize writes only the size, so moving back keeps the shift.
    drag_to(handle.x + 2, handle.y + 2);
    // The size follows from the distance to the press and not from the last motion, so returning
    // to the press point gives the old width back.
    EXPECT_DOUBLE_EQ(card->width, 0.3);
    EXPECT_NEAR(card->x, 0.4, 1e-12);
    release(handle.x + 2, handle.y + 2);
    EXPECT_EQ(calls.changed, std::vector<ComponentPtr>{card});
}

TEST_F(CanvasMouse, DragsStopAtTheBoardEdgeAndTheLeastSize) {
    press(100, 60);
    // 500 pixels to the left would put x at -0.9; it stops at 0.
    drag_to(-400, 60);
    EXPECT_DOUBLE_EQ(card->x, 0.0);
    release(-400, 60);
    card->x = 0.1;
    press(290, 130);
    // The way to the corner would take 0.58 off a width of 0.5 and 0.325 off a height of 0.25.
    // Both stop at 0.05.
    drag_to(0, 0);
    EXPECT_DOUBLE_EQ(card->width, 0.05);
    EXPECT_DOUBLE_EQ(card->height, 0.05);
    release(0, 0);
}

TEST_F(CanvasMouse, AComponentSmallerThanItsHandleIsAlwaysResized) {
    auto dot = std::make_shared<QuestionComponent>(
        Fields{{"x", 0.8}, {"y", 0.8}, {"width", 0.02}, {"height", 0.03}});
    board->components.push_back(dot);
    ASSERT_EQ(component_rect(*dot, 500, 400), wxRect(400, 320, 10, 12));
    // The handle is at least 12 pixels wide, here (398, 320, 12, 12), and covers the whole 10 by
    // 12 component. Even its top left pixel therefore resizes.
    press(400, 320);
    EXPECT_EQ(view->canvas().drag()->mode, BoardCanvas::DragMode::resize);
    release(400, 320);
}

TEST_F(CanvasMouse, MotionWithoutTheLeftButtonOrWithoutADragIsPassedOn) {
    // The button is held but nothing was grabbed, so the event is skipped and goes on to other
    // handlers.
    auto idle = mouse(wxEVT_MOTION, 120, 80, true);
    view->canvas().on_motion(idle);
    EXPECT_TRUE(idle.GetSkipped());
    press(100, 60);
    // Here a drag is open but the button is reported up, so the card must stay where it is.
    auto hover = mouse(wxEVT_MOTION, 120, 80, false);
    view->canvas().on_motion(hover);
    EXPECT_TRUE(hover.GetSkipped());
    EXPECT_DOUBLE_EQ(card->x, 0.1);
    auto up = mouse(wxEVT_LEFT_UP, 120, 80);
    view->canvas().on_left_up(up);
    // The release before this one ended the drag, so a second one finds nothing to end and is
    // passed on.
    auto stray = mouse(wxEVT_LEFT_UP, 120, 80);
    view->canvas().on_left_up(stray);
    EXPECT_TRUE(stray.GetSkipped());
}

TEST_F(CanvasMouse, RightPressAsksForAContextMenuAndChangesNothing) {
    view->canvas().set_selected(std::nullopt);
    auto on_card = mouse(wxEVT_RIGHT_DOWN, 60, 50);
    view->canvas().on_right_down(on_card);
    auto on_board = mouse(wxEVT_RIGHT_DOWN, 450, 350);
    view->canvas().on_right_down(on_board);
    ASSERT_EQ(calls.context.size(), 2u);
    EXPECT_EQ(calls.context[0].component, card);
    EXPECT_EQ(calls.context[0].point, wxPoint(60, 50));
    EXPECT_EQ(calls.context[0].rect, wxRect(50, 40, 250, 100));
    EXPECT_EQ(calls.context[1].component, nullptr);
    EXPECT_EQ(calls.context[1].rect, std::nullopt);
    // A right press asks for a menu on the card without selecting it.
    EXPECT_EQ(view->canvas().selected_id(), std::nullopt);
    EXPECT_FALSE(on_card.GetSkipped());
}

TEST_F(CanvasMouse, LosingTheCaptureMidDragEndsTheDragOnce) {
    press(100, 60);
    drag_to(150, 100);
    view->canvas().lose_capture();
    EXPECT_FALSE(view->canvas().drag());
    EXPECT_FALSE(view->canvas().HasCapture());
    EXPECT_EQ(calls.changed, std::vector<ComponentPtr>{card});
    // The loss of the capture has already closed the drag and reported it, so this late release
    // must not report it again.
    release(150, 100);
    EXPECT_EQ(calls.changed.size(), 1u);
}

TEST_F(CanvasMouse, ADragOutlivesANewBoardAndReportsTheGrabbedComponent) {
    press(100, 60);
    // The card is no longer on the board shown, yet the drag holds on to it, moves it by 50 of 500
    // pixels and reports it.
    view->canvas().set_board(std::make_shared<Board>());
    drag_to(150, 60);
    release(150, 60);
    EXPECT_DOUBLE_EQ(card->x, 0.2);
    EXPECT_EQ(calls.changed, std::vector<ComponentPtr>{card});
}

TEST(PassiveCanvas, PassesEveryPressOnUnlessGivenAContextCallback) {
    auto board =
        std::make_shared<Board>(std::vector<ComponentPtr>{std::make_shared<QuestionComponent>()});
    // Built without callbacks and without the interactive flag: presses must go through to
    // whatever lies behind the canvas.
    CanvasFrame<> view(wxSize(300, 200), board);
    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_RIGHT_DOWN}) {
        auto event = mouse(type, 50, 30, type == wxEVT_LEFT_DOWN);
        if (type == wxEVT_LEFT_DOWN)
            view->on_left_down(event);
        if (type == wxEVT_LEFT_UP)
            view->on_left_up(event);
        if (type == wxEVT_RIGHT_DOWN)
            view->on_right_down(event);
        EXPECT_TRUE(event.GetSkipped());
    }
    EXPECT_EQ(view->selected_id(), std::nullopt);
    EXPECT_FALSE(view->drag());

    Calls calls;
    // One callback is enough for the right press to be handled here and no longer passed on,
    // though the canvas is still not interactive.
    CanvasFrame<> with_menu(wxSize(300, 200), board, calls.on_context());
    auto right = mouse(wxEVT_RIGHT_DOWN, 50, 30);
    with_menu->on_right_down(right);
    EXPECT_EQ(calls.context.size(), 1u);
    EXPECT_FALSE(right.GetSkipped());
}

class CanvasTick : public ::testing::Test {
protected:
    CanvasTick() {
        sources().monotonic = [this] { return now; };
    }
    // Built before the constructor body replaces the clock, so it comes first.
    ScopedSources saved;
    double now = 1000.0;
};

TEST_F(CanvasTick, RunningTimerRepaintsEveryTickOnceMoreAtZeroThenNever) {
    auto timer = std::make_shared<TimerComponent>(1);
    auto board = std::make_shared<Board>(std::vector<ComponentPtr>{timer});
    CanvasFrame<ProbedCanvas> view(wxSize(300, 200), board);
    view->refreshes = 0;
    timer->start();
    // Nine steps of 0.1 reach 0.9 of the one second, so the timer is running at each tick and asks
    // for one repaint each time.
    for (int i = 1; i <= 9; ++i) {
        now += 0.1;
        view->on_tick();
        EXPECT_EQ(view->refreshes, i);
    }
    // Goes to 1.1 seconds, clearly past the end, so the sum of rounded tenths cannot leave the
    // timer just short of it. This tick stops the timer and asks for the last repaint, which shows
    // zero.
    now += 0.2;
    view->on_tick();
    EXPECT_EQ(view->refreshes, 10);
    EXPECT_FALSE(timer->running);
    EXPECT_EQ(timer->remaining_seconds, 0.0);
    now += 0.1;
    view->on_tick();
    view->on_tick();
    EXPECT_EQ(view->refreshes, 10);
}

TEST_F(CanvasTick, PausedTimersAndClocksNeverRepaint) {
    // The timer is never started, so its remaining time stays whole while the clock advances.
    auto paused = std::make_shared<TimerComponent>(60);
    auto board = std::make_shared<Board>(
        std::vector<ComponentPtr>{paused, std::make_shared<ClockComponent>()});
    CanvasFrame<ProbedCanvas> view(wxSize(300, 200), board);
    view->refreshes = 0;
    for (int i = 0; i < 5; ++i) {
        now += 0.1;
        view->on_tick();
    }
    EXPECT_EQ(view->refreshes, 0);
    EXPECT_DOUBLE_EQ(paused->remaining_seconds, 60.0);
}

}  // namespace
}  // namespace lumora
