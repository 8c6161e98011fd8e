#pragma once
// Popup menus go through this seam: a real popup runs its own loop, which blocks under a test
// display, so tests stand in a double that inspects the menu and answers it.
#include <wx/menu.h>
#include <wx/window.h>

namespace lumora {

class PopupMenus {
public:
    virtual ~PopupMenus() = default;

    // Shows the menu at the pointer and returns when it closes; the chosen entry's wxEVT_MENU
    // has reached the menu and the owner by then.
    virtual void show(wxWindow& owner, wxMenu& menu);
};

}  // namespace lumora
