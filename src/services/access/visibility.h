#pragma once
// Whether what pupils see is readable, in sentences a teacher can listen to: components off the
// projected screen, text cut off, lines that do not fit, table rows and cells that do not fit,
// and components that overlap. Measures with the layout that drawing uses; changes nothing but
// the measuring context's font.
#include <string>
#include <unordered_map>
#include <vector>

#include <wx/dc.h>
#include <wx/gdicmn.h>

#include "components/components.h"
#include "services/layout/layout.h"
#include "services/access/describe.h"
#include "services/layout/measure.h"

namespace lumora {

struct VisibilityIssue {
    // The component the problem belongs to; for an overlap, the lower one of the pair.
    std::string component_id;
    // One sentence ending with a full stop, spoken unchanged.
    std::string message;

    bool operator==(const VisibilityIssue&) const = default;
};

// The problems of one component on a surface of canvas_size pixels. A component that leaves the
// surface yields that one problem and is not measured.
std::vector<VisibilityIssue> check_component(TextMeasurer& measurer,
                                             const BoardComponent& component,
                                             const wxSize& canvas_size);
std::vector<VisibilityIssue> check_component(wxDC& dc, const BoardComponent& component,
                                             const wxSize& canvas_size);

// Every component's problems in paint order, then every overlap.
std::vector<VisibilityIssue> check_board(TextMeasurer& measurer, const Board& board,
                                         const wxSize& canvas_size);
std::vector<VisibilityIssue> check_board(wxDC& dc, const Board& board, const wxSize& canvas_size);

// Each component's problems kept with its form and the surface they were measured on, so that
// a board checked again after a change measures only the components that changed; the result
// is the same as check_board's, in the same order. Faces that show the time (clock, date) are
// measured every time. Only the last board checked is kept.
class VisibilityMemo {
public:
    // surface: what the measurer measures on (a window); another one forgets every result.
    std::vector<VisibilityIssue> check_board(TextMeasurer& measurer, const Board& board,
                                             const wxSize& canvas_size, const void* surface);

private:
    struct Entry {
        Fields form;
        std::vector<VisibilityIssue> issues;
    };
    const void* surface_ = nullptr;
    wxSize size_;
    // By id, so that the same component rebuilt (an undo) is found again.
    std::unordered_map<std::string, Entry> entries_;
};

namespace detail {

// The sentences of a measured text component's layout: the bottom one, then the right one.
std::vector<VisibilityIssue> text_layout_issues(const std::string& component_id,
                                                const TextLayout& layout);
// The sentence of a question, list or reveal card measured as wrapping text, if it is clipped.
std::vector<VisibilityIssue> wrapped_layout_issues(const BoardComponent& component,
                                                   const TextLayout& layout);

}  // namespace detail

}  // namespace lumora
