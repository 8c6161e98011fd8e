/*
 * Stands in for a popup menu in tests: show records the menu as a tree of plain values, runs the
 * test's callback, then takes one answer from the front of the script. An answer is a path of
 * labels, which item_at follows through the live menu to the item that activate then sends the
 * event for. The recorded tree is built before any of this, so it keeps the check marks as they
 * were before the choice. Choices must therefore be scripted before show reaches the script.
 */
#include "support/fake_popup_menus.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

namespace lumora::testing {
namespace {

std::string kind_of(const wxMenuItem& item) {
    if (item.IsSubMenu()) {
        return "submenu";
    }
    switch (item.GetKind()) {
    case wxITEM_SEPARATOR: return "separator";
    case wxITEM_CHECK: return "check";
    case wxITEM_RADIO: return "radio";
    default: return "normal";
    }
}

std::string joined(const std::vector<std::string>& path) {
    std::string out;
    for (const auto& part : path) {
        out += (out.empty() ? "" : " > ") + part;
    }
    return out;
}

// The item at the label path, searched through the submenus; null when there is none.
wxMenuItem* item_at(const wxMenu& menu, const std::vector<std::string>& path, std::size_t depth) {
    for (wxMenuItem* item : menu.GetMenuItems()) {
        // Callers pass a path that is not empty, as path[depth] is read unchecked; show turns an
        // empty one away first.
        if (item->IsSeparator() || item->GetItemLabelText().utf8_string() != path[depth]) {
            continue;
        }
        if (depth + 1 == path.size()) {
            return item;
        }
        if (item->IsSubMenu()) {
            // The first submenu whose label matches settles the search: its result is returned
            // even when null, and later siblings are not tried.
            return item_at(*item->GetSubMenu(), path, depth + 1);
        }
    }
    return nullptr;
}

// What a real popup does with a chosen entry: a check item flips before its event; a radio
// item already checked sends nothing (GTK raises no activation for it).
void activate(wxMenuItem& item) {
    wxMenu* menu = item.GetMenu();
    if (item.GetKind() == wxITEM_RADIO) {
        if (item.IsChecked()) {
            return;
        }
        // The state changes before the event goes out, so a handler that asks the item sees the
        // new one.
        item.Check(true);
        menu->SendEvent(item.GetId(), 1);
    } else if (item.IsCheckable()) {
        const bool now = !item.IsChecked();
        item.Check(now);
        menu->SendEvent(item.GetId(), now ? 1 : 0);
    } else {
        // -1 tells the toolkit that the item has no check state to report.
        menu->SendEvent(item.GetId(), -1);
    }
}

}  // namespace

std::vector<MenuEntry> snapshot_menu(const wxMenu& menu) {
    std::vector<MenuEntry> out;
    for (const wxMenuItem* item : menu.GetMenuItems()) {
        MenuEntry entry{.label = item->GetItemLabelText().utf8_string(),
                        .text = item->GetItemLabel().utf8_string(),
                        .kind = kind_of(*item),
                        .checked = item->IsCheckable() && item->IsChecked(),
                        .enabled = item->IsEnabled(),
                        .id = item->GetId()};
        if (item->IsSubMenu()) {
            entry.children = snapshot_menu(*item->GetSubMenu());
        }
        out.push_back(std::move(entry));
    }
    return out;
}

// Goes down one level for each label, so {"A", "B"} looks for B among A's children. An empty path
// gives null, and the result points into entries, so it lasts only as long as they do.
const MenuEntry* ShownMenu::find(const std::vector<std::string>& path) const {
    const std::vector<MenuEntry>* level = &entries;
    const MenuEntry* found = nullptr;
    for (const auto& part : path) {
        found = nullptr;
        for (const MenuEntry& entry : *level) {
            if (entry.kind != "separator" && entry.label == part) {
                found = &entry;
                break;
            }
        }
        if (!found) {
            return nullptr;
        }
        level = &found->children;
    }
    return found;
}

std::vector<std::string> ShownMenu::labels() const {
    std::vector<std::string> out;
    for (const MenuEntry& entry : entries) {
        out.push_back(entry.kind == "separator" ? "-" : entry.label);
    }
    return out;
}

FakePopupMenus& FakePopupMenus::choose(std::vector<std::string> path) {
    script_.push_back(std::move(path));
    return *this;
}

FakePopupMenus& FakePopupMenus::dismiss() {
    script_.emplace_back();
    return *this;
}

void FakePopupMenus::show(wxWindow& owner, wxMenu& menu) {
    std::string name;
    if (menu.m_menu) {
        if (const char* given = atk_object_get_name(gtk_widget_get_accessible(menu.m_menu))) {
            name = given;
        }
    }
    shown.push_back({&owner, snapshot_menu(menu), name});
    if (while_shown) {
        while_shown();
    }
    if (script_.empty()) {
        return;
    }
    const std::vector<std::string> path = std::move(script_.front());
    // The answer leaves the script before the event is sent, so a handler that shows another menu
    // gets the next answer.
    script_.pop_front();
    if (path.empty()) {
        return;
    }
    wxMenuItem* item = item_at(menu, path, 0);
    if (!item || item->IsSubMenu()) {
        ADD_FAILURE() << "no menu entry to choose at \"" << joined(path) << "\"";
        return;
    }
    if (!item->IsEnabled()) {
        ADD_FAILURE() << "menu entry \"" << joined(path) << "\" is disabled";
        return;
    }
    // Names the owner as the menu's invoking window while the event is sent, which is how the
    // event gets from the menu to the owner.
    wxMenuInvokingWindowSetter invoking(menu, &owner);
    activate(*item);
}

}  // namespace lumora::testing
