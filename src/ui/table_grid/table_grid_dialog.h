#pragma once
// The spreadsheet-style table editor. It edits a working copy (the grid model) and the font
// size control only; `apply`, called by the caller after the dialog ended with OK, writes them
// into the component. Escape saves and closes; Cancel and the close box discard. Every change
// that can make the table larger is checked against what pupils see under the overflow policy.
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/grid.h>
#include <wx/spinctrl.h>
#include <wx/timer.h>

#include "components/components.h"
#include "services/layout/overflow_guard.h"
#include "ui/table_grid/component_grid_table.h"

namespace lumora {

class Announcer;
class PopupMenus;
class Prompter;

// Does the candidate fit on the surface pupils see? Empty: nothing is checked.
using TableFitChecker = std::function<OverflowResult(const TableComponent&)>;
// Shows the candidate in the component's place on the boards; empty: no preview.
using TablePreviewCallback = std::function<void(std::shared_ptr<TableComponent>)>;

class TableGridDialog : public wxDialog {
public:
    // The prompter asks the overflow choice; the menus show the cell actions.
    TableGridDialog(wxWindow* parent, TableComponent& component, Announcer& announcer,
                    std::string overflow_policy, TableFitChecker fit_checker,
                    TablePreviewCallback live_preview_callback, Prompter& prompter,
                    PopupMenus& menus);
    ~TableGridDialog() override;

    TableComponent& component;
    Announcer& announcer;
    std::string overflow_policy;
    TableFitChecker fit_checker;
    TablePreviewCallback live_preview_callback;
    ComponentGridTable model;
    // Set by the overflow choice, which then ends the dialog with OK.
    bool split_requested = false;
    bool properties_requested = false;
    // The cell the cell-actions menu acts on.
    CellPosition context_cell{0, 0};

    wxGrid* grid = nullptr;
    wxSpinCtrl* font_size = nullptr;
    wxButton* describe_btn = nullptr;
    wxButton* actions_btn = nullptr;
    wxButton* cancel_btn = nullptr;

    // Commits an open cell editor, then writes the working copy and the font size.
    void apply();

    // Queued at construction; puts the cursor on the first cell and the focus in the grid.
    void initial_focus();

    void on_key(wxKeyEvent& event);
    // Enter in the grid: opens the editor of the cell the cursor is on, or saves an open one.
    void on_enter();
    void on_select_cell(wxGridEvent& event);
    void on_right_click(wxGridEvent& event);
    void on_cell_changed(wxGridEvent& event);
    void on_editor_shown(wxGridEvent& event);
    void on_editor_hidden(wxGridEvent& event);
    // Makes the cell the cursor reaches the focused grid's accessible name, which the screen
    // reader reads at once and again on its own keys, and the status text.
    void speak_cell(CellPosition at);
    // The focused grid's accessible name: what the screen reader reads for the cell.
    void name_grid(const std::string& description);
    void on_describe();
    void on_actions();
    void show_context_menu();

private:
    // The working copy at the last accepted check. Highlights belong to it: the structure
    // commands move them with their rows and columns, so they are put back with the rows.
    struct SafeState {
        TableRows rows;
        std::int64_t heading_rows = 0;
        std::vector<std::int64_t> highlighted_rows;
        std::vector<std::int64_t> highlighted_columns;
        std::vector<CellPosition> highlighted_cells;
    };

    Prompter& prompter;
    PopupMenus& menus;
    // One-shot: every accepted change restarts it; stopped when the dialog ends.
    wxTimer live_preview_timer;
    SafeState safe_state;
    bool handling_overflow = false;
    bool discarding = false;
    // A cell change whose check waits: the editor closed as the focus went to Cancel.
    bool check_pending = false;
    bool ended = false;
    // Set while the cursor is moved by a rebuild that says a sentence of its own.
    bool moving_quietly = false;
    bool first_cell_spoken = false;
    // An error of a check the grid started, held until the grid has closed its editor.
    std::exception_ptr pending_error;
    // The reserved ids of the open cell-actions menu and what each runs.
    int popup_first_id = wxID_NONE;
    std::vector<std::function<void()>> popup_actions;

    void build_controls();
    void set_up_grid();
    // Each column as wide as its label and its widest cell among the first rows: the toolkit's
    // own sizing measures every cell, seconds on a table at the import's cap.
    void size_columns();
    void bind_events();

    CellPosition cursor() const;
    // The cell inside the working copy nearest to `at`.
    CellPosition clamped(CellPosition at) const;
    void commit_current_edit();
    void refresh_structure(std::int64_t row, std::int64_t col, const std::string& message);
    void finish(int return_code);
    void discard();
    void on_ok();
    void rethrow_pending_error();
    void on_popup_menu(wxCommandEvent& event);

    // Cell actions; N in their sentences is the row or column the menu was opened on.
    bool insert_or_say_why(const std::function<void()>& insert);
    void edit_cell();
    void add_row(CellPosition at);
    void delete_row(CellPosition at);
    void add_col(CellPosition at);
    void delete_col(CellPosition at);
    void highlight_cell(CellPosition at);
    void highlight_row(CellPosition at);
    void highlight_col(CellPosition at);
    void heading(CellPosition at);

    // Overflow handling and the live preview (table_grid_overflow.cpp).
    void check_overflow();
    void accept();
    std::shared_ptr<TableComponent> candidate_component() const;
    void remember_safe_state();
    void restore_safe_state(const std::string& message);
    std::string overflow_choice(const std::string& message, bool can_split);
    void schedule_live_preview();
    void on_live_preview_timer(wxTimerEvent& event);
};

}  // namespace lumora
