// The component list: one row per component of the current board, in the board's order. Its
// selected rows are the selection every component command acts on; a refresh keeps it by id.
// The row the keyboard cursor is on, which a screen reader reads as the focused one, is always
// a selected row.
#include "ui/main_frame/main_frame.h"

#include <algorithm>
#include <set>

#include <wx/listbox.h>

#include "components/visit.h"
#include "services/layout/geometry.h"
#include "ui/access/list_cursor.h"
#include "ui/access/list_rows.h"
#include "ui/main_frame/selection_sentences.h"
#include "ui/presentation/board_canvas.h"

namespace lumora {

namespace {

// The selected rows, lowest first.
std::vector<int> selected_rows(const wxListBox& list) {
    wxArrayInt rows;
    list.GetSelections(rows);
    std::vector<int> sorted(rows.begin(), rows.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

std::vector<std::string> ids_of(const std::vector<ComponentPtr>& components) {
    std::vector<std::string> ids;
    ids.reserve(components.size());
    for (const ComponentPtr& component : components) {
        ids.push_back(component->id);
    }
    return ids;
}

// A row is read when the teacher reaches it, long after it was written: a running timer's row
// leaves out the time, which X, the hot key and the console tell as it is.
std::string row_text(const BoardComponent& component) {
    std::string label = component.label();
    if (const auto* timer = as_kind<TimerComponent>(&component); timer && timer->running) {
        label = label.substr(0, label.find(':')) + ": running";
    }
    return label;
}

std::string several_selected(std::size_t count) {
    return std::to_string(count) +
           " components selected. Layout > Multiple selected components has alignment and "
           "sizing commands.";
}

// What the status bar shows of a selection.
std::string selection_status(const std::vector<ComponentPtr>& chosen) {
    if (chosen.size() > 1) {
        return several_selected(chosen.size());
    }
    if (chosen.size() == 1) {
        return chosen.front()->label() + ". " + describe_geometry(*chosen.front());
    }
    return NO_COMPONENT_SELECTED;
}

}  // namespace

void MainFrame::clear_component_selection() {
    // The list offers no deselect-all, and deselecting changes the set being read.
    for (int row : selected_rows(*component_list)) {
        component_list->Deselect(row);
    }
}

std::vector<ComponentPtr> MainFrame::selected_components() const {
    std::vector<ComponentPtr> chosen;
    for (int row : selected_rows(*component_list)) {
        // Rows may be stale between a change and its refresh.
        if (static_cast<std::size_t>(row) < board->components.size()) {
            chosen.push_back(board->components[static_cast<std::size_t>(row)]);
        }
    }
    return chosen;
}

ComponentPtr MainFrame::selected_component() const {
    const auto chosen = selected_components();
    return chosen.empty() ? nullptr : chosen.front();
}

ComponentPtr MainFrame::heard_component() const {
    const std::vector<int> rows = selected_rows(*component_list);
    if (rows.size() == 1) {
        return selected_component();
    }
    const int cursor = list_cursor::row(*component_list);
    if (cursor < 0 || static_cast<std::size_t>(cursor) >= board->components.size() ||
        std::find(rows.begin(), rows.end(), cursor) == rows.end()) {
        return nullptr;
    }
    return board->components[static_cast<std::size_t>(cursor)];
}

// Selecting rows from the program leaves the cursor where it was: it goes to the row the
// command chose, so that the next arrow key starts there and the screen reader reads it.
void MainFrame::keep_cursor_on_selection() {
    const std::vector<int> rows = selected_rows(*component_list);
    const int cursor = list_cursor::row(*component_list);
    if (!rows.empty() && std::find(rows.begin(), rows.end(), cursor) == rows.end()) {
        list_cursor::place(*component_list, rows.front());
    }
}

void MainFrame::show_component_rows(bool select_last,
                                    const std::optional<std::vector<std::string>>& selected_ids) {
    std::set<std::string, std::less<>> wanted;
    if (selected_ids) {
        wanted.insert(selected_ids->begin(), selected_ids->end());
    } else {
        for (const ComponentPtr& component : selected_components()) {
            wanted.insert(component->id);
        }
    }
    const auto& components = board->components;
    wxArrayString labels;
    labels.reserve(components.size());
    std::vector<int> rows;
    for (std::size_t i = 0; i < components.size(); ++i) {
        labels.Add(wxString::FromUTF8(row_text(*components[i])));
        if (wanted.contains(components[i]->id)) {
            rows.push_back(static_cast<int>(i));
        }
    }
    // Rows that read as before are left alone: a move changes no label, and rebuilding the
    // list costs more than the rest of the command.
    bool same_rows = component_list->GetCount() == labels.size();
    for (std::size_t i = 0; same_rows && i < labels.size(); ++i) {
        same_rows = component_list->GetString(static_cast<unsigned>(i)) == labels[i];
    }
    if (!same_rows) {
        list_rows::replace(*component_list, labels);
    }
    if (!components.empty()) {
        if (select_last) {
            rows = {static_cast<int>(components.size()) - 1};
        } else if (rows.empty()) {
            rows = {0};
        }
        if (!same_rows || selected_rows(*component_list) != rows) {
            clear_component_selection();
            for (int row : rows) {
                component_list->Select(row);
            }
        }
        keep_cursor_on_selection();
        preview->set_selected(components[static_cast<std::size_t>(rows.front())]->id);
    } else {
        preview->set_selected(std::nullopt);
    }
    note_selection_count();
}

// A timer that ran out stops by itself: its row says so, and has its time again.
void MainFrame::refresh_timer_rows() {
    const auto& components = board->components;
    if (component_list->GetCount() != components.size()) {
        return;
    }
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (is_kind<TimerComponent>(*components[i])) {
            const wxString text = wxString::FromUTF8(row_text(*components[i]));
            if (component_list->GetString(static_cast<unsigned>(i)) != text) {
                component_list->SetString(static_cast<unsigned>(i), text);
            }
        }
    }
}

void MainFrame::select_component_object(const ComponentPtr& component) {
    const auto& components = board->components;
    const auto found = std::find(components.begin(), components.end(), component);
    if (found == components.end()) {
        return;
    }
    clear_component_selection();
    component_list->Select(static_cast<int>(found - components.begin()));
    keep_cursor_on_selection();
    note_selection_count();
}

// The teacher changed the selection: the preview follows, and the status bar says what is
// selected now. The row itself is read by the screen reader; a selection of several is spoken
// too, since no row tells how many there are.
void MainFrame::on_component_selected(wxCommandEvent& event) {
    const auto chosen = selected_components();
    preview->set_selected(chosen.empty() ? std::nullopt : std::optional(chosen.front()->id));
    // The toolkit may report one key's change in steps: the count is said once it is done.
    if (!selection_count_due_) {
        selection_count_due_ = true;
        CallAfter(&MainFrame::speak_selection_count);
    }
    SetStatusText(wxString::FromUTF8(selection_status(chosen)));
    event.Skip();
}

void MainFrame::speak_selection_count() {
    selection_count_due_ = false;
    const auto chosen = selected_components();
    std::vector<std::string> ids = ids_of(chosen);
    if (chosen.size() > 1 && ids != selection_counted_) {
        announce(several_selected(chosen.size()));
    } else if (chosen.size() <= 1 && !selection_counted_.empty()) {
        // The row read names one component, not that the others were let go. The status bar
        // goes on showing what is selected.
        announce(chosen.empty() ? NO_COMPONENT_SELECTED : "1 component selected.");
        SetStatusText(wxString::FromUTF8(selection_status(chosen)));
    }
    note_selection_count();
}

// A selection the program makes is heard with its command: the next change is counted from it.
void MainFrame::note_selection_count() {
    const auto chosen = selected_components();
    selection_counted_ = chosen.size() > 1 ? ids_of(chosen) : std::vector<std::string>{};
}

void MainFrame::on_canvas_select(const ComponentPtr& component) {
    select_component_object(component);
    preview->set_selected(component->id);
}

// The drag has already changed the component in the model.
void MainFrame::on_canvas_geometry_changed(const ComponentPtr& component) {
    finish_command(board_change()
                       .keep_selection()
                       .show(component->label() + ": " + describe_geometry(*component))
                       .warn());
}

}  // namespace lumora
