#pragma once
// Reaching the main window's commands as the teacher does, for tests.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <wx/listbox.h>
#include <wx/menu.h>

#include "ui/access/list_cursor.h"
#include "ui/main_frame/command_table.h"
#include "ui/main_frame/main_frame.h"

namespace lumora::testing {

// Chooses a menu item: its command event reaches the frame.
inline void choose(MainFrame& f, int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    f.ProcessWindowEvent(event);
}

// The id of the menu bar item with this label (without its accelerator).
inline int item_id(MainFrame& f, const char* label) {
    for (size_t i = 0; i < f.GetMenuBar()->GetMenuCount(); ++i) {
        const int id = f.GetMenuBar()->GetMenu(i)->FindItem(label);
        if (id != wxNOT_FOUND) {
            return id;
        }
    }
    ADD_FAILURE() << "no item " << label;
    return wxID_NONE;
}

// The ids of the menu bar's items with this label, in this menu and its submenus.
inline void items_labelled(const wxMenu& menu, std::string_view label, std::vector<int>& ids) {
    for (const wxMenuItem* item : menu.GetMenuItems()) {
        if (item->GetSubMenu()) {
            items_labelled(*item->GetSubMenu(), label, ids);
        } else if (!item->IsSeparator() && item->GetItemLabelText().utf8_string() == label) {
            ids.push_back(item->GetId());
        }
    }
}

// Runs the command of the menu bar's item with this label (without its mnemonic and key), as
// choosing the item or pressing its key does: the item's menu event reaches the frame. A label
// that no item or several items have fails the test.
inline void run_command(MainFrame& f, std::string_view label) {
    std::vector<int> ids;
    for (size_t i = 0; i < f.GetMenuBar()->GetMenuCount(); ++i) {
        items_labelled(*f.GetMenuBar()->GetMenu(i), label, ids);
    }
    if (ids.size() != 1) {
        ADD_FAILURE() << ids.size() << " menu items are labelled " << label;
        return;
    }
    choose(f, ids.front());
}

// Runs the command table's row of this component-list key, as the key does when the list takes
// it for the selected component.
inline void run_list_command(MainFrame& f, int code) {
    const CommandRow* row = list_command(code);
    if (!row) {
        ADD_FAILURE() << "no component-list command of key " << code;
        return;
    }
    row->run(f);
}

// The selected rows of the component list, lowest first.
inline std::vector<int> selected_rows(const MainFrame& f) {
    wxArrayInt rows;
    f.component_list->GetSelections(rows);
    std::vector<int> out(rows.begin(), rows.end());
    std::sort(out.begin(), out.end());
    return out;
}

// Makes exactly these rows selected, without a selection event, the keyboard cursor on the
// first of them as the program leaves it.
inline void select_rows(MainFrame& f, const std::vector<int>& rows) {
    f.component_list->SetSelection(wxNOT_FOUND);
    for (int row : rows) {
        f.component_list->Select(row);
    }
    if (!rows.empty()) {
        list_cursor::place(*f.component_list, rows.front());
    }
}

}  // namespace lumora::testing
