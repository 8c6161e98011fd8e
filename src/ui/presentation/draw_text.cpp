// Styled text, character by character from the layout engine's positions, so text is cut
// exactly where the visibility checks measure it. Glyphs are drawn one by one because a run
// drawn as one string is kerned and lands off the measured positions.
#include <algorithm>
#include <optional>

#include <wx/brush.h>
#include <wx/pen.h>

#include "services/layout/layout.h"
#include "ui/presentation/board_canvas.h"

namespace lumora {

namespace {

// Any id: the temporary component never reaches a board. A fixed one spares a random id per
// paint.
const char* const WRAPPED_TEXT_ID = "0000000000";

// The fields of a run that shape its font.
struct GlyphFont {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    std::optional<std::int64_t> font_size;
    bool operator==(const GlyphFont&) const = default;
};

GlyphFont glyph_font(const TextStyleSpan* span) {
    if (!span) {
        return {};
    }
    return {span->bold, span->italic, span->underline, span->font_size};
}

// A blank draws nothing unless its font underlines it.
bool is_blank(const std::string& character) {
    return character == " " || character == "\u00a0";
}

// The toolkit's colour of a colour text; none for no text, an empty one or one it cannot read.
class ColourOf {
public:
    std::optional<wxColour> operator()(const std::optional<std::string>& text) {
        if (!text || text->empty()) {
            return std::nullopt;
        }
        if (*text != last_text_) {
            last_text_ = *text;
            const wxColour colour(wxString::FromUTF8(*text));
            last_ = colour.IsOk() ? std::optional<wxColour>(colour) : std::nullopt;
        }
        return last_;
    }

private:
    std::string last_text_;
    std::optional<wxColour> last_;
};

}  // namespace

void BoardCanvas::draw_text(wxDC& dc, const TextComponent& c, const wxRect& rect) {
    const std::vector<GlyphLayout> glyphs = shown_glyphs(measurer_, c, rect);
    set_clip(dc, rect);
    std::optional<GlyphFont> font;
    std::optional<wxColour> colour;
    ColourOf foreground;
    ColourOf background;
    for (const GlyphLayout& g : glyphs) {
        const wxRect box(g.x, g.y, std::max(1, g.width), std::max(1, g.height));
        // Ink can reach a little past the measured box (italics, overhanging marks).
        const int margin = box.height;
        if (!can_show(wxRect(box.x - margin, box.y - margin, box.width + 2 * margin,
                             box.height + 2 * margin))) {
            continue;
        }
        const TextStyleSpan* span = g.span ? &*g.span : nullptr;
        if (const auto fill = span ? background(span->background) : std::nullopt) {
            dc.SetBrush(wxBrush(*fill));
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.DrawRectangle(box);
        }
        if (is_blank(g.character) && !c.underline && !(span && span->underline)) {
            continue;
        }
        if (const GlyphFont wanted = glyph_font(span); font != wanted) {
            measurer_.use_font(font_for_text(c, span));
            font = wanted;
        }
        const wxColour fg = (span ? foreground(span->foreground) : std::nullopt).value_or(*wxBLACK);
        if (colour != fg) {
            dc.SetTextForeground(fg);
            colour = fg;
        }
        text_painter_.draw(dc, g.character, g.x, g.y);
    }
    remove_clip(dc);
}

void BoardCanvas::draw_wrapped_text(wxDC& dc, const std::string& text, std::int64_t font_size,
                                    const wxRect& rect, bool bold, bool border) {
    if (border) {
        dc.SetPen(wxPen(*wxBLACK, 2));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(rect);
    }
    TextComponent temp(Fields{{"id", WRAPPED_TEXT_ID}});
    temp.text = text;
    temp.font_size = font_size;
    temp.wrap_mode = "wrap";
    temp.bold = bold;
    draw_text(dc, temp, rect);
}

}  // namespace lumora
