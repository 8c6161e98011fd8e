/*
 * Keeps a board canvas placed, painted around and reachable by keys inside its own top-level
 * window. Size changes, layout passes and the adapt switch all end in layout_canvas, which takes
 * the canvas rectangle from canvas_box; on_paint then fills whatever that rectangle leaves free.
 * show_on_display stores the display index before it moves or resizes the window, because the size
 * and maximise handlers read it when they record the maximised client area. Escape and closing
 * hide the frame without destroying it, so the same frame and canvas can be shown again.
 */
#include "ui/presentation/presentation_frame.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include <wx/dcclient.h>

#ifdef __WXGTK3__
#include <gtk/gtk.h>
#endif

#include "core/pymath.h"
#include "ui/presentation/board_canvas.h"

namespace lumora {

namespace {

// The presentation keys; modifiers are not looked at, so Shift+Space is Space.
struct PresentationKey {
    int key;
    // A pointer to the member rather than a copy of the callback, so a callback replaced after
    // construction is the one called.
    PresentationFrame::Callback PresentationFrame::*callback;
};

// Each key stands in one row only; on_key stops at the first match.
constexpr PresentationKey PRESENTATION_KEYS[] = {
    {WXK_PAGEDOWN, &PresentationFrame::next_callback},
    {WXK_RIGHT, &PresentationFrame::next_callback},
    {WXK_SPACE, &PresentationFrame::next_callback},
    {WXK_PAGEUP, &PresentationFrame::previous_callback},
    {WXK_LEFT, &PresentationFrame::previous_callback},
    {WXK_BACK, &PresentationFrame::previous_callback},
    {WXK_F8, &PresentationFrame::describe_callback},
    {WXK_F7, &PresentationFrame::teacher_summary_callback},
    {WXK_HOME, &PresentationFrame::first_callback},
    {WXK_END, &PresentationFrame::last_callback},
};

// About a quarter of a full-HD screen.
constexpr std::int64_t FIRST_PAINT_BAND = std::int64_t{1} << 19;

int half_floor(int extent) { return static_cast<int>(floor_div(extent, 2)); }

}  // namespace

std::optional<wxRect> canvas_box(const wxSize& client, bool adapt_to_display) {
    const int cw = client.GetWidth();
    const int ch = client.GetHeight();
    // Tested before the ratio is taken, and layout_canvas answers the empty result by leaving the
    // canvas at its last size.
    if (cw <= 0 || ch <= 0) {
        return std::nullopt;
    }
    if (adapt_to_display) {
        return wxRect(0, 0, cw, ch);
    }
    const double target = 16.0 / 9.0;
    const double actual = static_cast<double>(cw) / std::max(1, ch);
    int w = cw;
    int h = ch;
    // A client wider than 16:9 keeps its height and gets bars at the sides: 2000 by 1000 gives
    // 1777 by 1000, 111 in. Otherwise the width is kept: 1000 by 1000 gives 1000 by 562, 219 down.
    if (actual > target) {
        w = trunc_px(h * target);
    } else {
        h = trunc_px(w / target);
    }
    // A tiny client can truncate to nothing, as 1 by 1 does to a height of 0, so each side is held
    // to at least 1.
    return wxRect(half_floor(cw - w), half_floor(ch - h), std::max(1, w), std::max(1, h));
}

// A display of 1920 by 1080 gives 1382 by 777, set 269 in and 151 down. On one of 600 by 400 the
// least size wins and the window starts at the display's corner, running past its far edges.
wxRect windowed_rect(const wxRect& display) {
    const int width = std::max(640, trunc_px(display.width * 0.72));
    const int height = std::max(480, trunc_px(display.height * 0.72));
    return wxRect(display.x + std::max(0, half_floor(display.width - width)),
                  display.y + std::max(0, half_floor(display.height - height)), width, height);
}

// The canvas is created as a child of this frame, which destroys it along with itself, hence the
// plain pointer. It exists before any handler is bound, so the handlers can use it without a test.
PresentationFrame::PresentationFrame(wxWindow* parent, BoardPtr board, Options options)
    : wxFrame(parent, wxID_ANY, "Lumora - Presentation"),
      adapt_to_display(options.adapt_to_display),
      canvas(new BoardCanvas(this, std::move(board))),
      next_callback(std::move(options.next_callback)),
      previous_callback(std::move(options.previous_callback)),
      describe_callback(std::move(options.describe_callback)),
      teacher_summary_callback(std::move(options.teacher_summary_callback)),
      first_callback(std::move(options.first_callback)),
      last_callback(std::move(options.last_callback)),
      display_index(0),
      displays_(options.displays ? std::move(options.displays) : system_displays()) {
    SetAutoLayout(true);
    // Only the bars beside the canvas are painted here.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &PresentationFrame::on_paint, this);
#ifdef __WXGTK3__
    // Nothing here paints under the canvas: the toolkit's fill of the window's background
    // would be one full-screen pass more, and a flash under the canvas while it is drawn on
    // directly.
    if (GtkWidget* window = GetHandle()) {
        gtk_widget_set_app_paintable(window, TRUE);
    }
#endif
    // The hook sees a key before the child with the focus does, so the keys work wherever the
    // focus is.
    Bind(wxEVT_CHAR_HOOK, &PresentationFrame::on_key, this);
    Bind(wxEVT_SIZE, &PresentationFrame::on_size, this);
    // The window manager may report the maximised state before or after the new size.
    Bind(wxEVT_MAXIMIZE, [this](wxMaximizeEvent& event) {
        remember_maximised_client();
        event.Skip();
    });
    Bind(wxEVT_CLOSE_WINDOW, &PresentationFrame::on_close, this);
}

void PresentationFrame::show_on_display(int index, bool fullscreen, bool maximized) {
    // Counting at least one display keeps the clamp valid when none is reported. With two
    // displays, index 5 becomes 1 and -1 becomes 0.
    const int count = std::max(1, displays_->count());
    display_index = std::max(std::min(index, count - 1), 0);
    const wxRect geometry = displays_->geometry(display_index);
    // Both states are left first, so that the new position and size apply to an ordinary window.
    if (IsFullScreen()) {
        ShowFullScreen(false);
    }
    if (IsMaximized()) {
        Maximize(false);
    }
    if (!IsShown()) {
        // A first show (full screen, a whole display's worth) is copied to the window in a
        // few bands, one a round of events, straight rather than through a fresh copy of it.
        canvas->paint_next_show_in_bands(FIRST_PAINT_BAND);
    }
    if (fullscreen) {
        // The window is put on the chosen display before it goes full screen, since it fills the
        // display it is on; maximising below relies on the same order.
        Move(geometry.GetPosition());
        SetSize(geometry.GetSize());
        Show();
        Raise();
        ShowFullScreen(true, wxFULLSCREEN_ALL);
    } else if (maximized) {
        Move(geometry.GetPosition());
        SetSize(geometry.GetSize());
        Show();
        Maximize(true);
        Raise();
    } else {
        SetSize(windowed_rect(geometry));
        Show();
        Raise();
    }
    // Laid out once more here, so the canvas fits even if showing brought no size event.
    layout_canvas();
}

void PresentationFrame::set_adapt_to_display(bool enabled) {
    adapt_to_display = enabled;
    // The switch alone changes no window size, so no event would bring the new layout.
    layout_canvas();
}

void PresentationFrame::layout_canvas() {
    if (const auto box = canvas_box(GetClientSize(), adapt_to_display)) {
        canvas->SetSize(*box);
    }
}

bool PresentationFrame::Layout() {
    layout_canvas();
    return true;
}

void PresentationFrame::on_key(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    if (key == WXK_ESCAPE) {
        // Full screen is left before hiding, so the hidden window does not keep that state.
        ShowFullScreen(false);
        Hide();
        return;
    }
    for (const PresentationKey& row : PRESENTATION_KEYS) {
        if (row.key == key) {
            // An empty callback is false: the loop ends and the key passes on through Skip. A key
            // that was handled goes no further.
            if (const Callback& callback = this->*row.callback) {
                callback();
                return;
            }
            break;
        }
    }
    event.Skip();
}

void PresentationFrame::on_paint(wxPaintEvent&) {
    // A paint handler must create this even when there is nothing to paint.
    wxPaintDC dc(this);
    const wxRect box = canvas->GetRect();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(GetBackgroundColour()));
    for (wxRegionIterator it(GetUpdateRegion()); it; ++it) {
        wxRegion bars(it.GetRect());
        // Taking the canvas out of each damaged rectangle leaves only the bars: with the canvas at
        // 219 down and 562 high in a client of 1000 by 1000, two strips of 219 remain. When the
        // canvas fills the client, nothing does.
        bars.Subtract(box);
        for (wxRegionIterator bar(bars); bar; ++bar) {
            dc.DrawRectangle(bar.GetRect());
        }
    }
}

void PresentationFrame::on_size(wxSizeEvent& event) {
    layout_canvas();
    remember_maximised_client();
    event.Skip();
}

void PresentationFrame::remember_maximised_client() {
    const wxSize client = GetClientSize();
    // Full screen is left out because its client area lacks the frame and panels that a maximised
    // window allows for. A new size that arrives before the maximised state is passed over here
    // and recorded by the maximise event.
    if (IsShown() && IsMaximized() && !IsFullScreen() && client.x > 0 && client.y > 0) {
        last_maximised = MaximisedClient{displays_->geometry(display_index), client};
    }
}

void PresentationFrame::on_close(wxCloseEvent& event) {
    if (IsFullScreen()) {
        ShowFullScreen(false);
    }
    Hide();
    // Only a close that allows it may be vetoed; the veto tells the caller that the window stays.
    if (event.CanVeto()) {
        event.Veto();
    }
}

}  // namespace lumora
