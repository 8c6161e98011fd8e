// Tables: the grid editor (with its split and properties follow-ups), the legacy editor, and
// the split of the rows pupils cannot see onto a new board after the current one.
#include "ui/main_frame/main_frame.h"

#include <string>

#include "core/errors.h"
#include "services/layout/layout.h"
#include "services/layout/table_split.h"
#include "ui/dialogs/table_edit_dialog.h"
#include "ui/main_frame/editor_end.h"
#include "ui/table_grid/table_grid_dialog.h"

namespace lumora {
namespace {

std::string size_words(const TableComponent& table) {
    return std::to_string(table.row_count()) + " rows by " + std::to_string(table.column_count()) +
           " columns.";
}

}  // namespace

void MainFrame::on_edit_table_grid(const std::shared_ptr<TableComponent>& table) {
    auto* editor = new TableGridDialog(
        this, *table, *announcer, settings->overflow_policy,
        [this](const TableComponent& candidate) { return check_table_candidate(candidate); },
        [this](std::shared_ptr<TableComponent> candidate) { preview_table_edit_live(candidate); },
        prompter(), popup_menus());
    bool split_requested = false;
    bool properties_requested = false;
    {
        // Cancel too puts the real board back at once: the last preview held the candidate
        // the teacher discarded.
        EditorEnd end(*editor, [this] { show_real_board(); });
        if (prompter().show_modal(*editor) != wxID_OK) {
            return;
        }
        split_requested = editor->split_requested;
        properties_requested = editor->properties_requested;
        editor->apply();
    }
    // A split that splits nothing has said why; the edit itself is then recorded below.
    if (split_requested && split_table(table)) {
        list_typing_guard_.arm();
        return;
    }
    finish_command(board_change().select({table->id}).focus_list());
    if (properties_requested) {
        on_component_properties(table);
        if (!check_table_candidate(*table).fits() && settings->overflow_policy == "prevent") {
            announce("Table still does not fit after editing properties. Use Split overflowing "
                     "rows or enlarge the table further.");
        }
    }
    finish_command(
        LessonChange::nothing().say("Table updated in grid editor. " + size_words(*table)).warn());
}

void MainFrame::on_edit_table_legacy(const std::shared_ptr<TableComponent>& table) {
    auto* editor = new TableEditDialog(this, *table, *announcer);
    {
        EditorEnd end(*editor, [] {});
        if (prompter().show_modal(*editor) != wxID_OK) {
            return;
        }
        editor->apply();
    }
    finish_command(board_change()
                       .say("Table updated in legacy editor. " + size_words(*table))
                       .select({table->id})
                       .focus_list()
                       .warn());
}

void MainFrame::on_split_table(const std::shared_ptr<TableComponent>& table) {
    split_table(table);
}

bool MainFrame::split_table(const std::shared_ptr<TableComponent>& table) {
    std::optional<SplitResult> result;
    {
        AnalysisSurface surface = analysis_surface();
        const wxRect rect = component_rect(*table, surface.size.x, surface.size.y);
        const TableLayout layout = layout_table(surface.measurer, *table, rect);
        if (layout.clipped_rows == 0 || layout.visible_row_count >= table->row_count()) {
            announce("This table already fits on the current board; there are no overflowing "
                     "rows to split.");
            return false;
        }
        try {
            result.emplace(split_table_at_visible_rows(*table, layout.visible_row_count,
                                                       board->name));
        } catch (const ValueError& error) {
            announce(error.what());
            return false;
        }
    }
    const std::int64_t insert_after = lesson->current_index;
    lesson->add_board(result->continuation(), insert_after);
    // The board with the shortened table stays current.
    lesson->current_index = insert_after;
    board = lesson->current_board_ptr();
    const std::int64_t moved = result->moved_data_rows();
    finish_command(board_list_change()
                       .say("Table split. " + std::to_string(moved) + " overflowing row" +
                            (moved == 1 ? "" : "s") + " moved to new board " +
                            std::to_string(insert_after + 2) + ", with heading rows repeated.")
                       .keep_selection()
                       .warn());
    // The rows moved there are laid out in that board's own box, which may still clip them.
    announce_visibility_if_broken(*result->continuation(),
                                  "Warning on new board " + std::to_string(insert_after + 2) + ": ");
    return true;
}

}  // namespace lumora
