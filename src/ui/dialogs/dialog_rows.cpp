/*
 * Lays out the rows that dialogs have in common and sizes a dialog to its content. The row
 * builders append to a sizer that the caller passes in, and `set_rows` then gives that sizer to
 * the panel inside a border. `fit_to_rows` measures the finished panel, so it comes after them.
 */
#include "ui/dialogs/dialog_rows.h"

#include <algorithm>
#include <memory>

#include <wx/button.h>
#include <wx/display.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

#include "ui/access/accessibility_helpers.h"
#include "ui/dialogs/size_hold.h"

namespace lumora {

namespace {

wxSize smallest_of(const wxSize& a, const wxSize& b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y)};
}

wxSize largest_of(const wxSize& a, const wxSize& b) {
    return {std::max(a.x, b.x), std::max(a.y, b.y)};
}

}  // namespace

void fit_to_rows(wxDialog& dialog, wxWindow& panel) {
    // The frame's share as the toolkit estimates it now; the window manager may differ.
    const wxSize frame = dialog.GetSize() - dialog.GetClientSize();
    // The frame is taken off the work area so that everything below compares client sizes.
    const wxSize room = work_area_for(dialog).GetSize() - frame;
    const wxSize rows = smallest_of(panel.GetBestSize(), room);
    // A client area of 640 by 500 with rows needing 700 by 450 becomes 700 by 500, provided the
    // room allows it.
    const wxSize wanted = smallest_of(largest_of(dialog.GetClientSize(), rows), room);
    // The minimum comes from the rows and not from the opening size, so a roomy dialog can still
    // be made smaller until its rows just fit.
    dialog.SetMinSize(dialog.ClientToWindowSize(rows));
    // In outer terms: a client size set before the window is shown is lost as it is shown.
    dialog.SetSize(dialog.ClientToWindowSize(wanted));
    dialog.CentreOnParent();
    hold_size_until_framed(dialog, wanted);
}

void set_rows(wxWindow* panel, wxSizer* rows) {
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(rows, wxSizerFlags(1).Expand().DoubleBorder(wxALL));
    panel->SetSizer(outer);
}

void keep_line_height(wxTextCtrl* field) {
    int height = field->GetBestSize().y;
#ifdef __WXGTK__
    gint minimum = 0;
    gint natural = 0;
    gtk_widget_get_preferred_height(static_cast<GtkWidget*>(field->GetHandle()), &minimum,
                                    &natural);
    // GTK's natural height can exceed the best size that wxWidgets reports; the greater of the two
    // is used.
    height = std::max(height, static_cast<int>(natural));
#endif
    const wxSize least = field->GetMinSize();
    // Only the height is raised. The minimum width is kept, and a greater minimum height set
    // earlier stays.
    field->SetMinSize(wxSize(least.x, std::max(least.y, height)));
}

void keep_lines(wxTextCtrl* text, int lines) {
    // The box's own frame and padding come on top of its lines.
    const int height = text->GetSizeFromTextSize(-1, lines * text->GetCharHeight()).y;
    const wxSize least = text->GetMinSize();
    text->SetMinSize(wxSize(least.x, std::max(least.y, height)));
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
    // The selection is an index into the entries, so they have to be appended first.
    choice->SetSelection(selection);
    row->Add(choice, 1);
    sizer->Add(row, 0, wxEXPAND | wxBOTTOM, bottom_border);
    return choice;
}

}  // namespace lumora
