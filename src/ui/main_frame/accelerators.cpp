// The window's own keys: the command table's rows whose key is in the accelerator table, in
// their places there. Each sends its menu item's command id, so a key and its item always run
// the same command; the rows marked label-only have their key in the menu label alone.
#include <algorithm>
#include <utility>
#include <vector>

#include "ui/main_frame/command_table.h"

namespace lumora {

namespace {

void collect_accelerators(const MainFrame& frame, const std::vector<CommandRow>& rows,
                          std::vector<std::pair<int, wxAcceleratorEntry>>& out) {
    for (const CommandRow& row : rows) {
        if (row.key.reach == KeyReach::accelerator) {
            const int id = row.field ? static_cast<int>(frame.*row.field) : row.stock_id;
            out.emplace_back(row.key.place, wxAcceleratorEntry(row.key.modifiers, row.key.code, id));
        }
        collect_accelerators(frame, row.submenu, out);
    }
}

}  // namespace

std::vector<wxAcceleratorEntry> accelerator_entries(const MainFrame& frame) {
    std::vector<std::pair<int, wxAcceleratorEntry>> placed;
    for (const CommandMenu& menu : command_table()) {
        collect_accelerators(frame, menu.rows, placed);
    }
    std::stable_sort(placed.begin(), placed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<wxAcceleratorEntry> entries;
    for (const auto& [place, entry] : placed) {
        entries.push_back(entry);
    }
    return entries;
}

void MainFrame::bind_shortcuts() {
    const std::vector<wxAcceleratorEntry> entries = accelerator_entries(*this);
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(entries.size()), entries.data()));
}

}  // namespace lumora
