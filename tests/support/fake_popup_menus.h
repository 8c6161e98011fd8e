#pragma once
// A PopupMenus for tests: snapshots every menu it is asked to show as a tree, then answers
// from a script, in order: choose an entry by its label path, or dismiss. With the script
// empty it dismisses. Choosing sends the entry's wxEVT_MENU to the menu and its owner before
// show returns, as a real popup does, and toggles a check item first.
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/menus/popup_menus.h"

namespace lumora::testing {

// One entry as it was shown. kind is "normal", "check", "radio", "separator" or "submenu".
struct MenuEntry {
    std::string label{};  // without mnemonic and accelerator
    std::string text{};   // the item's whole text, accelerator after a tab
    std::string kind{};
    bool checked = false;
    bool enabled = true;
    int id = wxID_NONE;
    std::vector<MenuEntry> children{};
};

struct ShownMenu {
    wxWindow* owner = nullptr;
    std::vector<MenuEntry> entries{};
    // The name a screen reader reads for the menu as it opens.
    std::string accessible_name{};

    // The entry at the label path, or none.
    const MenuEntry* find(const std::vector<std::string>& path) const;
    // The labels of the top level, separators as "-".
    std::vector<std::string> labels() const;
};

class FakePopupMenus : public PopupMenus {
public:
    FakePopupMenus& choose(std::vector<std::string> path);
    FakePopupMenus& dismiss();

    // Every menu shown so far, oldest first.
    std::vector<ShownMenu> shown;
    // Runs while each menu is shown, after its snapshot and before the script answers it.
    std::function<void()> while_shown;
    std::size_t pending() const { return script_.size(); }

    void show(wxWindow& owner, wxMenu& menu) override;

private:
    // An empty path dismisses.
    std::deque<std::vector<std::string>> script_;
};

// The tree of a menu, as FakePopupMenus records it.
std::vector<MenuEntry> snapshot_menu(const wxMenu& menu);

}  // namespace lumora::testing
