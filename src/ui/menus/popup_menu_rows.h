#pragma once
// Popup menus as data: a menu is a list of rows, and one builder turns the rows into a menu
// whose entries are bound on the owner only while that menu is shown.
#include <functional>
#include <string>
#include <vector>

#include <wx/window.h>

namespace lumora {

class PopupMenus;

struct MenuRow {
    enum class Kind { command, check, separator, submenu };

    std::string label{};  // shown as it is: no mnemonic, no accelerator
    Kind kind = Kind::command;
    // Runs when the entry is chosen. Empty: the entry is shown and runs nothing yet.
    std::function<void()> action{};
    std::vector<MenuRow> children{};
    bool checked = false;
};

MenuRow command_row(std::string label, std::function<void()> action = {});
MenuRow check_row(std::string label, bool checked, std::function<void()> action);
MenuRow separator_row();
MenuRow submenu_row(std::string label, std::vector<MenuRow> children);

// Builds the rows into a menu, reserves a fresh id for every entry and binds one handler for
// that range on the owner, then shows the menu through the seam. When the seam returns (the
// chosen entry's action has run by then), the handler is unbound, the ids are released and the
// menu is destroyed, so an entry of a closed popup can never run again. The menu's accessible
// name says whose actions it holds.
void show_popup(wxWindow& owner, PopupMenus& menus, const std::vector<MenuRow>& rows,
                const std::string& accessible_name);

}  // namespace lumora
