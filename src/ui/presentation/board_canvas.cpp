#include "ui/presentation/board_canvas.h"

#include <algorithm>

#include <wx/dcbuffer.h>
#include <wx/graphics.h>

#ifdef __WXGTK3__
#include <cairo.h>
#include <gtk/gtk.h>
#endif

#include "components/visit.h"
#include "core/pymath.h"
#include "services/layout/geometry.h"
#include "services/layout/layout.h"
#include "ui/presentation/canvas_figures.h"

namespace lumora {

namespace {

constexpr int TICK_MS = 100;

// The areas of a paint, top first, cut where they hold more than band pixels: what is inside
// the band and what is left for later. The band is at least one row of the first area.
std::pair<std::vector<wxRect>, std::vector<wxRect>> first_band_of(std::vector<wxRect> areas,
                                                                  std::int64_t band) {
    std::sort(areas.begin(), areas.end(), [](const wxRect& a, const wxRect& b) {
        return a.y != b.y ? a.y < b.y : a.x < b.x;
    });
    std::vector<wxRect> now;
    std::vector<wxRect> later;
    for (const wxRect& area : areas) {
        const std::int64_t pixels = std::int64_t{area.width} * area.height;
        if (!later.empty() || (!now.empty() && pixels > band && band < area.width)) {
            later.push_back(area);
        } else if (pixels <= band) {
            now.push_back(area);
            band -= pixels;
        } else {
            const int rows = static_cast<int>(
                std::clamp<std::int64_t>(band / std::max(1, area.width), 1, area.height));
            now.emplace_back(area.x, area.y, area.width, rows);
            band = 0;
            if (rows < area.height) {
                later.emplace_back(area.x, area.y + rows, area.width, area.height - rows);
            }
        }
    }
    return {std::move(now), std::move(later)};
}

#ifdef __WXGTK3__
// The toolkit's widget of the window the canvas lies in; none before it has one.
GtkWidget* top_level_widget(const wxWindow* canvas) {
    wxWindow* top = wxGetTopLevelParent(const_cast<wxWindow*>(canvas));
    return top ? top->GetHandle() : nullptr;
}
#endif

}  // namespace

BoardCanvas::BoardCanvas(wxWindow* parent, BoardPtr board, ContextCallback context_callback,
                         SelectCallback select_callback, ChangeCallback change_callback,
                         bool interactive)
    // A resize redraws the whole canvas, so no part of the board stays at the old scale.
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
              wxTAB_TRAVERSAL | wxFULL_REPAINT_ON_RESIZE),
      board_(std::move(board)),
      context_callback_(std::move(context_callback)),
      select_callback_(std::move(select_callback)),
      change_callback_(std::move(change_callback)),
      interactive_(interactive),
      timer_(this) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // Every paint context starts from the window's font and colours; left unset, each is asked
    // of the theme again on every paint, which costs more than copying a changed area. The
    // board's drawing sets its own before use, so these only spare the asking.
    SetOwnFont(GetFont());
    SetOwnForegroundColour(GetForegroundColour());
    SetOwnBackgroundColour(GetBackgroundColour());
    Bind(wxEVT_PAINT, &BoardCanvas::on_paint, this);
    Bind(wxEVT_RIGHT_DOWN, &BoardCanvas::on_right_down, this);
    Bind(wxEVT_LEFT_DOWN, &BoardCanvas::on_left_down, this);
    Bind(wxEVT_LEFT_UP, &BoardCanvas::on_left_up, this);
    Bind(wxEVT_MOTION, &BoardCanvas::on_motion, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &BoardCanvas::on_capture_lost, this);
    const auto tick = [this](wxTimerEvent&) { on_tick(); };
    Bind(wxEVT_TIMER, tick, timer_.GetId());
    timer_.Start(TICK_MS);
}

BoardCanvas::~BoardCanvas() {
    timer_.Stop();
    forget_canvas_for_pictures(this);
}

void BoardCanvas::set_selected(std::optional<std::string> component_id) {
    if (component_id == selected_id_) {
        return;  // the picture stays as it is
    }
    mark_changed(selected_id_);
    selected_id_ = std::move(component_id);
    mark_changed(selected_id_);
    repaint_without_erase();
}

void BoardCanvas::set_board(BoardPtr board) {
    if (board && board == board_ && buffer_valid_ && mark_changed_forms()) {
        if (changed_.empty()) {
            return;
        }
        refresh_changed();
        return;
    }
    board_ = std::move(board);
    invalidate_buffer();
    Refresh();
}

std::pair<ComponentPtr, std::optional<wxRect>> BoardCanvas::component_at_point(
    const wxPoint& point) const {
    const wxSize size = GetClientSize();
    if (board_) {
        const auto& components = board_->components;
        for (auto it = components.rbegin(); it != components.rend(); ++it) {
            const wxRect rect = component_rect(**it, size.GetWidth(), size.GetHeight());
            if (rect.Contains(point)) {
                return {*it, rect};
            }
        }
    }
    return {nullptr, std::nullopt};
}

wxRect BoardCanvas::resize_handle_rect(const wxRect& rect) {
    const std::int64_t shorter = std::min(rect.width, rect.height);
    const int size = static_cast<int>(clamp_value<std::int64_t>(floor_div(shorter, 6), 12, 20));
    return {rect.GetRight() - size + 1, rect.GetBottom() - size + 1, size, size};
}

void BoardCanvas::repaint_without_erase() {
    Refresh(false);
}

// ---- Mouse ----------------------------------------------------------------------------------

void BoardCanvas::on_left_down(wxMouseEvent& event) {
    if (!interactive_) {
        event.Skip();
        return;
    }
    const wxPoint position = event.GetPosition();
    auto [component, rect] = component_at_point(position);
    if (!component) {
        set_selected(std::nullopt);
        event.Skip();
        return;
    }
    mark_changed(selected_id_);
    selected_id_ = component->id;
    mark_changed(selected_id_);
    if (select_callback_) {
        select_callback_(component);
    }
    const DragMode mode =
        resize_handle_rect(*rect).Contains(position) ? DragMode::resize : DragMode::move;
    drag_ = Drag{component, mode, position, component->x, component->y, component->width,
                 component->height};
    if (!HasCapture()) {
        CaptureMouse();
    }
    repaint_without_erase();
}

void BoardCanvas::on_motion(wxMouseEvent& event) {
    if (!interactive_ || !drag_ || !event.Dragging() || !event.LeftIsDown()) {
        event.Skip();
        return;
    }
    const wxSize size = GetClientSize();
    if (size.GetWidth() <= 0 || size.GetHeight() <= 0) {
        return;
    }
    const wxPoint now = event.GetPosition();
    const double dx = static_cast<double>(now.x - drag_->start.x) / size.GetWidth();
    const double dy = static_cast<double>(now.y - drag_->start.y) / size.GetHeight();
    BoardComponent& c = *drag_->component;
    mark_changed(&c);
    if (drag_->mode == DragMode::resize) {
        c.width = drag_->width + dx;
        c.height = drag_->height + dy;
    } else {
        c.x = drag_->x + dx;
        c.y = drag_->y + dy;
    }
    normalise(c);
    repaint_without_erase();
}

void BoardCanvas::on_left_up(wxMouseEvent& event) {
    if (!interactive_ || !drag_) {
        event.Skip();
        return;
    }
    end_drag(true);
}

void BoardCanvas::on_capture_lost(wxMouseCaptureLostEvent&) {
    // The capture is gone already, so there is nothing to release.
    if (drag_) {
        end_drag(false);
    }
}

void BoardCanvas::end_drag(bool release_capture) {
    const Drag drag = std::move(*drag_);
    const BoardComponent& c = *drag.component;
    const bool changed =
        drag.x != c.x || drag.y != c.y || drag.width != c.width || drag.height != c.height;
    drag_.reset();
    if (release_capture && HasCapture()) {
        ReleaseMouse();
    }
    if (changed && change_callback_) {
        change_callback_(drag.component);
    }
    repaint_without_erase();
}

void BoardCanvas::on_right_down(wxMouseEvent& event) {
    if (!context_callback_) {
        event.Skip();
        return;
    }
    const wxPoint position = event.GetPosition();
    auto [component, rect] = component_at_point(position);
    context_callback_(component, position, rect);
}

// ---- Tick and paint -------------------------------------------------------------------------

void BoardCanvas::on_tick() {
    if (!board_) {
        return;
    }
    bool changed = false;
    bool ticked = false;
    for (const auto& component : board_->components) {
        auto* timer = as_kind<TimerComponent>(component.get());
        if (!timer) {
            continue;
        }
        if (timer->running) {
            timer->tick();
            ticked = true;
        }
        // The other canvas on the same board may have ticked the timer to its end, so a
        // stopped one is looked at too. A board never drawn is drawn whole when painted.
        if (!buffer_valid_) {
            continue;
        }
        std::string face = face_text(
            *timer, component_rect(*timer, buffer_size_.GetWidth(), buffer_size_.GetHeight()));
        std::string& asked = asked_face_[timer];
        if (face_changed(*timer, face) && asked != face) {
            asked = std::move(face);
            mark_changed(timer);
            changed = true;
        }
    }
    if (changed) {
        refresh_changed();
    } else if (ticked && !buffer_valid_) {
        repaint_without_erase();
    }
}

void BoardCanvas::on_paint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    if (size.GetWidth() <= 0 || size.GetHeight() <= 0) {
        return;
    }
    update_buffer(size, interactive_);
    // Only what the toolkit asks for is copied from the buffer.
    std::vector<wxRect> areas;
    for (wxRegionIterator it(GetUpdateRegion()); it; ++it) {
        areas.push_back(it.GetRect());
    }
    if (first_paint_band_ > 0 && !drawn_directly()) {
        // Not ours to band: the toolkit paints through a copy, all it asks for.
        first_paint_band_ = 0;
        bands_left_.clear();
    }
    if (first_paint_band_ > 0) {
        // Drawn directly, the toolkit reports the whole window as asked for; the bands left
        // are what has not been copied yet.
        if (bands_left_.empty() || bands_size_ != size) {
            bands_left_ = {wxRect(size)};
            bands_size_ = size;
        }
        std::tie(areas, bands_left_) = first_band_of(std::move(bands_left_), first_paint_band_);
    }
    copy_from_buffer(dc, areas);
    if (first_paint_band_ > 0 && bands_left_.empty()) {
        first_paint_band_ = 0;
        set_drawn_directly(false);
    } else if (!bands_left_.empty()) {
        // Asked for within the paint, the toolkit would fold it into the paint under way.
        CallAfter([this] {
            for (const wxRect& area : bands_left_) {
                wxPanel::Refresh(false, &area);
            }
        });
    }
}

void BoardCanvas::Refresh(bool erase_background, const wxRect* rect) {
    if (!bands_left_.empty()) {
        bands_left_.push_back(rect ? *rect : wxRect(GetClientSize()));
    }
    wxPanel::Refresh(erase_background, rect);
}

void BoardCanvas::paint_next_show_in_bands(std::int64_t pixels) {
    first_paint_band_ = pixels;
    bands_left_.clear();
    set_drawn_directly(pixels > 0);
}

bool BoardCanvas::drawn_directly() const {
#ifdef __WXGTK3__
    if (GtkWidget* widget = top_level_widget(this)) {
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        return !gtk_widget_get_double_buffered(widget);
        G_GNUC_END_IGNORE_DEPRECATIONS
    }
#endif
    return false;
}

void BoardCanvas::set_drawn_directly(bool directly) {
#ifdef __WXGTK3__
    if (GtkWidget* widget = top_level_widget(this)) {
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        gtk_widget_set_double_buffered(widget, !directly);
        G_GNUC_END_IGNORE_DEPRECATIONS
    }
#else
    (void)directly;
#endif
}

void BoardCanvas::copy_from_buffer(wxDC& dc, const std::vector<wxRect>& areas) {
#ifdef __WXGTK3__
    // Straight from the buffer's own surface: a blit from the memory context copies the area
    // into a bitmap of its own first, the whole window's worth on a first paint.
    if (wxGraphicsContext* gc = dc.GetGraphicsContext()) {
        if (auto* cr = static_cast<cairo_t*>(gc->GetNativeContext())) {
            cairo_save(cr);
            for (const wxRect& area : areas) {
                cairo_rectangle(cr, area.x, area.y, area.width, area.height);
            }
            cairo_clip(cr);
            buffer_.SetSourceSurface(cr, 0, 0);
            cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            cairo_paint(cr);
            cairo_restore(cr);
            return;
        }
    }
#endif
    for (const wxRect& area : areas) {
        dc.Blit(area.x, area.y, area.width, area.height, &buffer_dc_, area.x, area.y);
    }
}

}  // namespace lumora
