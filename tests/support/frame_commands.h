#pragma once
// Reaching the main window's commands as the teacher does, for tests.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>
#include <wx/listbox.h>
#include <wx/menu.h>

#include "ui/access/list_cursor.h"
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
