/*
 * Runs a lesson search on each change of the query and ends with wxID_OK when the user settles on
 * a result. `on_search` fills `hits` and the list in the same order, so a list row is also an
 * index into `hits`. `selected_board_index` relies on that to turn the selected row into a board.
 * The dialog does no navigation itself.
 */
#include "ui/dialogs/lesson_search_dialog.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "platform/list_keys.h"
#include "ui/access/accessibility_helpers.h"
#include "ui/dialogs/dialog_rows.h"
#include "ui/prompts/end_dialog.h"

namespace lumora {

LessonSearchDialog::LessonSearchDialog(wxWindow* parent, LessonPtr lesson_)
    : wxDialog(parent, wxID_ANY, "Find in lesson", wxDefaultPosition, wxSize(760, 500)),
      lesson(std::move(lesson_)) {
    auto* panel = new wxPanel(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    const wxString explanation =
        "Search board titles, private teacher notes, text and table cells";
    sizer->Add(new wxStaticText(panel, wxID_ANY, explanation), 0, wxBOTTOM, 4);
    query = name_control(new wxTextCtrl(panel, wxID_ANY, wxString(), wxDefaultPosition,
                                        wxDefaultSize, wxTE_PROCESS_ENTER),
                         "Search lesson");
    keep_line_height(query);
    sizer->Add(query, 0, wxEXPAND | wxBOTTOM, 8);
    results = name_control(new wxListBox(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0,
                                         nullptr, wxLB_SINGLE),
                           "Search results");
    sizer->Add(results, 1, wxEXPAND | wxBOTTOM, 8);
    auto* buttons = new wxStdDialogButtonSizer();
    auto* go = new wxButton(panel, wxID_OK, "Go to board");
    go->SetDefault();
    buttons->AddButton(go);
    buttons->AddButton(new wxButton(panel, wxID_CANCEL));
    buttons->Realize();
    sizer->Add(buttons, 0, wxEXPAND, 0);
    set_rows(panel, sizer);
    fit_to_rows(*this, *panel);

    query->Bind(wxEVT_TEXT, &LessonSearchDialog::on_search, this);
    // Enter in the query is "Go to board": the entry's own activation of the default button
    // does not reach it reliably on GTK.
    query->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { end_dialog(*this, wxID_OK); });
    results->Bind(wxEVT_LISTBOX_DCLICK, &LessonSearchDialog::on_result_activated, this);
    query->SetFocus();
}

void LessonSearchDialog::on_search(wxCommandEvent&) {
    // The old hits are dropped as a whole. From here until `Set` below, the list still shows rows
    // of the previous search.
    hits = search_lesson(*lesson, query->GetValue().utf8_string());
    wxArrayString labels;
    for (const SearchHit& hit : hits) {
        labels.Add(wxString::FromUTF8(hit.label()));
    }
    results->Set(labels);
    if (!hits.empty()) {
        // With the first hit selected, Enter in the query goes to its board without a visit to the
        // list.
        results->SetSelection(0);
    }
}

std::optional<std::int64_t> LessonSearchDialog::selected_board_index() const {
    const int row = results->GetSelection();
    // wxNOT_FOUND means that no row is selected. The comparison with the size of `hits` keeps the
    // index in range should the list and the hits ever differ.
    if (row == wxNOT_FOUND || row < 0 || static_cast<std::size_t>(row) >= hits.size()) {
        return std::nullopt;
    }
    return hits[static_cast<std::size_t>(row)].board_index;
}

// On GTK the list reports Enter and Space as a double click: Enter goes to the board as the
// default button would, Space only selects.
void LessonSearchDialog::on_result_activated(wxCommandEvent&) {
    // A real double click and Enter both pass this test and end the dialog; Space stops here and
    // leaves its row selected.
    if (list_keys::current_activation() == list_keys::Activation::other_key) {
        return;
    }
    end_dialog(*this, wxID_OK);
}

}  // namespace lumora
