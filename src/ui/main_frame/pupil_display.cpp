// Which display the pupil window uses, and whether the pupil board keeps its 16:9 shape. The
// displays are read afresh by every command: a projector plugged in mid-lesson is found at once.
#include "ui/main_frame/main_frame.h"

#include <algorithm>
#include <string>

#include <wx/menu.h>

#include "ui/presentation/presentation_frame.h"

namespace lumora {

namespace {

// The stored choice while it names an attached display.
std::optional<int> stored_display(const Settings& settings, int count) {
    const std::int64_t stored = settings.presentation_display_index;
    // A stored 1 with two displays attached gives 1; with one display it gives nothing, and so
    // does a negative value. The setting itself is left alone, so the choice counts again once
    // that display is back.
    if (stored >= 0 && stored < count) {
        return static_cast<int>(stored);
    }
    return std::nullopt;
}

wxArrayString display_rows(const Displays& displays, int teacher) {
    wxArrayString rows;
    // Row 0 is the automatic choice, so display i sits in row i + 1.
    rows.Add("Automatic (prefer a display other than the teacher window)");
    for (int i = 0; i < displays.count(); ++i) {
        const wxSize pixels = displays.pixels(i);
        rows.Add(wxString::FromUTF8("Display " + std::to_string(i + 1) + ": " +
                                    std::to_string(pixels.x) + " by " +
                                    std::to_string(pixels.y) +
                                    (i == teacher ? " - teacher display" : "")));
    }
    return rows;
}

}  // namespace

int MainFrame::current_display_index() {
    // A negative index, when no display is found for this window, becomes the first display.
    return std::max(0, seams_.displays->index_of(this));
}

int MainFrame::presentation_display_index() {
    const int count = std::max(1, seams_.displays->count());
    if (const auto stored = stored_display(*settings, count)) {
        return *stored;
    }
    if (count == 1) {
        return 0;
    }
    // Automatic choice: the lowest index that is not the teacher's. With the teacher on 0 this
    // gives 1; with the teacher on 1 it gives 0.
    const int teacher = current_display_index();
    for (int i = 0; i < count; ++i) {
        if (i != teacher) {
            return i;
        }
    }
    return 0;
}

void MainFrame::on_choose_presentation_display() {
    const int count = std::max(1, seams_.displays->count());
    const wxArrayString rows = display_rows(*seams_.displays, current_display_index());
    const auto stored = stored_display(*settings, count);
    // A stored choice whose display is gone preselects the automatic row.
    const auto row = prompter().single_choice(this, "Choose where the pupil board should appear",
                                              "Pupil display", rows, stored ? *stored + 1 : 0);
    if (!row || *row < 0 || *row >= static_cast<int>(rows.size())) {
        return;
    }
    // Undoes the row offset: row 2 stores display 1, and row 0 stores -1, which stored_display
    // turns down, so the automatic choice applies.
    const bool flushed = settings->set_presentation_display_index(*row == 0 ? -1 : *row - 1);
    // Read after the setting is changed, so it follows the new choice.
    const int index = presentation_display_index();
    announce("Pupil display set to " +
             (*row == 0 ? std::string("automatic") : "display " + std::to_string(index + 1)) +
             ".");
    report_settings_flush(flushed);
    // A hidden pupil window is not brought up here; on_present asks for the display again when it
    // shows it.
    if (presentation && presentation->IsShown()) {
        presentation->show_on_display(index, count > 1, count == 1);
        return_to_teacher();
    }
}

void MainFrame::on_toggle_adapt_display() {
    // The toolkit has already flipped the check item when its event arrives, so this is the new
    // state.
    const bool enabled = GetMenuBar()->IsChecked(id_adapt_display);
    const bool flushed = settings->set_adapt_board_to_display(enabled);
    // With no pupil window yet, ensure_presentation passes the setting on when it makes one.
    if (presentation) {
        presentation->set_adapt_to_display(enabled);
    }
    announce(enabled ? "Adaptive presentation on. The board will reflow to the display shape; "
                       "visibility will be checked against that display."
                     : "Adaptive presentation off. The pupil board preserves a 16 by 9 canvas "
                       "and letterboxes when necessary.");
    report_settings_flush(flushed);
}

}  // namespace lumora
