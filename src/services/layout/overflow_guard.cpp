/*
 * Lays a text or table out in its pixel rectangle on the given canvas and turns what the layout
 * reports as clipped into one result with the sentence to announce. The answer holds only for that
 * canvas size and that measurer's fonts. The overloads taking a device context wrap it in a
 * measurer and pass on to the others, so both routes share the same rules and wording. The
 * component is only read; acting on the result is left to the caller.
 */
#include "services/layout/overflow_guard.h"

#include "services/layout/layout.h"

namespace lumora {

OverflowResult text_overflow(TextMeasurer& measurer, const TextComponent& component,
                             const wxSize& canvas_size) {
    const wxRect rect = component_rect(component, canvas_size.GetWidth(), canvas_size.GetHeight());
    const TextLayout layout = layout_text(measurer, component, rect);
    // Vertical first: a text clipped both ways reports only the lines that do not fit.
    if (layout.clipped_vertically) {
        return OverflowResult(false, "More text will not fit in this text box. About " +
                                         std::to_string(layout.visible_line_count) + " of " +
                                         std::to_string(layout.line_count) + " lines fit.");
    }
    if (layout.clipped_horizontally) {
        return OverflowResult(false, "More text will not fit horizontally in this text box.");
    }
    return OverflowResult(true);
}

OverflowResult text_overflow(wxDC& dc, const TextComponent& component, const wxSize& canvas_size) {
    DcMeasurer measurer(dc);
    return text_overflow(measurer, component, canvas_size);
}

}  // namespace lumora

namespace lumora {

OverflowResult table_overflow(TextMeasurer& measurer, const TableComponent& component,
                              const wxSize& canvas_size) {
    const wxRect rect = component_rect(component, canvas_size.GetWidth(), canvas_size.GetHeight());
    const TableLayout layout = layout_table(measurer, component, rect);
    const int visible = layout.visible_row_count;
    // Rows first: a table with hidden rows and clipped cells reports only the rows.
    if (layout.clipped_rows > 0) {
        // With 5 visible rows the sentence says rows 1 through 5 fit and row 6 onward would not.
        // The sum is made in 64 bits, so adding 1 cannot overflow an int.
        return OverflowResult(false,
                              "This change makes the table too large. Rows 1 through " +
                                  std::to_string(visible) + " fit; row " +
                                  std::to_string(static_cast<std::int64_t>(visible) + 1) +
                                  " onward would leave the visible table area.",
                              visible);
    }
    if (layout.clipped_cells > 0) {
        return OverflowResult(
            false, "This change makes table text impossible to fit inside its visible cells.",
            visible);
    }
    // The empty message stands here only to reach the third argument: a table that fits still
    // reports its row count, while a text result never has one.
    return OverflowResult(true, "", visible);
}

OverflowResult table_overflow(wxDC& dc, const TableComponent& component,
                              const wxSize& canvas_size) {
    DcMeasurer measurer(dc);
    return table_overflow(measurer, component, canvas_size);
}

}  // namespace lumora
