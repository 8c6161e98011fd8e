/*
 * Edits an image component's description and fit mode, and leaves the component alone until
 * `apply` runs. The constructor fills the controls from the component, and `apply` writes both
 * values back. `FIT_ENTRIES` serves both directions: it supplies the rows of the choice and turns
 * the selected row back into a mode.
 */
#include "ui/dialogs/image_edit_dialog.h"

#include <algorithm>
#include <iterator>

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "core/pytext.h"
#include "ui/access/accessibility_helpers.h"
#include "ui/dialogs/dialog_rows.h"

namespace lumora {
namespace {

struct FitEntry {
    const char* entry;
    ImageComponent::FitMode mode;
};

// A row's position here is also its index in the choice. A mode without a row would open as the
// first one and be stored as that by `apply`.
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
    sizer->Add(new wxStaticText(panel, wxID_ANY, explanation), 0, wxBOTTOM, 4);

    alt_text = name_control(new wxTextCtrl(panel, wxID_ANY, wxString::FromUTF8(component.alt_text),
                                           wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE),
                            "Image description",
                            "Private description used by search and pupil-view descriptions.");
    // The -1 leaves the width to the sizer. The description is the only row with a stretch factor,
    // so it takes up the spare height.
    alt_text->SetMinSize(wxSize(-1, 110));
    sizer->Add(alt_text, 1, wxEXPAND | wxBOTTOM, 8);

    fit_mode = add_choice_row(panel, sizer, "Fit inside box", "Image fit mode", FIT_ENTRIES,
                              &FitEntry::mode, component.fit_mode, 8);

    // Taken as plain text: an "&" in a file name is no mnemonic.
    auto* source = new wxStaticText(panel, wxID_ANY, wxEmptyString);
    source->SetLabelText(wxString::FromUTF8("Embedded source: " + component.source_name));
    sizer->Add(source, 0, wxBOTTOM, 8);

    add_ok_cancel(panel, sizer);
    set_rows(panel, sizer);
    fit_to_rows(*this, *panel);
    alt_text->SetFocus();
}

void ImageEditDialog::apply() {
    const std::string description = text::strip(alt_text->GetValue().utf8_string());
    component.alt_text = description.empty() ? component.source_name : description;
    // With nothing selected the index is -1. It is raised to 0 before the unsigned comparison
    // below, where -1 would turn into a huge number and pick the last row.
    const int chosen = std::max(0, fit_mode->GetSelection());
    component.fit_mode = FIT_ENTRIES[std::min<std::size_t>(chosen, std::size(FIT_ENTRIES) - 1)].mode;
}

}  // namespace lumora
