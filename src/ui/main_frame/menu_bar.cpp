// The menu bar: the command table's menus, built by one loop. Every command item's menu event
// is bound on the frame for the item's id, so its accelerator and its item run the same
// command. An item whose command is not in the program yet is shown and bound to nothing.
#include <vector>

#include <wx/menu.h>

#include "ui/access/accessibility_helpers.h"
#include "ui/main_frame/command_table.h"

namespace lumora {

namespace {

using Kind = CommandRow::Kind;

int id_for(MainFrame& frame, const CommandRow& row) {
    if (row.field) {
        frame.*row.field = wxWindow::NewControlId();
        return frame.*row.field;
    }
    return row.stock_id != wxID_NONE ? row.stock_id : wxWindow::NewControlId();
}

// A submenu is filled completely before it is appended to its parent.
wxMenu* fill(MainFrame& frame, const std::vector<CommandRow>& rows) {
    auto* menu = new wxMenu();
    for (const CommandRow& row : rows) {
        const wxString label = wxString::FromUTF8(menu_label(row));
        int id = wxID_NONE;
        switch (row.kind) {
            case Kind::separator: menu->AppendSeparator(); continue;
            case Kind::submenu: menu->AppendSubMenu(fill(frame, row.submenu), label); continue;
            case Kind::command: id = keep_label_as_given(menu->Append(id_for(frame, row), label))->GetId(); break;
            case Kind::check: id = menu->AppendCheckItem(id_for(frame, row), label)->GetId(); break;
            case Kind::radio: id = menu->AppendRadioItem(id_for(frame, row), label)->GetId(); break;
        }
        if (row.kind == Kind::check) {
            menu->Check(id, row.checked(frame));
        } else if (row.kind == Kind::radio && row.checked && row.checked(frame)) {
            menu->Check(id, true);
        }
        if (row.run) {
            frame.Bind(wxEVT_MENU, [&frame, run = row.run](wxCommandEvent&) { run(frame); }, id);
        }
    }
    return menu;
}

}  // namespace

void MainFrame::build_menu() {
    auto* bar = new wxMenuBar();
    for (const CommandMenu& menu : command_table()) {
        if (menu.title) {
            bar->Append(fill(*this, menu.rows), menu.title);
        }
    }
    SetMenuBar(bar);
}

}  // namespace lumora
