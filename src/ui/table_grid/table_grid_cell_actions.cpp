// The grid editor's cell-actions menu and the actions it runs.
#include <algorithm>
#include <string>

#include <wx/menu.h>

#include "core/errors.h"
#include "services/access/announcer.h"
#include "ui/access/accessibility_helpers.h"
#include "ui/menus/popup_menus.h"
#include "ui/table_grid/table_grid_dialog.h"

namespace lumora {

namespace {

// A row or column index as the teacher counts it, from 1.
std::string from_one(std::int64_t index) { return std::to_string(index + 1); }

std::string on_or_off(bool on) { return on ? "on" : "off"; }

template <typename T>
bool contains(const std::vector<T>& list, const T& key) {
    return std::find(list.begin(), list.end(), key) != list.end();
}

}  // namespace

bool TableGridDialog::insert_or_say_why(const std::function<void()>& insert) {
    // The model refuses, changing nothing, only when a highlight index from the file is the
    // largest there is and cannot move on.
    try {
        insert();
        return true;
    } catch (const ValueError& error) {
        announcer.announce(error.what());
        return false;
    }
}

void TableGridDialog::show_context_menu() {
    struct Entry {
        const char* label;
        const char* accelerator;  // shown only: the dialog's keys and the grid handle them
        bool separator_before;
        // Null for a plain item; otherwise a check item ticked when this holds.
        bool (*ticked)(const ComponentGridTable&, CellPosition);
        void (*act)(TableGridDialog&, CellPosition);
    };
    static const Entry ENTRIES[] = {
        {"Describe cell", "F9", false, nullptr, [](TableGridDialog& d, CellPosition) { d.on_describe(); }},
        {"Edit cell", "F2", false, nullptr, [](TableGridDialog& d, CellPosition) { d.edit_cell(); }},
        {"Insert row below", "", true, nullptr, [](TableGridDialog& d, CellPosition at) { d.add_row(at); }},
        {"Delete row", "", false, nullptr, [](TableGridDialog& d, CellPosition at) { d.delete_row(at); }},
        {"Insert column right", "", false, nullptr, [](TableGridDialog& d, CellPosition at) { d.add_col(at); }},
        {"Delete column", "", false, nullptr, [](TableGridDialog& d, CellPosition at) { d.delete_col(at); }},
        {"Highlight cell", "", true,
         [](const ComponentGridTable& m, CellPosition at) { return contains(m.highlighted_cells, at); },
         [](TableGridDialog& d, CellPosition at) { d.highlight_cell(at); }},
        {"Highlight row", "", false,
         [](const ComponentGridTable& m, CellPosition at) { return contains(m.highlighted_rows, at.row); },
         [](TableGridDialog& d, CellPosition at) { d.highlight_row(at); }},
        {"Highlight column", "", false,
         [](const ComponentGridTable& m, CellPosition at) { return contains(m.highlighted_columns, at.column); },
         [](TableGridDialog& d, CellPosition at) { d.highlight_col(at); }},
        {"Heading row", "", false,
         [](const ComponentGridTable& m, CellPosition at) { return at.row < m.heading_rows; },
         [](TableGridDialog& d, CellPosition at) { d.heading(at); }},
    };
    constexpr int COUNT = static_cast<int>(std::size(ENTRIES));

    // Typed text belongs to the cell it was typed in, before any action changes the table.
    // Its check may end the dialog (a split), and then there is nothing to act on.
    commit_current_edit();
    if (ended) {
        return;
    }
    const CellPosition at = context_cell;
    wxMenu menu;
    popup_first_id = wxWindow::NewControlId(COUNT);
    popup_actions.clear();
    for (int i = 0; i < COUNT; ++i) {
        const Entry& entry = ENTRIES[i];
        if (entry.separator_before) {
            menu.AppendSeparator();
        }
        const wxString text = *entry.accelerator
                                  ? wxString(entry.label) + "\t" + entry.accelerator
                                  : wxString(entry.label);
        if (entry.ticked) {
            menu.AppendCheckItem(popup_first_id + i, text)->Check(entry.ticked(model, at));
        } else {
            menu.Append(popup_first_id + i, text);
        }
        popup_actions.push_back([this, act = entry.act, at] { act(*this, at); });
    }
    // Only the shown menu can run: its ids and handler go when it closes.
    const int first = popup_first_id;
    Bind(wxEVT_MENU, &TableGridDialog::on_popup_menu, this, first, first + COUNT - 1);
    struct Release {
        TableGridDialog& dialog;
        int first;
        ~Release() {
            dialog.Unbind(wxEVT_MENU, &TableGridDialog::on_popup_menu, &dialog, first,
                          first + COUNT - 1);
            wxWindow::UnreserveControlId(first, COUNT);
            dialog.popup_first_id = wxID_NONE;
            dialog.popup_actions.clear();
        }
    } release{*this, first};
    name_menu(menu, wxString::FromUTF8("Actions for row " + from_one(at.row) + ", column " +
                                       from_one(at.column)));
    menus.show(*this, menu);
}

void TableGridDialog::on_popup_menu(wxCommandEvent& event) {
    const int index = event.GetId() - popup_first_id;
    if (popup_first_id == wxID_NONE || index < 0 ||
        index >= static_cast<int>(popup_actions.size())) {
        return;
    }
    // The action list goes when the menu closes; run a copy.
    const auto action = popup_actions[static_cast<std::size_t>(index)];
    action();
}

void TableGridDialog::edit_cell() {
    if (grid->CanEnableCellControl()) {
        grid->EnableCellEditControl(true);
    }
}

void TableGridDialog::add_row(CellPosition at) {
    std::int64_t row = 0;
    if (!insert_or_say_why([&] { row = model.insert_row_after(at.row); })) {
        return;
    }
    refresh_structure(row, at.column, "Row inserted below row " + from_one(at.row) + ".");
    check_overflow();
}

void TableGridDialog::delete_row(CellPosition at) {
    const std::int64_t row = model.remove_row(at.row);
    refresh_structure(row, at.column, "Row " + from_one(at.row) + " deleted.");
}

void TableGridDialog::add_col(CellPosition at) {
    std::int64_t col = 0;
    if (!insert_or_say_why([&] { col = model.insert_column_after(at.column); })) {
        return;
    }
    refresh_structure(at.row, col, "Column inserted right of column " + from_one(at.column) + ".");
    check_overflow();
}

void TableGridDialog::delete_col(CellPosition at) {
    const std::int64_t col = model.remove_column(at.column);
    refresh_structure(at.row, col, "Column " + from_one(at.column) + " deleted.");
}

void TableGridDialog::highlight_cell(CellPosition at) {
    announcer.announce("Cell highlight " + on_or_off(model.toggle_cell_highlight(at)) + ".");
}

void TableGridDialog::highlight_row(CellPosition at) {
    announcer.announce("Row " + from_one(at.row) + " highlight " +
                       on_or_off(model.toggle_row_highlight(at.row)) + ".");
}

void TableGridDialog::highlight_col(CellPosition at) {
    announcer.announce("Column " + from_one(at.column) + " highlight " +
                       on_or_off(model.toggle_column_highlight(at.column)) + ".");
}

void TableGridDialog::heading(CellPosition at) {
    // Inside the heading block the block ends just above the row; below it, it grows down to
    // and including the row.
    model.heading_rows = at.row + 1 <= model.heading_rows ? std::max<std::int64_t>(0, at.row)
                                                          : at.row + 1;
    grid->ForceRefresh();
    const std::int64_t count = model.heading_rows;
    announcer.announce(std::to_string(count) + " heading row" + (count == 1 ? "" : "s") + ".");
}

}  // namespace lumora
