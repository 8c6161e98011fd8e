/*
 * Turns a tree of rows into a wxMenu and leads each choice back to the action of its row.
 * show_popup keeps a Popup on the stack around the call that shows the menu. Its constructor
 * counts the entries, reserves that many consecutive ids and fills the menu depth first, while the
 * actions go into one flat list in the same order. An entry's id is the first id plus its action's
 * position, so the handler finds the action by subtraction.
 */
#include "ui/menus/popup_menu_rows.h"

#include <cstddef>
#include <utility>

#include <wx/menu.h>

#include "ui/access/accessibility_helpers.h"
#include "ui/menus/popup_menus.h"

namespace lumora {

MenuRow command_row(std::string label, std::function<void()> action) {
    return {.label = std::move(label), .action = std::move(action)};
}

MenuRow check_row(std::string label, bool checked, std::function<void()> action) {
    return {.label = std::move(label), .kind = MenuRow::Kind::check, .action = std::move(action),
            .checked = checked};
}

MenuRow separator_row() { return {.kind = MenuRow::Kind::separator}; }

MenuRow submenu_row(std::string label, std::vector<MenuRow> children) {
    return {.label = std::move(label), .kind = MenuRow::Kind::submenu,
            .children = std::move(children)};
}

namespace {

// Separators and submenu headings take no id: a command, a separator and a submenu of two checks
// give 3. A kind that gets an id in fill must be counted here too, or its id falls outside the
// reserved range.
int entry_count(const std::vector<MenuRow>& rows) {
    int count = 0;
    for (const MenuRow& row : rows) {
        if (row.kind == MenuRow::Kind::submenu) {
            count += entry_count(row.children);
        } else if (row.kind != MenuRow::Kind::separator) {
            ++count;
        }
    }
    return count;
}

// One shown popup: its menu, its reserved ids and the actions by id, bound on the owner for
// the life of this object.
class Popup {
public:
    Popup(wxWindow& owner, const std::vector<MenuRow>& rows)
        : owner_(owner), count_(entry_count(rows)) {
        // With nothing to choose, no id is reserved and nothing is bound; the menu stays empty
        // even if the rows hold separators.
        if (count_ == 0) {
            return;
        }
        first_ = wxWindow::NewControlId(count_);
        fill(menu_, rows);
        owner_.Bind(wxEVT_MENU, &Popup::on_menu, this, first_, first_ + count_ - 1);
    }
    ~Popup() {
        if (count_ == 0) {
            return;
        }
        // The arguments must match those given to Bind, or the handler would stay on the owner and
        // point at a destroyed object.
        owner_.Unbind(wxEVT_MENU, &Popup::on_menu, this, first_, first_ + count_ - 1);
        wxWindow::UnreserveControlId(first_, count_);
    }
    Popup(const Popup&) = delete;
    Popup& operator=(const Popup&) = delete;

    wxMenu& menu() { return menu_; }

private:
    // A submenu is filled completely before it is appended to its parent.
    void fill(wxMenu& menu, const std::vector<MenuRow>& rows) {
        for (const MenuRow& row : rows) {
            const wxString label = wxString::FromUTF8(row.label);
            switch (row.kind) {
                case MenuRow::Kind::separator: menu.AppendSeparator(); break;
                case MenuRow::Kind::submenu: {
                    auto* sub = new wxMenu;
                    fill(*sub, row.children);
                    menu.AppendSubMenu(sub, label);
                    break;
                }
                case MenuRow::Kind::command: menu.Append(next_id(row), label); break;
                case MenuRow::Kind::check:
                    menu.AppendCheckItem(next_id(row), label)->Check(row.checked);
                    break;
            }
        }
    }
    // An empty action is stored too, so that positions keep step with ids: were first_ 500, the
    // third entry would get 502 and on_menu would read index 2.
    int next_id(const MenuRow& row) {
        actions_.push_back(row.action);
        return first_ + static_cast<int>(actions_.size()) - 1;
    }
    void on_menu(wxCommandEvent& event) {
        const auto index = static_cast<std::size_t>(event.GetId() - first_);
        // The action may change what this popup holds; run a copy.
        const std::function<void()> action = actions_.at(index);
        if (action) {
            action();
        }
    }

    wxWindow& owner_;
    int count_;
    int first_ = wxID_NONE;
    std::vector<std::function<void()>> actions_;
    wxMenu menu_;
};

}  // namespace

void show_popup(wxWindow& owner, PopupMenus& menus, const std::vector<MenuRow>& rows,
                const std::string& accessible_name) {
    Popup popup(owner, rows);
    menus.show(owner, name_menu(popup.menu(), wxString::FromUTF8(accessible_name)));
}

}  // namespace lumora
