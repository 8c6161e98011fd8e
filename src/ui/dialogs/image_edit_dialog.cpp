#include "ui/dialogs/image_edit_dialog.h"

#include <algorithm>
#include <iterator>

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "core/pytext.h"
#include "ui/accessibility_helpers.h"

namespace lumora {
namespace {

struct FitEntry {
    const char* entry;
    ImageComponent::FitMode mode;
};

constexpr FitEntry FIT_ENTRIES[] = {
    {"Contain - show whole image", ImageComponent::FitMode::contain},
    {"Cover - fill box and crop edges", ImageComponent::FitMode::cover},
    {"Stretch - fill box exactly", ImageComponent::FitMode::stretch},
};

}  // namespace

ImageEditDialog::ImageEditDialog(wxWindow* parent, ImageComponent& component_)
    : wxDialog(parent, wxID_ANY, "Edit image", wxDefaultPosition, wxSize(620, 340)),
      component(component_) {
    auto* panel = new wxPanel(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    const wxString explanation =
        "Private image description used by What are they seeing? and search";
    describe_dialog(this, explanation);
    sizer->Add(new wxStaticText(panel, wxID_ANY, explanation), 0, wxBOTTOM, 4);

    alt_text = name_control(new wxTextCtrl(panel, wxID_ANY, wxString::FromUTF8(component.alt_text),
                                           wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE),
                            "Image description",
                            "Private description used by search and pupil-view descriptions.");
    alt_text->SetMinSize(wxSize(-1, 110));
    sizer->Add(alt_text, 1, wxEXPAND | wxBOTTOM, 8);

    auto* fit_row = new wxBoxSizer(wxHORIZONTAL);
    fit_row->Add(new wxStaticText(panel, wxID_ANY, "Fit inside box"), 0,
                 wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    fit_mode = name_control(new wxChoice(panel, wxID_ANY), "Image fit mode");
    int selection = 0;
    for (const FitEntry& row : FIT_ENTRIES) {
        if (row.mode == component.fit_mode) {
            selection = static_cast<int>(fit_mode->GetCount());
        }
        fit_mode->Append(row.entry);
    }
    fit_mode->SetSelection(selection);
    fit_row->Add(fit_mode, 1);
    sizer->Add(fit_row, 0, wxEXPAND | wxBOTTOM, 8);

    // Taken as plain text: an "&" in a file name is no mnemonic.
    auto* source = new wxStaticText(panel, wxID_ANY, wxEmptyString);
    source->SetLabelText(wxString::FromUTF8("Embedded source: " + component.source_name));
    sizer->Add(source, 0, wxBOTTOM, 8);

    auto* buttons = new wxStdDialogButtonSizer();
    auto* ok = new wxButton(panel, wxID_OK);
    ok->SetDefault();
    buttons->AddButton(ok);
    buttons->AddButton(new wxButton(panel, wxID_CANCEL));
    buttons->Realize();
    sizer->Add(buttons, 0, wxEXPAND);
    panel->SetSizer(sizer);
    alt_text->SetFocus();
}

void ImageEditDialog::apply() {
    const std::string description = text::strip(alt_text->GetValue().utf8_string());
    component.alt_text = description.empty() ? component.source_name : description;
    const int chosen = std::max(0, fit_mode->GetSelection());
    component.fit_mode = FIT_ENTRIES[std::min<std::size_t>(chosen, std::size(FIT_ENTRIES) - 1)].mode;
}

}  // namespace lumora
