#include "ui/prompts/question_dialog.h"

#include <wx/artprov.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "ui/access/accessibility_helpers.h"
#include "ui/dialogs/dialog_rows.h"
#include "ui/prompts/end_dialog.h"

namespace lumora {

namespace {

wxArtID icon_of(long style) {
    if (style & wxICON_ERROR) {
        return wxART_ERROR;
    }
    if (style & wxICON_WARNING) {
        return wxART_WARNING;
    }
    if (style & wxICON_QUESTION) {
        return wxART_QUESTION;
    }
    if (style & wxICON_INFORMATION) {
        return wxART_INFORMATION;
    }
    return {};
}

}  // namespace

QuestionDialog::QuestionDialog(wxWindow* parent, const wxString& text, const wxString& caption,
                               long style)
    : wxDialog(parent, wxID_ANY, caption) {
    auto* panel = new wxPanel(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    if (const wxArtID icon = icon_of(style); !icon.empty()) {
        row->Add(new wxStaticBitmap(panel, wxID_ANY, wxArtProvider::GetBitmap(icon, wxART_MESSAGE_BOX)),
                 0, wxALL, 12);
    }
    // A label: the keyboard passes it by.
    auto* message = new wxStaticText(panel, wxID_ANY, text);
    message->Wrap(480);
    row->Add(message, 1, wxALL, 12);
    sizer->Add(row, 0, wxEXPAND);

    std::vector<int> ids;
    if (style & wxYES_NO) {
        ids = {wxID_YES, wxID_NO};
    } else {
        ids = {wxID_OK};
    }
    if (style & wxCANCEL) {
        ids.push_back(wxID_CANCEL);
    }
    int default_id = ids.front();
    if ((style & wxNO_DEFAULT) && (style & wxYES_NO)) {
        default_id = wxID_NO;
    } else if ((style & wxCANCEL_DEFAULT) && (style & wxCANCEL)) {
        default_id = wxID_CANCEL;
    }
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    for (const int id : ids) {
        auto* button = new wxButton(panel, id);
        button->Bind(wxEVT_BUTTON, &QuestionDialog::on_answer, this);
        buttons->Add(button, 0, wxLEFT, 8);
        answers.push_back(button);
        if (id == default_id) {
            button->SetDefault();
        }
    }
    sizer->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 12);
    panel->SetSizer(sizer);
    fit_to_rows(*this, *panel);
    // Escape gives Cancel, as closing does, also where no Cancel button is shown.
    const int on_escape = (style & wxCANCEL) || (style & wxYES_NO) ? wxID_CANCEL : wxID_OK;
    SetReturnCode(on_escape);
    Bind(wxEVT_CHAR_HOOK, [this, on_escape](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE) {
            end_dialog(*this, on_escape);
            return;
        }
        event.Skip();
    });
    set_dialog_role(this, DialogRole::alert);
    if (style & wxCENTRE) {
        Centre();
    }
    for (wxButton* button : answers) {
        if (button->GetId() == default_id) {
            button->SetFocus();
        }
    }
}

void QuestionDialog::on_answer(wxCommandEvent& event) { end_dialog(*this, event.GetId()); }

int QuestionDialog::answer() const {
    switch (GetReturnCode()) {
        case wxID_YES:
            return wxYES;
        case wxID_NO:
            return wxNO;
        case wxID_OK:
            return wxOK;
        default:
            return wxCANCEL;
    }
}

int ask_question(wxWindow* parent, const wxString& text, const wxString& caption, long style) {
    QuestionDialog dialog(parent, text, caption, style);
    dialog.ShowModal();
    return dialog.answer();
}

}  // namespace lumora
