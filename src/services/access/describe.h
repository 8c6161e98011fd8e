#pragma once
// Spoken descriptions of what pupils see: each component in paint order with its place, size
// and content in short (text also with its lines after wrapping, sizes and visible amount),
// and one component's identity.
#include <string>

#include <wx/dc.h>
#include <wx/gdicmn.h>

#include "components/models.h"
#include "services/layout/measure.h"

namespace lumora {

// The pieces of the board description, one per described component in paint order, joined by
// single blanks; "Current board is blank." for a board without components. Measures through
// the measurer (a context's font is left changed).
std::string describe_board_contents(TextMeasurer& measurer, const Board& board,
                                    const wxSize& canvas_size);
std::string describe_board_contents(wxDC& dc, const Board& board, const wxSize& canvas_size);

// What pupils see, in one paragraph: the contents, then the visibility verdict ("Everything fits
// on screen." or "Visibility warning: 2 problems. ..."); only "Current board is blank." for a
// board without components.
std::string describe_board(TextMeasurer& measurer, const Board& board, const wxSize& canvas_size);
std::string describe_board(wxDC& dc, const Board& board, const wxSize& canvas_size);

// One component: who it is, where it sits, whether pupils see all of it, what it overlaps on
// its board.
std::string describe_component(TextMeasurer& measurer, const Board& board,
                               const BoardComponent& component, const wxSize& canvas_size);
std::string describe_component(wxDC& dc, const Board& board, const BoardComponent& component,
                               const wxSize& canvas_size);

// Who a component is, in a few words: "Text: \"Welcome\"", "Table, 3 rows by 2 columns",
// "Clock".
std::string component_identity(const BoardComponent& component);

}  // namespace lumora
