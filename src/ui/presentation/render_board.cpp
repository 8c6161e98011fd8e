/*
 * Paints a board's components, in list order, onto a device context. On screen, render_board
 * brings a kept buffer up to date and copies it across; for a picture, render_bitmap draws the
 * board on a fresh surface without the selection. draw_board is the shared painter: it sets the
 * clip state, then hands each component and its rectangle to draw_component. The drawing code
 * narrows and restores that clip through set_clip and remove_clip, and asks can_show whether a box
 * is worth drawing.
 */
#include <algorithm>
#include <cstdint>
#include <utility>

#include <wx/brush.h>
#include <wx/pen.h>

#include "components/visit.h"
#include "core/errors.h"
#include "core/pymath.h"
#include "services/export/board_export.h"
#include "services/layout/layout.h"
#include "services/layout/simple_text_contract.h"
#include "ui/presentation/answering_wait.h"
#include "ui/presentation/board_canvas.h"
#include "ui/presentation/canvas_figures.h"

namespace lumora {

namespace {

const wxColour SELECTION_COLOUR(40, 100, 220);

// No surface of more pixels than this (a gigabyte at 32 bits) made for a board.
constexpr std::int64_t MAX_SURFACE_PIXELS = std::int64_t{1} << 28;

}  // namespace

// Items are joined by line feeds with none after the last, so an empty list gives an empty string.
// Ordered items "Maths" and "Art" become "1. Maths" and "2. Art" on two lines.
std::string list_text(const ListComponent& list) {
    std::string out;
    for (std::size_t i = 0; i < list.items.size(); ++i) {
        if (i > 0) {
            out += "\n";
        }
        out += list.ordered ? std::to_string(i + 1) + ". " : std::string("\u2022 ");
        out += list.items[i];
    }
    return out;
}

void BoardCanvas::render_board(wxDC& dc, const wxSize& size, bool include_selection) {
    if (size.GetWidth() <= 0 || size.GetHeight() <= 0) {
        // Nothing to keep: the surface is only cleared.
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        return;
    }
    // Must come before the copy, which takes whatever the buffer holds.
    update_buffer(size, include_selection);
    dc.Blit(0, 0, size.GetWidth(), size.GetHeight(), &buffer_dc_, 0, 0);
}

namespace {

// Long enough for every picture's decode within the decoder's own limits, one after another.
constexpr std::chrono::seconds PICTURE_WAIT(60);

// The floor of 16 by 9 keeps a tiny or zero request drawable: 10 by 4 gives 16 by 9. Preparing and
// rendering both size through here, so the same width and height ask for pictures of the same
// size.
wxSize bitmap_size(double width, double height) {
    return {std::max(16, trunc_px(width)), std::max(9, trunc_px(height))};
}

}  // namespace

// Starts the picture jobs, then waits until none is pending for this size or 60 seconds have
// passed. Running out of time is no error: it returns normally, with pictures perhaps still
// pending. preparing_size_ is set only during the wait and is reset on both ways out.
void BoardCanvas::prepare_pictures_answering(double width, double height) {
    const wxSize size = bitmap_size(width, height);
    const auto give_up = std::chrono::steady_clock::now() + PICTURE_WAIT;
    start_picture_jobs(size);
    preparing_size_ = size;
    try {
        wait_answering([&] {
            return !pictures_pending(size) || std::chrono::steady_clock::now() >= give_up;
        });
    } catch (...) {
        preparing_size_.reset();
        throw;
    }
    preparing_size_.reset();
}

wxBitmap BoardCanvas::render_bitmap(double width, double height,
                                    std::vector<std::string>* missing) {
    const wxSize size = bitmap_size(width, height);
    wxBitmap bitmap = new_surface(size, 32);
    wxMemoryDC dc;
    dc.SelectObject(bitmap);
    // The deadline and the missing list are members that must hold for this one draw only, so the
    // normal and the failing path both reset them; the list belongs to the caller and must not be
    // kept.
    picture_deadline_ = std::chrono::steady_clock::now() + PICTURE_WAIT;
    export_missing_ = missing;
    try {
        start_picture_jobs(size);
        draw_board(dc, size, false);
    } catch (...) {
        picture_deadline_.reset();
        export_missing_ = nullptr;
        dc.SelectObject(wxNullBitmap);
        throw;
    }
    picture_deadline_.reset();
    export_missing_ = nullptr;
    // A bitmap still selected into a memory context must not be used elsewhere, so it is let go
    // before it is returned.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

// The product is taken in 64 bits because two large sides would overflow an int. The pixel limit
// is 268,435,456: 16384 by 16384 just meets it, while 20000 by 20000 exceeds it. A bitmap the
// toolkit could not make ends in the same error.
wxBitmap BoardCanvas::new_surface(const wxSize& size, int depth) {
    const int w = size.GetWidth();
    const int h = size.GetHeight();
    if (w > MAX_SURFACE_SIDE || h > MAX_SURFACE_SIDE || std::int64_t{w} * h > MAX_SURFACE_PIXELS) {
        throw ValueError(BOARD_IMAGE_FAILED);
    }
    wxBitmap bitmap(size, depth);
    if (!bitmap.IsOk()) {
        throw ValueError(BOARD_IMAGE_FAILED);
    }
    return bitmap;
}

// With an area, only that rectangle is repainted and the rest of the surface stays as it was;
// without one, the whole surface is cleared and drawn.
void BoardCanvas::draw_board(wxDC& dc, const wxSize& size, bool include_selection,
                             const std::optional<wxRect>& area) {
    measurer_.bind(dc);
    outer_clip_ = area;
    clip_ = area;
    // A region left in force would be intersected with the new one, so it goes first.
    dc.DestroyClippingRegion();
    if (area) {
        dc.SetClippingRegion(*area);
    }
    if (area) {
        // Clearing is not promised to keep to the clipping region everywhere; an area is filled.
        dc.SetBrush(*wxWHITE_BRUSH);
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.DrawRectangle(*area);
    } else {
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
    }
    const bool to_buffer = &dc == &buffer_dc_;
    if (board_) {
        for (const auto& component : board_->components) {
            const wxRect rect = component_rect(*component, size.GetWidth(), size.GetHeight());
            const bool selected = include_selection && selected_id_ == component->id;
            if (to_buffer) {
                // Skipping goes by what the component may paint, selection included, and not by
                // its bare rectangle.
                const wxRect extent = paint_extent(*component, rect, selected);
                if (area && !area->Intersects(extent)) {
                    continue;
                }
                drawn_extent_[component.get()] = extent;
                // True when the area cuts nothing off. With an area from x 0 to 99 and an extent
                // from 50 to 149, the component is drawn but this is false.
                drawing_whole_ = !area || area->Contains(extent);
            }
            draw_component(dc, *component, rect);
            // Drawn straight after its own component, so a later component that overlaps can cover
            // the frame.
            if (selected) {
                draw_selection(dc, rect);
            }
        }
    }
    // An area may have skipped components, so only a whole draw lets go of the handed pixels.
    if (area) {
        dc.DestroyClippingRegion();
    } else {
        // Each picture of the board has its bitmap now, or a job holding what it needs.
        handed_pixels_.reset();
    }
    outer_clip_.reset();
    clip_.reset();
}

void BoardCanvas::draw_component(wxDC& dc, BoardComponent& component, const wxRect& rect) {
    visit(component,
          overloaded{
              [&](TextComponent& c) { draw_text(dc, c, rect); },
              [&](QuestionComponent& c) { draw_wrapped_text(dc, c.text, c.font_size, rect, true); },
              [&](ListComponent& c) { draw_wrapped_text(dc, list_text(c), c.font_size, rect); },
              [&](TableComponent& c) { draw_table(dc, c, rect); },
              [&](TimerComponent& c) { draw_timer(dc, c, rect); },
              [&](ImageComponent& c) { draw_image(dc, c, rect); },
              [&](ClockComponent& c) { draw_clock(dc, c, rect); },
              [&](DateComponent& c) { draw_date(dc, c, rect); },
              [&](TrafficLightComponent& c) { draw_traffic_light(dc, c, rect); },
              [&](ProgressComponent& c) { draw_progress(dc, c, rect); },
              [&](RevealComponent& c) {
                  draw_wrapped_text(dc, c.revealed ? c.answer : c.prompt, c.font_size, rect, true,
                                    true);
              },
              [&](ScoreboardComponent& c) { draw_scoreboard(dc, c, rect); },
              [&](RandomPickerComponent& c) {
                  // The picker can yield several texts, each placed by its own spec within the
                  // rectangle.
                  for (const auto& spec : simple_text_specs(c, rect)) {
                      draw_simple_text(dc, spec, true);
                  }
              },
          });
}

// The frame has a transparent brush so that the component stays visible inside it; the resize
// handle is then filled without an outline. The context keeps the last pen and brush set here.
void BoardCanvas::draw_selection(wxDC& dc, const wxRect& rect) {
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(wxPen(SELECTION_COLOUR, 2, wxPENSTYLE_SHORT_DASH));
    dc.DrawRectangle(rect);
    dc.SetBrush(wxBrush(SELECTION_COLOUR));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(resize_handle_rect(rect));
}

// ---- Clipping ---------------------------------------------------------------------------------

void BoardCanvas::set_clip(wxDC& dc, const wxRect& rect) {
    // The toolkit intersects a new region with the one in force, so inside an area being
    // redrawn the drawing stays within both.
    dc.SetClippingRegion(rect);
    // With an outer area from x 0 to 99 and a rectangle from 50 to 149, the clip becomes 50 to 99.
    // The const overload returns a new rectangle; the other would shrink outer_clip_ itself, which
    // remove_clip needs whole.
    clip_ = outer_clip_ ? std::as_const(*outer_clip_).Intersect(rect) : rect;
}

// Destroying the region drops the outer area too, so that is set again; otherwise the next
// component could paint outside the area being redrawn.
void BoardCanvas::remove_clip(wxDC& dc) {
    dc.DestroyClippingRegion();
    if (outer_clip_) {
        dc.SetClippingRegion(*outer_clip_);
    }
    clip_ = outer_clip_;
}

// Without a clip everything can show. A box that merely overlaps the clip counts as well.
bool BoardCanvas::can_show(const wxRect& box) const {
    return !clip_ || clip_->Intersects(box);
}

}  // namespace lumora
