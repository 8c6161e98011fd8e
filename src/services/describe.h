#pragma once
// Spoken descriptions of what pupils see: each component in paint order with its place, size
// and content in short (text also with its lines after wrapping, sizes and visible amount),
// and one component's identity.
#include <string>

#include <wx/dc.h>
#include <wx/gdicmn.h>

#include "components/models.h"
#include "services/measure.h"

namespace lumora {

// The pieces of the board description, one per described component in paint order, joined by
// single blanks; "Current board is blank." for a board without components. Measures through
// the measurer (a context's font is left changed).
std::string describe_board_contents(TextMeasurer& measurer, const Board& board,
                                    const wxSize& canvas_size);
std::string describe_board_contents(wxDC& dc, const Board& board, const wxSize& canvas_size);

// Who a component is, in a few words: "Text: \"Welcome\"", "Table, 3 rows by 2 columns",
// "Clock".
std::string component_identity(const BoardComponent& component);

}  // namespace lumora
