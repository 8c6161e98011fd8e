#pragma once
// The legacy table editor: one table edited a cell at a time with two spin controls that choose
// the row and the column, a text box for the cell and rows of buttons. It works on a copy; the
// component changes only in `apply`, which the caller runs after OK.
#include <cstdint>
#include <string_view>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "components/models_table.h"
#include "ui/dialogs/clipboard_text.h"
#include "ui/dialogs/table_working_copy.h"

namespace lumora {

class Announcer;

class TableEditDialog : public wxDialog {
public:
    // The clipboard is the system's unless a test gives another.
    TableEditDialog(wxWindow* parent, TableComponent& component, Announcer& announcer,
                    ClipboardText& clipboard = system_clipboard());

    TableComponent& component;
    Announcer& announcer;
    TableWorkingCopy working;

    wxSpinCtrl* row_spin = nullptr;
    wxSpinCtrl* column_spin = nullptr;
    wxStaticText* position_text = nullptr;
    wxTextCtrl* cell_text = nullptr;
    wxButton* previous_btn = nullptr;
    wxButton* next_btn = nullptr;
    wxButton* describe_btn = nullptr;
    wxButton* add_row_btn = nullptr;
    wxButton* remove_row_btn = nullptr;
    wxButton* add_column_btn = nullptr;
    wxButton* remove_column_btn = nullptr;
    wxButton* paste_table_btn = nullptr;
    wxButton* highlight_cell_btn = nullptr;
    wxButton* highlight_row_btn = nullptr;
    wxButton* highlight_column_btn = nullptr;
    wxButton* heading_btn = nullptr;
    wxSpinCtrl* font_size = nullptr;

    // Renormalises, clamps the position, brings the spin controls, the text box and the
    // position line up to date and, when asked, speaks the cell's description.
    void load_cell(bool announce = true);
    // Ranges and values of both spin controls from the working copy; raises no spin event.
    void sync_ranges();

    void on_cell_text_changed();
    void on_position_changed();
    void move_cell(std::int64_t delta);
    void on_describe_cell();

    void on_add_row();
    void on_remove_row();
    void on_add_column();
    void on_remove_column();
    void on_paste_tabular();
    void on_toggle_highlight(std::string_view kind);
    void on_toggle_heading_row();
    void on_key(wxKeyEvent& event);

    // Writes the working copy and the font size into the component; after OK only.
    void apply();

private:
    ClipboardText& clipboard_;
    bool loading_cell_ = false;

    void build_controls();
    void bind_events();
    // After a step on the working copy: the cell shown again, the sentence, the focus.
    void finish_step(const TableWorkingCopy::Outcome& outcome);
};

}  // namespace lumora
