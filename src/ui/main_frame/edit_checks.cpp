// What the text and grid editors are handed: the overflow policy (set from the menu), a fit
// checker measuring on the surface pupils see, and a live preview that shows a candidate on the
// boards without touching the lesson.
#include "ui/main_frame/main_frame.h"

#include <memory>
#include <string>

#include "services/layout/overflow_guard.h"
#include "ui/presentation/board_canvas.h"
#include "ui/presentation/presentation_frame.h"

namespace lumora {
namespace {

std::string policy_label(const std::string& policy) {
    for (std::size_t i = 0; i < POLICIES.size(); ++i) {
        if (policy == POLICIES[i]) {
            return std::string(POLICY_LABELS[i]);
        }
    }
    return policy;
}

// A copy of the board and of each of its components, with the candidate object itself in the
// place of the first component that has its id. The copy is never put into the lesson, so
// Cancel in an editor has nothing to take back.
BoardPtr preview_board(const Board& board, const ComponentPtr& candidate) {
    auto copy = std::make_shared<Board>();
    copy->name = board.name;
    copy->teacher_notes = board.teacher_notes;
    copy->components.reserve(board.components.size());
    bool replaced = false;
    for (const ComponentPtr& component : board.components) {
        if (!replaced && component->id == candidate->id) {
            copy->components.push_back(candidate);
            replaced = true;
        } else {
            copy->components.push_back(component->clone());
        }
    }
    return copy;
}

}  // namespace

void MainFrame::on_set_overflow_policy(const std::string& policy) {
    const bool flushed = settings->set_overflow_policy(policy);
    announce("Editing overflow policy: " + policy_label(settings->overflow_policy) + ".");
    report_settings_flush(flushed);
}

OverflowResult MainFrame::check_text_candidate(const TextComponent& candidate) {
    AnalysisSurface surface = analysis_surface();
    return text_overflow(surface.measurer, candidate, surface.size);
}

OverflowResult MainFrame::check_table_candidate(const TableComponent& candidate) {
    AnalysisSurface surface = analysis_surface();
    return table_overflow(surface.measurer, candidate, surface.size);
}

void MainFrame::preview_text_edit_live(const std::shared_ptr<TextComponent>& candidate) {
    show_preview_board(candidate);
}

void MainFrame::preview_table_edit_live(const std::shared_ptr<TableComponent>& candidate) {
    show_preview_board(candidate);
}

void MainFrame::show_preview_board(const ComponentPtr& candidate) {
    const BoardPtr shown = preview_board(*board, candidate);
    preview->set_board(shown);
    // A hidden pupil window gets it too, so it shows the edit the moment it is shown again.
    if (presentation) {
        presentation->canvas->set_board(shown);
    }
}

void MainFrame::show_real_board() {
    preview->set_board(board);
    if (presentation) {
        presentation->canvas->set_board(board);
    }
}

}  // namespace lumora
