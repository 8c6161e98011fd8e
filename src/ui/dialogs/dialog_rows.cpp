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

#include "platform/displays.h"
#include "ui/access/accessibility_helpers.h"

namespace lumora {

namespace {

// A window manager that will not give the size asked for is asked no more than this.
constexpr int MAX_SIZE_REQUESTS = 4;

// The work area of the display the dialog opens on: its parent's, else the first.
wxRect work_area_for(const wxDialog& dialog) {
    const wxWindow* over = dialog.GetParent() ? dialog.GetParent() : &dialog;
    const int index = wxDisplay::GetFromWindow(over);
    const wxRect area = wxDisplay(static_cast<unsigned>(std::max(0, index))).GetClientArea();
    return area.IsEmpty() ? wxRect(wxPoint(0, 0), wxGetDisplaySize()) : area;
}

wxSize smallest_of(const wxSize& a, const wxSize& b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y)};
}

wxSize largest_of(const wxSize& a, const wxSize& b) {
    return {std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Keeps the dialog at the client size it was given until the window manager has framed it and
// the toolkit has settled on that size. Until then the toolkit can report the window at its
// smallest size (a size request answered late on a busy machine) or keep the outer size when
// the frame becomes known, and what the dialog shows would depend on which came first.
class SizeHold : public std::enable_shared_from_this<SizeHold> {
public:
    SizeHold(wxDialog& dialog, const wxSize& wanted) : dialog_(dialog), wanted_(wanted) {}

    void on_size(wxSizeEvent& event) {
        event.Skip();
        const wxSize client = dialog_.GetClientSize();
        if (holding_ && (client.x < wanted_.x || client.y < wanted_.y)) {
            request();
        }
    }

    void on_idle(wxIdleEvent& event) {
        event.Skip();
        if (!holding_ || asked_ || !dialog_.IsShownOnScreen() ||
            displays_.decorations(&dialog_).y <= 0) {
            return;
        }
        const wxSize client = dialog_.GetClientSize();
        const wxSize fitted = fitted_size();
        if ((client.x >= fitted.x && client.y >= fitted.y) || requests_ >= MAX_SIZE_REQUESTS) {
            // From now on the size is the teacher's.
            holding_ = false;
            return;
        }
        request();
    }

private:
    void request() {
        if (asked_ || requests_ >= MAX_SIZE_REQUESTS) {
            return;
        }
        asked_ = true;
        dialog_.CallAfter([hold = shared_from_this()] {
            hold->asked_ = false;
            ++hold->requests_;
            hold->dialog_.SetClientSize(
                largest_of(hold->dialog_.GetClientSize(), hold->fitted_size()));
        });
    }

    // The size wanted, within the work area once the frame is known.
    wxSize fitted_size() const {
        const wxSize room = work_area_for(dialog_).GetSize() - displays_.decorations(&dialog_);
        return smallest_of(wanted_, largest_of(room, dialog_.GetMinClientSize()));
    }

    wxDialog& dialog_;
    const wxSize wanted_;
    SystemDisplays displays_;
    bool holding_ = true;
    bool asked_ = false;
    int requests_ = 0;
};

}  // namespace

void fit_to_rows(wxDialog& dialog, wxWindow& panel) {
    // The frame's share as the toolkit estimates it now; the window manager may differ.
    const wxSize frame = dialog.GetSize() - dialog.GetClientSize();
    const wxSize room = work_area_for(dialog).GetSize() - frame;
    const wxSize rows = smallest_of(panel.GetBestSize(), room);
    const wxSize wanted = smallest_of(largest_of(dialog.GetClientSize(), rows), room);
    dialog.SetMinSize(dialog.ClientToWindowSize(rows));
    // In outer terms: a client size set before the window is shown is lost as it is shown.
    dialog.SetSize(dialog.ClientToWindowSize(wanted));
    dialog.CentreOnParent();
    // Lives as long as the dialog's handlers.
    const auto hold = std::make_shared<SizeHold>(dialog, wanted);
    dialog.Bind(wxEVT_SIZE, [hold](wxSizeEvent& event) { hold->on_size(event); });
    dialog.Bind(wxEVT_IDLE, [hold](wxIdleEvent& event) { hold->on_idle(event); });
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
    height = std::max(height, static_cast<int>(natural));
#endif
    const wxSize least = field->GetMinSize();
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
    choice->SetSelection(selection);
    row->Add(choice, 1);
    sizer->Add(row, 0, wxEXPAND | wxBOTTOM, bottom_border);
    return choice;
}

}  // namespace lumora
