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

// An item with no help string. The toolkit gives an item with a stock id its stock help ("Quit
// this program") whenever the help is set empty, so it is cleared after the item is made.
class PlainItem : public wxMenuItem {
public:
    PlainItem(wxMenu* menu, int id, const wxString& label, wxItemKind kind)
        : wxMenuItem(menu, id, label, wxString(), kind) {
        m_help.clear();
    }
};

wxMenuItem* append(wxMenu& menu, int id, const wxString& label, wxItemKind kind) {
    return menu.Append(new PlainItem(&menu, id, label, kind));
}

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
            case Kind::command:
                id = keep_label_as_given(append(*menu, id_for(frame, row), label, wxITEM_NORMAL))->GetId();
                break;
            case Kind::check: id = append(*menu, id_for(frame, row), label, wxITEM_CHECK)->GetId(); break;
            case Kind::radio: id = append(*menu, id_for(frame, row), label, wxITEM_RADIO)->GetId(); break;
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
    // No item has help to show, and the status bar keeps the last sentence while a menu is
    // open, for the screen reader's status-bar key; the toolkit would blank it on each item.
    SetStatusBarPane(-1);
}

}  // namespace lumora
