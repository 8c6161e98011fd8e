#include "ui/table_grid/table_grid_dialog.h"

#include <algorithm>

#include <wx/dcclient.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/settings.h>

#include "core/pymath.h"
#include "services/access/announcer.h"
#include "ui/access/accessibility_helpers.h"
#include "ui/dialogs/dialog_rows.h"
#include "ui/dialogs/font_size_control.h"
#include "ui/prompts/end_dialog.h"

namespace lumora {

namespace {

constexpr const char* INSTRUCTIONS =
    "Table grid. Arrow keys move between cells; Enter or F2 edits. Shift+F10 opens actions. F9 "
    "describes the current cell. Escape saves changes and closes the grid. Use Cancel only to "
    "deliberately discard changes.";

// The rows the grid keeps in view however small the dialog, and the width it asks for at most
// (the dialog's own width less its borders).
constexpr int ROWS_ALWAYS_SHOWN = 5;
constexpr int GRID_WIDEST = 810;

bool is_plain_enter(const wxKeyEvent& event) {
    const int code = event.GetKeyCode();
    return (code == WXK_RETURN || code == WXK_NUMPAD_ENTER) && event.GetModifiers() == wxMOD_NONE;
}

}  // namespace

TableGridDialog::TableGridDialog(wxWindow* parent, TableComponent& component_,
                                 Announcer& announcer_, std::string overflow_policy_,
                                 TableFitChecker fit_checker_,
                                 TablePreviewCallback live_preview_callback_, Prompter& prompter_,
                                 PopupMenus& menus_)
    : wxDialog(parent, wxID_ANY, "Edit table", wxDefaultPosition, wxSize(850, 580)),
      component(component_),
      announcer(announcer_),
      overflow_policy(std::move(overflow_policy_)),
      fit_checker(std::move(fit_checker_)),
      live_preview_callback(std::move(live_preview_callback_)),
      model(component_),
      prompter(prompter_),
      menus(menus_),
      live_preview_timer(this) {
    Bind(wxEVT_TIMER, &TableGridDialog::on_live_preview_timer, this, live_preview_timer.GetId());
    remember_safe_state();
    build_controls();
    set_up_grid();
    // Sized once the grid holds its table: an empty grid asks for its headings' height only.
    fit_to_rows(*this, *grid->GetParent());
    bind_events();
    CallAfter(&TableGridDialog::initial_focus);
}

TableGridDialog::~TableGridDialog() {
    live_preview_timer.Stop();
    // The grid reaches its table while it is destroyed, so it goes before the model does;
    // an editor it closes on the way out is a discarded edit.
    discarding = true;
    delete grid;
}

void TableGridDialog::build_controls() {
    auto* panel = new wxPanel(this);
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* instructions = new wxStaticText(panel, wxID_ANY, INSTRUCTIONS);
    // Within the dialog's own width, less the borders.
    instructions->Wrap(810);
    column->Add(instructions, 0, wxEXPAND | wxALL, 8);

    grid = name_control(new wxGrid(panel, wxID_ANY), "Table grid",
                        "Arrow through cells. Enter or F2 edits. F9 describes the current cell.");
    column->Add(grid, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(panel, wxID_ANY, "Table font size"), 0,
             wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    font_size = name_control(make_font_size_control(panel, component.font_size),
                             "Table font size in points");
    row->Add(font_size, 0, wxRIGHT, 12);
    describe_btn = name_control(new wxButton(panel, wxID_ANY, "Describe cell (F9)"),
                                "Describe current table cell");
    row->Add(describe_btn, 0, wxRIGHT, 6);
    actions_btn = name_control(new wxButton(panel, wxID_ANY, "Cell actions"),
                               "Current table cell actions");
    row->Add(actions_btn, 0);
    column->Add(row, 0, wxLEFT | wxRIGHT | wxBOTTOM, 8);

    auto* buttons = new wxStdDialogButtonSizer();
    auto* ok = name_control(new wxButton(panel, wxID_OK), "Save table changes");
    cancel_btn = name_control(new wxButton(panel, wxID_CANCEL), "Discard table changes");
    ok->SetDefault();
    buttons->AddButton(ok);
    buttons->AddButton(cancel_btn);
    buttons->Realize();
    column->Add(buttons, 0, wxEXPAND | wxALL, 8);
    panel->SetSizer(column);
}

void TableGridDialog::size_columns() {
    constexpr int MEASURED_ROWS = 200;
    const int rows = grid->GetNumberRows();
    if (rows <= MEASURED_ROWS) {
        grid->AutoSizeColumns(false);
        return;
    }
    wxClientDC dc(grid->GetGridWindow());
    grid->BeginBatch();
    for (int col = 0; col < grid->GetNumberCols(); ++col) {
        dc.SetFont(grid->GetLabelFont());
        int width = dc.GetTextExtent(grid->GetColLabelValue(col)).GetWidth() + 8;
        for (int row = 0; row < MEASURED_ROWS; ++row) {
            const wxGridCellAttrPtr attr = grid->GetOrCreateCellAttrPtr(row, col);
            width = std::max(width, attr->GetRendererPtr(grid, row, col)
                                        ->GetBestSize(*grid, *attr, dc, row, col)
                                        .GetWidth());
        }
        grid->SetColSize(col, std::max(width, grid->GetColMinimalAcceptableWidth()));
    }
    grid->EndBatch();
}

void TableGridDialog::set_up_grid() {
    grid->SetTable(&model, false);
    grid->EnableEditing(true);
    grid->SetRowLabelSize(75);
    grid->SetColLabelSize(32);
    grid->SetDefaultCellOverflow(false);
    size_columns();
    // Past a few rows the grid scrolls rather than growing the dialog beyond the screen.
    int rows_height = grid->GetColLabelSize() + wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, grid);
    for (int row = 0; row < std::min(grid->GetNumberRows(), ROWS_ALWAYS_SHOWN); ++row) {
        rows_height += grid->GetRowSize(row);
    }
    const wxSize best = grid->GetBestSize();
    grid->SetMinSize(wxSize(std::min(best.x, GRID_WIDEST), std::min(best.y, rows_height)));
    // The toolkit can focus the label windows too; none may reach the screen reader unnamed.
    name_control(grid->GetGridRowLabelWindow(), "Row labels");
    name_control(grid->GetGridColLabelWindow(), "Column labels");
    name_control(grid->GetGridCornerLabelWindow(), "Table grid corner");
    // Named before the dialog shows: a screen reader can read the window before the grid takes
    // the focus on the first idle, and the first focus then finds the name it speaks.
    name_grid(model.cell_description(0, 0));
}

void TableGridDialog::bind_events() {
    grid->Bind(wxEVT_GRID_SELECT_CELL, &TableGridDialog::on_select_cell, this);
    grid->Bind(wxEVT_GRID_CELL_RIGHT_CLICK, &TableGridDialog::on_right_click, this);
    grid->Bind(wxEVT_GRID_CELL_CHANGED, &TableGridDialog::on_cell_changed, this);
    grid->Bind(wxEVT_GRID_EDITOR_SHOWN, &TableGridDialog::on_editor_shown, this);
    grid->Bind(wxEVT_GRID_EDITOR_HIDDEN, &TableGridDialog::on_editor_hidden, this);
    Bind(wxEVT_CHAR_HOOK, &TableGridDialog::on_key, this);
    describe_btn->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { on_describe(); });
    actions_btn->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { on_actions(); });
    font_size->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent&) { check_overflow(); });
    // OK commits an open editor while the dialog is still open, so its check can still ask.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { on_ok(); }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { discard(); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { discard(); });
}

void TableGridDialog::apply() {
    commit_current_edit();
    component.rows = model.rows;
    component.heading_rows = model.heading_rows;
    component.highlighted_rows = model.highlighted_rows;
    component.highlighted_columns = model.highlighted_columns;
    component.highlighted_cells = model.highlighted_cells;
    component.font_size = font_size->GetValue();
    component.normalise();
}

void TableGridDialog::initial_focus() {
    moving_quietly = true;
    grid->SetGridCursor(0, 0);
    moving_quietly = false;
    grid->SetFocus();
    // The first cell is heard once, as the grid first takes the focus.
    if (!first_cell_spoken) {
        first_cell_spoken = true;
        speak_cell({0, 0});
    }
}

CellPosition TableGridDialog::cursor() const {
    return {grid->GetGridCursorRow(), grid->GetGridCursorCol()};
}

CellPosition TableGridDialog::clamped(CellPosition at) const {
    return {clamp_value<std::int64_t>(at.row, 0, model.row_count() - 1),
            clamp_value<std::int64_t>(at.column, 0, model.column_count() - 1)};
}

void TableGridDialog::on_key(wxKeyEvent& event) {
    struct KeyRow {
        int code;
        bool needs_shift;
        void (TableGridDialog::*action)();
    };
    // The Menu key reaches the hook as WXK_MENU on GTK and as WXK_WINDOWS_MENU elsewhere.
    // Passed on, it would also raise a context menu event on the grid.
    static const KeyRow KEYS[] = {
        {WXK_ESCAPE, false, &TableGridDialog::on_ok},
        {WXK_F9, false, &TableGridDialog::on_describe},
        {WXK_F10, true, &TableGridDialog::on_actions},
        {WXK_MENU, false, &TableGridDialog::on_actions},
        {WXK_WINDOWS_MENU, false, &TableGridDialog::on_actions},
    };
    for (const KeyRow& key : KEYS) {
        if (event.GetKeyCode() == key.code && (!key.needs_shift || event.ShiftDown())) {
            (this->*key.action)();
            return;
        }
    }
    auto* target = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (is_plain_enter(event) && target && grid->IsDescendant(target)) {
        on_enter();
        return;
    }
    event.Skip();
}

// The toolkit's Enter moves the cursor down, editing or not, so the text typed next would land
// a row below the cell the teacher was told about: Enter edits the cell it is on, and saves it.
void TableGridDialog::on_enter() {
    if (grid->IsCellEditControlEnabled()) {
        commit_current_edit();
    } else {
        edit_cell();
    }
}

void TableGridDialog::on_select_cell(wxGridEvent& event) {
    context_cell = {event.GetRow(), event.GetCol()};
    // Setting the cursor where it already is moves nothing and says nothing.
    if (!moving_quietly && !discarding && !ended && context_cell != cursor()) {
        speak_cell(context_cell);
    }
    event.Skip();
}

void TableGridDialog::speak_cell(CellPosition at) {
    // The screen reader reads the focused grid's new name by itself; the status text shows it.
    const std::string description = model.cell_description(at.row, at.column);
    name_grid(description);
    announcer.show(description);
}

void TableGridDialog::name_grid(const std::string& description) {
    // Named again with the same text, the screen reader would read the cell a second time.
    const wxString name = wxString::FromUTF8(description);
    if (grid->GetGridWindow()->GetName() != name) {
        name_control(grid->GetGridWindow(), name);
    }
}

void TableGridDialog::on_editor_shown(wxGridEvent& event) {
    announcer.announce("Editing cell.");
    event.Skip();
}

void TableGridDialog::on_editor_hidden(wxGridEvent& event) {
    // The grid saves after it hides the editor; a changed value is heard when it is saved.
    wxGridCellEditor* editor = grid->GetCellEditor(event.GetRow(), event.GetCol());
    const wxString value = editor ? editor->GetValue() : wxString();
    if (editor) {
        editor->DecRef();
    }
    const CellPosition at{event.GetRow(), event.GetCol()};
    if (!editor || discarding || ended || clamped(at) != at) {
        event.Skip();
        return;
    }
    if (value == model.GetValue(event.GetRow(), event.GetCol())) {
        announcer.announce("Cell unchanged.");
    } else {
        // The focus comes back to the grid before the value is saved, and the screen reader
        // reads the grid's name as it does: that name is already the cell's new value. A value
        // the check then takes back renames the cell again.
        name_grid(model.cell_description(at.row, at.column, value.utf8_string()));
    }
    event.Skip();
}

void TableGridDialog::on_right_click(wxGridEvent& event) {
    context_cell = {event.GetRow(), event.GetCol()};
    grid->SetGridCursor(event.GetRow(), event.GetCol());
    show_context_menu();
}

void TableGridDialog::on_actions() {
    context_cell = cursor();
    show_context_menu();
}

void TableGridDialog::on_describe() {
    const CellPosition at = cursor();
    announcer.announce(model.cell_description(at.row, at.column));
}

void TableGridDialog::commit_current_edit() {
    if (!grid->IsCellEditControlEnabled()) {
        return;
    }
    // Closing the editor saves its text first; the grid reports that as a cell change, so the
    // overflow check runs on it.
    try {
        grid->DisableCellEditControl();
    } catch (...) {
        try {
            grid->DisableCellEditControl();
        } catch (...) {
        }
    }
    rethrow_pending_error();
}

void TableGridDialog::rethrow_pending_error() {
    if (pending_error) {
        std::rethrow_exception(std::exchange(pending_error, nullptr));
    }
}

void TableGridDialog::refresh_structure(std::int64_t row, std::int64_t col,
                                        const std::string& message) {
    // The grid must not be given its table again under an open editor, nor with its cursor
    // outside the table it is given: it would draw the old cursor cell at an invalid row.
    commit_current_edit();
    const CellPosition now = cursor();
    const CellPosition inside = clamped(now);
    moving_quietly = true;
    if (inside != now) {
        grid->SetGridCursor(static_cast<int>(inside.row), static_cast<int>(inside.column));
    }
    grid->SetTable(&model, false);
    grid->SetRowLabelSize(75);
    grid->SetColLabelSize(32);
    const CellPosition target = clamped({row, col});
    grid->SetGridCursor(static_cast<int>(target.row), static_cast<int>(target.column));
    moving_quietly = false;
    name_grid(model.cell_description(target.row, target.column));
    size_columns();
    grid->ForceRefresh();
    grid->SetFocus();
    announcer.announce(message);
}

void TableGridDialog::on_ok() {
    commit_current_edit();
    if (check_pending) {
        check_overflow();
    }
    finish(wxID_OK);
}

void TableGridDialog::discard() {
    // An open editor is closed without a check: nothing of it is kept.
    discarding = true;
    live_preview_timer.Stop();
    if (grid->IsCellEditControlEnabled()) {
        grid->DisableCellEditControl();
    }
    finish(wxID_CANCEL);
}

void TableGridDialog::finish(int return_code) {
    if (ended) {
        return;
    }
    ended = true;
    live_preview_timer.Stop();
    end_dialog(*this, return_code);
}

}  // namespace lumora
