// The properties of one component: position, size and text size in their own dialog.
#include "ui/main_frame/main_frame.h"

#include <wx/listbox.h>

#include "ui/dialogs/component_properties_dialog.h"
#include "ui/main_frame/editor_end.h"

namespace lumora {

void MainFrame::on_component_properties(const ComponentPtr& component) {
    auto* dialog = new ComponentPropertiesDialog(this, *component);
    PropertiesChange change;
    {
        EditorEnd end(*dialog, [] {});
        if (prompter().show_modal(*dialog) != wxID_OK) {
            return;
        }
        change = dialog->apply();
    }
    if (!change.changed) {
        component_list->SetFocus();
        return;
    }
    finish_command(board_change().say(change.message).select({component->id}).focus_list().warn());
}

}  // namespace lumora
