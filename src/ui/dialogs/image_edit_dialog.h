#pragma once
// The editor of an embedded image's private description and the way it fits its box. The image
// data is never touched; nothing reaches the component before `apply`.
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

#include "components/components.h"

namespace lumora {

class ImageEditDialog : public wxDialog {
public:
    // Leaves the focus in the description.
    ImageEditDialog(wxWindow* parent, ImageComponent& component);

    ImageComponent& component;
    wxTextCtrl* alt_text = nullptr;
    wxChoice* fit_mode = nullptr;

    // The description without its outer white space (the source name when nothing is left),
    // and the chosen fit mode.
    void apply();
};

}  // namespace lumora
