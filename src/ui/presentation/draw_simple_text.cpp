// The classroom texts that never wrap (clock, date, scoreboard, random picker): placed exactly
// where the visibility checks measure them, 8 pixels in, one measured line height per line.
#include <algorithm>

#include <wx/brush.h>
#include <wx/pen.h>

#include "core/pytext.h"
#include "services/layout/layout.h"
#include "services/layout/simple_text_contract.h"
#include "ui/presentation/board_canvas.h"

namespace lumora {

namespace {

constexpr int SIMPLE_TEXT_INSET = 8;

}  // namespace

void BoardCanvas::draw_simple_text(wxDC& dc, const std::string& text, std::int64_t font_size,
                                   const wxRect& rect, bool bold, bool border) {
    set_clip(dc, rect);
    if (border) {
        dc.SetPen(wxPen(*wxBLACK, 2));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(rect);
    }
    measurer_.use_font(plain_font(font_size, bold));
    dc.SetTextForeground(*wxBLACK);
    const int x = rect.x + SIMPLE_TEXT_INSET;
    int y = rect.y + SIMPLE_TEXT_INSET;
    const int line_height =
        std::max(1, measurer_.text_extent(std::u32string_view(U"Ag")).GetHeight() + 4);
    for (const std::string& line : text::splitlines(text)) {
        if (!line.empty()) {
            text_painter_.draw(dc, line, x, y);
        }
        y += line_height;
    }
    remove_clip(dc);
}

void BoardCanvas::draw_clock(wxDC& dc, const ClockComponent& c, const wxRect& rect) {
    for (const auto& spec : simple_text_specs(c, rect)) {
        if (&dc == &buffer_dc_) {
            drawn_face_[&c] = spec.text();
        }
        draw_simple_text(dc, spec.text(), spec.font_size(), spec.rect(), spec.bold());
    }
}

void BoardCanvas::draw_date(wxDC& dc, const DateComponent& c, const wxRect& rect) {
    for (const auto& spec : simple_text_specs(c, rect)) {
        if (&dc == &buffer_dc_) {
            drawn_face_[&c] = spec.text();
        }
        draw_simple_text(dc, spec.text(), spec.font_size(), spec.rect(), spec.bold());
    }
}

void BoardCanvas::draw_scoreboard(wxDC& dc, const ScoreboardComponent& c, const wxRect& rect) {
    for (const auto& spec : simple_text_specs(c, rect)) {
        draw_simple_text(dc, spec.text(), spec.font_size(), spec.rect(), spec.bold(), true);
    }
}

}  // namespace lumora
