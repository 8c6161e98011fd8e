#include "ui/dialogs/dialog_rows.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/stattext.h>

#include "ui/access/accessibility_helpers.h"

namespace lumora {

void fit_to_rows(wxDialog& dialog, wxWindow& panel) {
    const wxSize rows = panel.GetBestSize();
    const wxSize needed = dialog.ClientToWindowSize(rows);
    const wxSize made = dialog.GetSize();
    dialog.SetMinSize(needed);
    dialog.SetSize(std::max(made.x, needed.x), std::max(made.y, needed.y));
    // The window manager's frame is only known once the first dialog of the process is shown;
    // the toolkit then keeps the window's outer size and the rows lose what the frame takes (a
    // question's one line breaks in two and its second line is cut off). The rows get it back.
    dialog.Bind(wxEVT_SIZE, [&dialog, rows](wxSizeEvent& event) {
        event.Skip();
        const wxSize client = dialog.GetClientSize();
        if (client.x < rows.x || client.y < rows.y) {
            dialog.CallAfter([&dialog, rows] {
                const wxSize now = dialog.GetClientSize();
                dialog.SetMinClientSize(rows);
                dialog.SetClientSize(std::max(now.x, rows.x), std::max(now.y, rows.y));
            });
        }
    });
}

void add_ok_cancel(wxWindow* panel, wxSizer* sizer) {
    auto* buttons = new wxStdDialogButtonSizer();
    auto* ok = new wxButton(panel, wxID_OK);
    ok->SetDefault();
    buttons->AddButton(ok);
    buttons->AddButton(new wxButton(panel, wxID_CANCEL));
    buttons->Realize();
    sizer->Add(buttons, 0, wxEXPAND);
}

wxChoice* add_choice_row(wxWindow* panel, wxSizer* sizer, const wxString& label,
                         const wxString& accessible_name, const std::vector<wxString>& entries,
                         int selection, int bottom_border) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(panel, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    auto* choice = name_control(new wxChoice(panel, wxID_ANY), accessible_name);
    for (const wxString& entry : entries) {
        choice->Append(entry);
    }
    choice->SetSelection(selection);
    row->Add(choice, 1);
    sizer->Add(row, 0, wxEXPAND | wxBOTTOM, bottom_border);
    return choice;
}

}  // namespace lumora
