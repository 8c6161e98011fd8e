/*
 * Hands the menu straight to the owner's own wxWidgets popup call.
 */
#include "ui/popup_menus.h"

namespace lumora {

void PopupMenus::show(wxWindow& owner, wxMenu& menu) { owner.PopupMenu(&menu); }

}  // namespace lumora
