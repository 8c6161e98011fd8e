#pragma once
// Searches the whole lesson while the teacher types and lets the teacher pick the board of one
// result. It never changes the lesson; the caller shows it modally, reads
// selected_board_index after OK, and destroys it.
#include <cstdint>
#include <optional>
#include <vector>

#include <wx/dialog.h>

#include "components/components.h"
#include "services/access/lesson_search.h"

class wxCommandEvent;
class wxListBox;
class wxTextCtrl;

namespace lumora {

class LessonSearchDialog : public wxDialog {
public:
    LessonSearchDialog(wxWindow* parent, LessonPtr lesson);

    // Every change of the query text: the hits and the rows are replaced together.
    void on_search(wxCommandEvent& event);
    // The board of the selected hit, counted from 0; none without a selection.
    std::optional<std::int64_t> selected_board_index() const;

    LessonPtr lesson;
    std::vector<SearchHit> hits;
    wxTextCtrl* query = nullptr;
    wxListBox* results = nullptr;

private:
    void on_result_activated(wxCommandEvent& event);
};

}  // namespace lumora
