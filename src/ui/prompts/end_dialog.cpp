/*
 * Ends a dialog through EndModal only inside a modal loop, otherwise by hiding.
 */
#include "ui/prompts/end_dialog.h"

namespace lumora {

void end_dialog(wxDialog& dialog, int return_code) {
    if (dialog.IsModal()) {
        dialog.EndModal(return_code);
    } else {
        dialog.SetReturnCode(return_code);
        dialog.Hide();
    }
}

}  // namespace lumora
