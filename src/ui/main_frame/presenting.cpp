// Presenting from the main window: the one pupil window, made on first need, shown in one of
// three sizings on the pupil display, hidden, and the pupil window's keys moving through the
// lesson. The teacher stays in the main window throughout.
#include "ui/main_frame/main_frame.h"

#include <string>
#include <utility>

#include <wx/listbox.h>

#include "ui/presentation/board_canvas.h"
#include "ui/presentation/presentation_frame.h"
#include "ui/presentation/presenter_console.h"

namespace lumora {

namespace {

std::string showing_board(const Lesson& lesson) {
    return "Showing board " + std::to_string(lesson.current_index + 1) + " of " +
           std::to_string(lesson.boards.size()) + ": " +
           lesson.current_board().name + ".";
}

}  // namespace

PresentationFrame* MainFrame::ensure_presentation() {
    if (!presentation) {
        PresentationOptions options;
        options.next_callback = [this] { present_next(); };
        options.previous_callback = [this] { present_previous(); };
        options.first_callback = [this] { present_first(); };
        options.last_callback = [this] { present_last(); };
        options.describe_callback = [this] { present_describe(); };
        options.teacher_summary_callback = [this] { present_teacher_summary(); };
        options.adapt_to_display = settings->adapt_board_to_display;
        options.displays = seams_.displays;
        // No parent: the pupil window is a frame of its own, never kept above the teacher's.
        presentation = new PresentationFrame(nullptr, board, std::move(options));
    }
    presentation->canvas->set_board(board);
    return presentation.get();
}

void MainFrame::update_pupil_views() {
    if (presentation) {
        presentation->canvas->set_board(board);
    }
    if (PresenterConsole* console = live_console(presenter_console)) {
        console->update_lesson(*lesson);
    }
}

void MainFrame::return_to_teacher() {
    Raise();
    if (component_list) {
        component_list->SetFocus();
    }
}

void MainFrame::on_present(wxCommandEvent&) { on_present(); }

void MainFrame::on_present() {
    PresentationFrame* pupil = ensure_presentation();
    const int index = presentation_display_index();
    const bool several = seams_.displays->count() > 1;
    pupil->show_on_display(index, several, !several);
    return_to_teacher();
    const std::string mode =
        several ? "Pupil board is live fullscreen on display " + std::to_string(index + 1) + ". "
                // The teacher's controls keep the focus; Alt+Tab would take it to the pupils'.
                : "Pupil board is live maximised on the only display. The focus stays in the "
                  "teacher's component list. ";
    const std::string sizing = settings->adapt_board_to_display
                                   ? "Adaptive display sizing is on. "
                                   : "The pupil board preserves a 16 by 9 canvas. ";
    announce("Live presentation opened on board " + std::to_string(lesson->current_index + 1) + " of " +
             std::to_string(lesson->boards.size()) + ". " + mode + sizing +
             "F5 brings the pupil view forward. Shift F5 hides it.");
}

void MainFrame::on_window_presentation() {
    ensure_presentation()->show_on_display(presentation_display_index(), false, false);
    return_to_teacher();
    announce("Pupil view changed to a resizable window. Teacher editor remains live.");
}

void MainFrame::on_maximize_presentation() {
    ensure_presentation()->show_on_display(presentation_display_index(), false, true);
    return_to_teacher();
    // As for F5: the focus is already on the teacher's list, and Alt+Tab would leave it.
    announce("Pupil view maximised. The focus stays in the teacher's component list.");
}

void MainFrame::on_hide_presentation() {
    if (!presentation || !presentation->IsShown()) {
        announce("Pupil view is not currently shown.");
        return;
    }
    if (presentation->IsFullScreen()) {
        presentation->ShowFullScreen(false);
    }
    presentation->Hide();
    return_to_teacher();
    announce("Pupil view hidden. Teacher editor remains open.");
}

void MainFrame::present_next() {
    const std::int64_t before = lesson->current_index;
    switch_board(before + 1, false);
    announce(lesson->current_index == before ? "Last board." : showing_board(*lesson));
}

void MainFrame::present_previous() {
    const std::int64_t before = lesson->current_index;
    switch_board(before - 1, false);
    announce(lesson->current_index == before ? "First board." : showing_board(*lesson));
}

void MainFrame::present_first() {
    switch_board(0, false);
    announce("Showing first board: " + board->name + ".");
}

void MainFrame::present_last() {
    switch_board(static_cast<std::int64_t>(lesson->boards.size()) - 1, false);
    announce("Showing last board: " + board->name + ".");
}

// The focus stays in the pupil window; the teacher hears the summary.
void MainFrame::present_describe() { on_describe(); }

void MainFrame::present_teacher_summary() { on_teacher_summary(); }

}  // namespace lumora
