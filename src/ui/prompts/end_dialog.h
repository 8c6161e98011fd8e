#pragma once
// Ends a dialog whether it runs its own modal loop or is merely shown, so a dialog's buttons
// and keys work the same in the program and in tests that never enter a modal loop.
#include <wx/dialog.h>

namespace lumora {

// Modal: ends the modal loop with the code. Otherwise: stores the code and hides the dialog.
void end_dialog(wxDialog& dialog, int return_code);

}  // namespace lumora
