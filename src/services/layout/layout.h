#pragma once
// Board geometry to pixels, the fonts of board text, and the measured layout of text and
// tables: the one layout that drawing, export and every analysis share.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <wx/dc.h>
#include <wx/font.h>
#include <wx/gdicmn.h>

#include "components/components.h"
#include "services/layout/measure.h"

namespace lumora {

// Inner margin of a text component: left, top and right (none at the bottom).
inline constexpr int TEXT_PADDING = 8;
// Inner margins of a table cell, on both sides.
inline constexpr int TABLE_CELL_PADDING_X = 6;
inline constexpr int TABLE_CELL_PADDING_Y = 6;

// The component's pixel rectangle on a surface of width × height: fractions times the size,
// truncated toward zero, width and height at least 1, not clamped to the surface. Products
// beyond the int range saturate; NaN geometry gives 0 (so a 1-pixel size).
wxRect component_rect(const BoardComponent& component, int width, int height);

// True when the rectangle lies wholly on the surface (0, 0, width, height).
bool component_is_on_canvas(const wxRect& rect, int width, int height);

// The font of a text component's characters: the span's size (when set and not 0) or the
// component's, at least 8 points; bold, underline from either; italic from the span only.
wxFont font_for_text(const TextComponent& component, const TextStyleSpan* span = nullptr);

// The font of board text without style runs: at least 8 points, upright.
wxFont plain_font(std::int64_t size, bool bold = false, bool underline = false);

// The largest point size handed to the toolkit; sizes above it are measured at it. Far beyond
// any board (a glyph several times the height of a 4K display), and small enough that the
// toolkit's own arithmetic on font sizes stays in range.
inline constexpr int MAX_FONT_POINTS = 4000;

// ---- Text layout --------------------------------------------------------------------------

// One placed piece of text: a character, or the cluster or shaped word drawn whole.
struct GlyphLayout {
    std::int64_t position;  // index in the component's text, in code points
    std::string character;  // the piece, UTF-8
    int x;
    int y;       // top of the glyph's line
    int width;   // at least 1
    int height;  // measured text height, at least 1
    int line_index;
    std::optional<TextStyleSpan> span;  // the run covering the piece's start, copied
    std::int64_t length = 1;            // code points in the piece
};

struct TextLayout {
    wxRect rect;
    std::vector<GlyphLayout> glyphs;
    int line_count = 1;
    int visible_line_count = 0;
    int required_width = 0;
    int required_height = 0;
    bool clipped_vertically = false;
    bool clipped_horizontally = false;
    int vertical_overflow_pixels = 0;
    int horizontal_overflow_pixels = 0;
    std::optional<int> clipped_line_index;
    double clipped_line_visible_fraction = 1.0;
};

// Lays the component's styled text out in rect, piece by piece (measure_runs.h), as the pupil
// view draws it; a line feed, a carriage return or the two together end a line. Leaves selected the font of the last character that is not a line feed (the base
// font when there is none).
TextLayout layout_text(TextMeasurer& measurer, const TextComponent& component, const wxRect& rect);
TextLayout layout_text(wxDC& dc, const TextComponent& component, const wxRect& rect);

// The glyphs layout_text keeps, and the font it leaves selected, for drawing: a text that
// needs no shaping is laid out only as far as a glyph can still reach the rectangle, so a long
// text costs what it shows.
std::vector<GlyphLayout> shown_glyphs(TextMeasurer& measurer, const TextComponent& component,
                                      const wxRect& rect);

// ---- Table layout -------------------------------------------------------------------------

// One cell: its box, and its text wrapped to the column exactly as drawn.
struct TableCellLayout {
    int row;
    int column;
    wxRect rect;
    std::string text;  // as stored; empty for a column beyond the end of a short row
    int text_width;    // the widest wrapped line
    int text_height;   // lines × line height
    std::vector<std::string> wrapped_lines;
    bool text_clipped = false;  // the widest line is wider than the column's text limit
};

// What a table shows in its rectangle. The rows are laid out in order as far as the first one
// that does not fit, the last that can show; the rest are only counted, so that a table's
// layout costs what its box can show, whatever its length. Columns that start at or past the
// right edge get no cell either, but their text still counts toward the rows' heights and the
// clipped cells.
struct TableLayout {
    wxRect rect;
    // The cells of the rows laid out, row by row, each from column 0 to the last that starts
    // inside the rectangle.
    std::vector<TableCellLayout> cells;
    int row_height = 1;            // a row of one line
    std::vector<int> row_heights;  // of the rows laid out
    int column_width = 1;
    int row_count = 0;
    int column_count = 0;
    int visible_row_count = 0;  // leading rows that fit inside the rectangle
    int clipped_rows = 0;
    int clipped_cells = 0;  // clipped cells in visible rows, every column counted
};

// Equal columns, each cell wrapped to its column, each row as tall as its tallest cell. Leaves
// the table's plain font selected unless the table has no row or no column.
TableLayout layout_table(TextMeasurer& measurer, const TableComponent& component,
                         const wxRect& rect);
TableLayout layout_table(wxDC& dc, const TableComponent& component, const wxRect& rect);

namespace detail {

// The wrapping of cell text in the font already selected: paragraphs at line feeds, words at
// single blanks, words wider than max_width broken between characters. Never empty.
std::vector<std::string> wrap_plain_text(TextMeasurer& measurer, std::string_view text,
                                         std::int64_t max_width);

}  // namespace detail

}  // namespace lumora
