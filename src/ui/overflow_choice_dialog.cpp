#include "ui/overflow_choice_dialog.h"

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "ui/accessibility_helpers.h"
#include "ui/dialogs/dialog_rows.h"
#include "ui/end_dialog.h"

namespace lumora {

OverflowChoiceDialog::OverflowChoiceDialog(wxWindow* parent, const std::string& title,
                                           const std::string& message,
                                           const std::vector<OverflowAction>& actions,
                                           const std::string& safe_action_)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8(title), wxDefaultPosition, wxSize(650, 360)),
      result_action(safe_action_),
      safe_action(safe_action_) {
    auto* panel = new wxPanel(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);

    auto* text = new wxStaticText(panel, wxID_ANY, wxString::FromUTF8(message));
    text->Wrap(610);
    sizer->Add(text, 0, wxEXPAND | wxALL, 12);

    // No button is the default and none carries the OK or Cancel id: the focus starts on the
    // first action, and only Escape or closing picks the safe one.
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    wxButton* first = nullptr;
    for (const auto& action : actions) {
        const wxString label = wxString::FromUTF8(action.label);
        auto* button = name_control(new wxButton(panel, wxID_ANY, label), label,
                                    wxString::FromUTF8(action.help_text));
        button->Bind(wxEVT_BUTTON, [this, key = action.key](wxCommandEvent&) { choose(key); });
        buttons->Add(button, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
        if (!first) {
            first = button;
        }
    }
    sizer->Add(buttons, 0, wxEXPAND | wxBOTTOM, 6);

    sizer->Add(new wxStaticText(panel, wxID_ANY, HINT), 0, wxLEFT | wxRIGHT | wxBOTTOM, 12);

    panel->SetSizer(sizer);
    fit_to_rows(*this, *panel);
    // A question: the screen reader reads an alert's texts as it opens.
    set_dialog_role(this, DialogRole::alert);
    Bind(wxEVT_CHAR_HOOK, &OverflowChoiceDialog::on_key, this);
    if (first) {
        first->SetFocus();
    }
}

void OverflowChoiceDialog::choose(const std::string& key) {
    result_action = key;
    end_dialog(*this, wxID_OK);
}

void OverflowChoiceDialog::on_key(wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_ESCAPE) {
        choose(safe_action);
        return;
    }
    event.Skip();
}

std::string choose_overflow_action(wxWindow* parent, const std::string& title,
                                   const std::string& message,
                                   const std::vector<OverflowAction>& actions,
                                   const std::string& safe_action) {
    // On the stack, so the dialog is destroyed however the modal loop ends.
    OverflowChoiceDialog dialog(parent, title, message, actions, safe_action);
    dialog.ShowModal();
    return dialog.result_action;
}

}  // namespace lumora
