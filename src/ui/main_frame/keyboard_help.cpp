// F1: the keyboard commands, read in a dialog of their own. It changes nothing and says nothing.
#include "ui/main_frame/main_frame.h"

#include "ui/dialogs/keyboard_help_dialog.h"
#include "ui/main_frame/editor_end.h"

namespace lumora {

void MainFrame::on_keyboard_help(wxCommandEvent&) {
    auto* dialog = new KeyboardHelpDialog(this);
    EditorEnd end(*dialog, [] {});
    dialog->text->SetFocus();
    prompter().show_modal(*dialog);
}

}  // namespace lumora
