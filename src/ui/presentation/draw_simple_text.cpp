// The classroom texts that never wrap (clock, date, scoreboard, random picker): placed exactly
// where the visibility checks measure them, 8 pixels in, one measured line height per line, and
// cut at the text area the checks measure against.
#include <algorithm>

#include <wx/brush.h>
#include <wx/pen.h>

#include "core/pytext.h"
#include "services/layout/layout.h"
#include "services/layout/simple_text_contract.h"
#include "ui/presentation/board_canvas.h"

namespace lumora {

// Draws fixed lines of text, with an optional border, from the specs that simple_text_specs builds
// for a component. The clock and date pass TextLife::face, which sends their lines to draw_face,
// and also note the text they put in the buffer; the scoreboard asks for a border and leaves the
// text life at its default.
void BoardCanvas::draw_simple_text(wxDC& dc, const SimpleTextSpec& spec, bool border,
                                   TextLife life) {
    const wxRect& rect = spec.rect();
    if (border) {
        set_clip(dc, rect);
        dc.SetPen(wxPen(*wxBLACK, 2));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(rect);
        remove_clip(dc);
    }
    // Set only after the border is done, since the border is clipped to the whole rect and the
    // text to its own area.
    set_clip(dc, spec.text_area());
    measurer_.use_font(plain_font(spec.font_size(), spec.bold()));
    dc.SetTextForeground(*wxBLACK);
    const int x = rect.x + SIMPLE_TEXT_INSET;
    int y = rect.y + SIMPLE_TEXT_INSET;
    // Measured with the font chosen just above, so that call must come first. The minimum of 1
    // keeps y moving down.
    const int line_height = std::max(
        1, measurer_.text_extent(std::u32string_view(U"Ag")).GetHeight() + SIMPLE_TEXT_LINE_GAP);
    for (const std::string& line : text::splitlines(spec.text())) {
        if (!line.empty() && life == TextLife::face) {
            text_painter_.draw_face(dc, line, x, y);
        } else if (!line.empty()) {
            text_painter_.draw(dc, line, x, y);
        }
        // Empty lines advance too: with a line height of 20, the third line starts 40 below the
        // first even if the second is blank.
        y += line_height;
    }
    remove_clip(dc);
}

void BoardCanvas::draw_clock(wxDC& dc, const ClockComponent& c, const wxRect& rect) {
    for (const auto& spec : simple_text_specs(c, rect)) {
        // Painting to another device context leaves the recorded text alone.
        if (&dc == &buffer_dc_) {
            drawn_face_[&c] = spec.text();
        }
        draw_simple_text(dc, spec, false, TextLife::face);
    }
}

void BoardCanvas::draw_date(wxDC& dc, const DateComponent& c, const wxRect& rect) {
    for (const auto& spec : simple_text_specs(c, rect)) {
        if (&dc == &buffer_dc_) {
            drawn_face_[&c] = spec.text();
        }
        draw_simple_text(dc, spec, false, TextLife::face);
    }
}

void BoardCanvas::draw_scoreboard(wxDC& dc, const ScoreboardComponent& c, const wxRect& rect) {
    for (const auto& spec : simple_text_specs(c, rect)) {
        draw_simple_text(dc, spec, true);
    }
}

}  // namespace lumora
