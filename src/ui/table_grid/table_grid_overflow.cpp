// The grid editor's overflow handling and live preview.
#include <vector>

#include "components/visit.h"
#include "services/access/announcer.h"
#include "services/layout/table_split.h"
#include "ui/prompts/prompter.h"
#include "ui/table_grid/table_grid_dialog.h"

namespace lumora {

namespace {

const std::vector<OverflowAction> TABLE_OVERFLOW_ACTIONS = {
    {"split", "Split onto next board",
     "Keep the rows that fit here and move overflowing rows to a continuation table on the next "
     "board."},
    {"stop", "Stop and keep current table",
     "Reject the edit that caused overflow and restore the last fully visible table."},
    {"properties", "Edit table properties",
     "Restore the last fully visible table, close the grid, and open the table Properties "
     "dialog."},
};

}  // namespace

void TableGridDialog::check_overflow() {
    // Every check tests the whole working copy, so it also covers a change still waiting.
    check_pending = false;
    if (!fit_checker || overflow_policy == "allow") {
        accept();
        return;
    }
    const OverflowResult result = fit_checker(*candidate_component());
    if (result.fits()) {
        accept();
        return;
    }
    if (overflow_policy == "warn") {
        announcer.announce("Warning: " + result.message());
        accept();
        return;
    }
    const std::string choice = overflow_choice(
        result.message(), result.visible_rows() &&
                              can_split_at_visible_rows(*candidate_component(), *result.visible_rows()));
    if (choice == "split") {
        // The overflowing change stays, for apply to write and the caller to split.
        split_requested = true;
        finish(wxID_OK);
    } else if (choice == "properties") {
        properties_requested = true;
        restore_safe_state("Last fitting table restored before opening Properties.");
        finish(wxID_OK);
    } else {
        restore_safe_state("Table limit reached. Last fitting table restored.");
        announcer.announce("Table limit reached. Edit stopped before pupil content became hidden.");
    }
}

void TableGridDialog::accept() {
    remember_safe_state();
    schedule_live_preview();
}

void TableGridDialog::on_cell_changed(wxGridEvent& event) {
    if (handling_overflow || discarding) {
        event.Skip();
        return;
    }
    if (wxWindow::FindFocus() == cancel_btn) {
        // A mouse press on Cancel takes the focus from the editor, which closes and saves
        // before the click arrives. The click discards it, so no choice is asked now; the
        // next check, or OK, tests it.
        check_pending = true;
        event.Skip();
        return;
    }
    handling_overflow = true;
    const int row = event.GetRow();
    const int col = event.GetCol();
    const wxString saved = model.GetValue(row, col);
    try {
        check_overflow();
        // A value the check kept is heard as saved; one it took back says so itself.
        if (!ended && model.GetValue(row, col) == saved) {
            const std::string description = model.cell_description(row, col);
            name_grid(description);
            announcer.announce("Cell saved. " + description);
        }
    } catch (...) {
        // The grid is inside its own save here; the error goes on once the grid is out of it,
        // from the commit that closed the editor or, when the grid closed it, at idle time.
        handling_overflow = false;
        pending_error = std::current_exception();
        CallAfter(&TableGridDialog::rethrow_pending_error);
        return;
    }
    handling_overflow = false;
    event.Skip();
}

std::shared_ptr<TableComponent> TableGridDialog::candidate_component() const {
    // A copy of every field, the id included, so the preview finds the component's place.
    auto candidate = as_kind<TableComponent>(component.clone());
    candidate->rows = model.rows;
    candidate->heading_rows = model.heading_rows;
    candidate->highlighted_rows = model.highlighted_rows;
    candidate->highlighted_columns = model.highlighted_columns;
    candidate->highlighted_cells = model.highlighted_cells;
    candidate->font_size = font_size->GetValue();
    candidate->normalise();
    return candidate;
}

void TableGridDialog::remember_safe_state() {
    safe_state = {model.rows, model.heading_rows, model.highlighted_rows,
                  model.highlighted_columns, model.highlighted_cells};
}

void TableGridDialog::restore_safe_state(const std::string& message) {
    model.rows = safe_state.rows;
    model.heading_rows = safe_state.heading_rows;
    model.highlighted_rows = safe_state.highlighted_rows;
    model.highlighted_columns = safe_state.highlighted_columns;
    model.highlighted_cells = safe_state.highlighted_cells;
    const CellPosition at = cursor();
    refresh_structure(at.row, at.column, message);
}

std::string TableGridDialog::overflow_choice(const std::string& message, bool can_split) {
    // Split is offered only where it would move rows and keep one under the headings.
    std::vector<OverflowAction> actions = TABLE_OVERFLOW_ACTIONS;
    if (!can_split) {
        actions.erase(actions.begin());
    }
    return prompter.overflow_choice(this, "Table is about to overflow", message, actions, "stop");
}

void TableGridDialog::schedule_live_preview() {
    if (live_preview_callback) {
        live_preview_timer.StartOnce(300);
    }
}

void TableGridDialog::on_live_preview_timer(wxTimerEvent&) {
    if (live_preview_callback && !ended) {
        live_preview_callback(candidate_component());
    }
}

}  // namespace lumora
