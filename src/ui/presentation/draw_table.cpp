// A table: every cell box and wrapped line from the layout engine, the same layout that the
// visibility checks, the grid editor's fit check and table splitting use.
#include <algorithm>
#include <optional>

#include <wx/brush.h>
#include <wx/pen.h>

#include "services/layout/layout.h"
#include "ui/presentation/board_canvas.h"

namespace lumora {

namespace {

const wxColour HIGHLIGHT(255, 245, 140);
const wxColour HEADING(230, 230, 230);

}  // namespace

void BoardCanvas::draw_table(wxDC& dc, const TableComponent& c, const wxRect& rect) {
    const TableLayout layout = layout_table(measurer_, c, rect);
    if (layout.cells.empty()) {
        return;
    }
    set_clip(dc, rect);
    dc.SetTextForeground(*wxBLACK);
    const wxPen outline(*wxBLACK, 1);
    const wxBrush highlight(HIGHLIGHT);
    const wxBrush heading(HEADING);
    std::optional<bool> font_bold;
    int line_height = 1;
    for (const TableCellLayout& cell : layout.cells) {
        // A cell's text runs right and down from its corner, never left or up; it is cut only
        // at the table's edge, so only a cell starting past the clip cannot show.
        const wxRect reach(cell.rect.x - 1, cell.rect.y - 1, rect.GetRight() - cell.rect.x + 2,
                           rect.GetBottom() - cell.rect.y + 2);
        if (!can_show(reach)) {
            continue;
        }
        const bool is_heading = cell.row < c.heading_rows;
        dc.SetPen(outline);
        if (c.cell_is_highlighted(cell.row, cell.column)) {
            dc.SetBrush(highlight);
        } else if (is_heading) {
            dc.SetBrush(heading);
        } else {
            dc.SetBrush(*wxTRANSPARENT_BRUSH);
        }
        dc.DrawRectangle(cell.rect);
        if (font_bold != is_heading) {
            measurer_.use_font(plain_font(c.font_size, is_heading));
            line_height =
                std::max(1, measurer_.text_extent(std::u32string_view(U"Ag")).GetHeight());
            font_bold = is_heading;
        }
        int text_y = cell.rect.y + TABLE_CELL_PADDING_Y;
        for (const std::string& line : cell.wrapped_lines) {
            if (!line.empty()) {
                text_painter_.draw(dc, line, cell.rect.x + TABLE_CELL_PADDING_X, text_y);
            }
            text_y += line_height;
        }
    }
    remove_clip(dc);
}

}  // namespace lumora
