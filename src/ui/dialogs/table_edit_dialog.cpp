// The dialog, its controls and bindings, loading a cell and moving between cells. The commands
// that change the table, the keys and `apply` are in table_edit_commands.cpp.
#include "ui/dialogs/table_edit_dialog.h"

#include <algorithm>
#include <limits>

#include <wx/panel.h>
#include <wx/sizer.h>

#include "core/pymath.h"
#include "services/access/announcer.h"
#include "ui/access/accessibility_helpers.h"
#include "ui/dialogs/dialog_rows.h"
#include "ui/dialogs/font_size_control.h"

namespace lumora {

namespace {

using ButtonField = wxButton* TableEditDialog::*;

// Ties a button's member to its label and action. One table serves both creation and binding, so a
// button added to a table gets its handler without further code.
struct ButtonRow {
    ButtonField field;
    const char* label;
    void (*run)(TableEditDialog&);
};

// The three rows of buttons, top to bottom, each in its tab order.
const ButtonRow NAV[] = {
    {&TableEditDialog::previous_btn, "Previous cell", [](TableEditDialog& d) { d.move_cell(-1); }},
    {&TableEditDialog::next_btn, "Next cell", [](TableEditDialog& d) { d.move_cell(1); }},
    {&TableEditDialog::describe_btn, "Describe cell (F9)",
     [](TableEditDialog& d) { d.on_describe_cell(); }},
};
// The actions take no arguments beyond the dialog; what they act on is the current cell of its
// working copy.
const ButtonRow STRUCTURE[] = {
    {&TableEditDialog::add_row_btn, "Add row after", [](TableEditDialog& d) { d.on_add_row(); }},
    {&TableEditDialog::remove_row_btn, "Remove row", [](TableEditDialog& d) { d.on_remove_row(); }},
    {&TableEditDialog::add_column_btn, "Add column after",
     [](TableEditDialog& d) { d.on_add_column(); }},
    {&TableEditDialog::remove_column_btn, "Remove column",
     [](TableEditDialog& d) { d.on_remove_column(); }},
    {&TableEditDialog::paste_table_btn, "Paste TSV/CSV at current cell",
     [](TableEditDialog& d) { d.on_paste_tabular(); }},
};
// The words passed here choose the branch in toggle_highlight. A misspelt "cell" or "row" would
// fall through to the column without an error.
const ButtonRow APPEARANCE[] = {
    {&TableEditDialog::highlight_cell_btn, "Toggle cell highlight",
     [](TableEditDialog& d) { d.on_toggle_highlight("cell"); }},
    {&TableEditDialog::highlight_row_btn, "Toggle row highlight",
     [](TableEditDialog& d) { d.on_toggle_highlight("row"); }},
    {&TableEditDialog::highlight_column_btn, "Toggle column highlight",
     [](TableEditDialog& d) { d.on_toggle_highlight("column"); }},
    {&TableEditDialog::heading_btn, "Toggle heading row",
     [](TableEditDialog& d) { d.on_toggle_heading_row(); }},
};

// Creates the buttons of one table and stores each in the dialog member its row names. N is
// deduced from the array, so the loop covers the whole table whatever its length.
template <std::size_t N>
wxBoxSizer* button_row(TableEditDialog& dialog, wxWindow* panel, const ButtonRow (&rows)[N]) {
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    for (const ButtonRow& row : rows) {
        // Member access binds tighter than the pointer-to-member operator, so this reads as
        // dialog.*(row.field).
        dialog.*row.field = new wxButton(panel, wxID_ANY, row.label);
        sizer->Add(dialog.*row.field, 0, wxRIGHT, 6);
    }
    return sizer;
}

// Needs button_row to have run on the same table first, because it calls Bind through the stored
// pointers. The action is copied into the handler, while the dialog is held by reference, which
// holds since the buttons are its descendants.
template <std::size_t N>
void bind_buttons(TableEditDialog& dialog, const ButtonRow (&rows)[N]) {
    for (const ButtonRow& row : rows) {
        (dialog.*row.field)->Bind(wxEVT_BUTTON, [&dialog, run = row.run](wxCommandEvent&) { run(dialog); });
    }
}

// Narrows a 64-bit count or position to what a spin control takes. Values below 1 become 1 and
// values above the largest int become that int, so the cast cannot overflow.
int spin_int(std::int64_t v) {
    return static_cast<int>(clamp_value<std::int64_t>(v, 1, std::numeric_limits<int>::max()));
}

// The range starts at 1 because the controls show one-based numbers, while the working copy counts
// from 0.
wxSpinCtrl* position_spin(wxWindow* panel, std::int64_t maximum) {
    return new wxSpinCtrl(panel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                          wxSP_ARROW_KEYS, 1, spin_int(maximum), 1);
}

}  // namespace

// The working copy is filled in the initialiser list, before build_controls asks it for the counts
// and the first cell's text. Handlers are bound only once the controls exist. The first load is
// silent, so opening the dialog speaks no cell description of its own. The component is held by
// reference and must outlive the dialog.
TableEditDialog::TableEditDialog(wxWindow* parent, TableComponent& component_,
                                 Announcer& announcer_, ClipboardText& clipboard)
    : wxDialog(parent, wxID_ANY, "Edit table", wxDefaultPosition, wxSize(720, 500)),
      component(component_),
      announcer(announcer_),
      working(component_),
      clipboard_(clipboard) {
    build_controls();
    bind_events();
    load_cell(false);
    cell_text->SetFocus();
}

void TableEditDialog::build_controls() {
    auto* panel = new wxPanel(this);
    auto* root = new wxBoxSizer(wxVERTICAL);
    const wxString explanation =
        "Edit one table cell at a time. Row 1 is normally the heading row. "
        "Use Previous/Next cell or Alt+Left/Alt+Right to move.";
    root->Add(new wxStaticText(panel, wxID_ANY, explanation), 0, wxBOTTOM, 8);

    auto* position = new wxBoxSizer(wxHORIZONTAL);
    position->Add(new wxStaticText(panel, wxID_ANY, "Row"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    // The maximum is only the count at opening; sync_ranges resets it on each load.
    row_spin = name_control(position_spin(panel, working.row_count()), "Table row number",
                            "Choose the table row to edit.");
    position->Add(row_spin, 0, wxRIGHT, 12);
    position->Add(new wxStaticText(panel, wxID_ANY, "Column"), 0,
                  wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    column_spin = name_control(position_spin(panel, working.column_count()), "Table column number",
                               "Choose the table column to edit.");
    position->Add(column_spin, 0, wxRIGHT, 12);
    // Left empty here; the first load_cell writes the position line.
    position_text = new wxStaticText(panel, wxID_ANY, wxEmptyString);
    position->Add(position_text, 1, wxALIGN_CENTER_VERTICAL, 0);
    root->Add(position, 0, wxEXPAND | wxBOTTOM, 8);

    root->Add(new wxStaticText(panel, wxID_ANY, "Cell contents"), 0, wxBOTTOM, 4);
    cell_text = new wxTextCtrl(panel, wxID_ANY, wxString::FromUTF8(working.current_text()),
                               wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE,
                               wxDefaultValidator, "Table cell contents");
    // The same name for the accessibility tree, which the toolkit does not pass it to; no help
    // text and no tooltip.
    name_control(cell_text, "Table cell contents");
    // A width of -1 leaves the width to the toolkit; only the height has a floor of 120.
    cell_text->SetMinSize(wxSize(-1, 120));
    // Proportion 1 gives the text box the spare height, while the rows around it keep theirs.
    root->Add(cell_text, 1, wxEXPAND | wxBOTTOM, 8);

    root->Add(button_row(*this, panel, NAV), 0, wxBOTTOM, 10);
    root->Add(button_row(*this, panel, STRUCTURE), 0, wxBOTTOM, 10);
    root->Add(button_row(*this, panel, APPEARANCE), 0, wxBOTTOM, 10);

    auto* font_row = new wxBoxSizer(wxHORIZONTAL);
    font_row->Add(new wxStaticText(panel, wxID_ANY, "Table font size"), 0,
                  wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    // Starts from the component's own size, since the working copy does not hold one; apply reads
    // the control directly.
    font_size = name_control(make_font_size_control(panel, component.font_size),
                             "Legacy table font size in points", "Set the table font size in points.");
    font_row->Add(font_size);
    root->Add(font_row, 0, wxBOTTOM, 10);

    add_ok_cancel(panel, root);
    set_rows(panel, root);
    fit_to_rows(*this, *panel);
}

// Must follow build_controls, as it binds through the control pointers.
void TableEditDialog::bind_events() {
    // Both spin controls share one handler, which reads the two values together.
    row_spin->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent&) { on_position_changed(); });
    column_spin->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent&) { on_position_changed(); });
    bind_buttons(*this, NAV);
    bind_buttons(*this, STRUCTURE);
    bind_buttons(*this, APPEARANCE);
    cell_text->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { on_cell_text_changed(); });
    // The hook runs before the text box acts on the key, so a matched Alt+arrow does not also move
    // the caret. Bound to the text box, it leaves the keys of the other controls alone.
    cell_text->Bind(wxEVT_CHAR_HOOK, &TableEditDialog::on_key, this);
}

// Ranges go first because a value outside the old range would not be kept: after a fourth row is
// added, 4 does not fit a range of 1 to 3.
void TableEditDialog::sync_ranges() {
    row_spin->SetRange(1, spin_int(working.row_count()));
    column_spin->SetRange(1, spin_int(working.column_count()));
    row_spin->SetValue(spin_int(working.current_row + 1));
    column_spin->SetValue(spin_int(working.current_column + 1));
}

// Clamping comes first, since the later steps index the table by the current position and show its
// counts. Every command that changes the shape or the position ends here, so the controls follow
// the working copy.
void TableEditDialog::load_cell(bool announce) {
    working.clamp_position();
    sync_ranges();
    // ChangeValue raises no text event, and the guard keeps out any that the toolkit sends.
    loading_cell_ = true;
    cell_text->ChangeValue(wxString::FromUTF8(working.current_text()));
    loading_cell_ = false;
    position_text->SetLabel(wxString::FromUTF8(working.position_line()));
    if (announce) {
        announcer.announce(working.cell_description());
    }
}

void TableEditDialog::on_cell_text_changed() {
    if (loading_cell_) {
        return;
    }
    // Edits reach the working copy as they are typed, so moving, describing or applying never has
    // to collect the text box's contents first.
    working.set_current_text(cell_text->GetValue().utf8_string());
}

// Turns the one-based values into zero-based positions: row 3, column 1 becomes 2, 0. The old
// cell's text is already stored, so the position can change at once.
void TableEditDialog::on_position_changed() {
    working.current_row = row_spin->GetValue() - 1;
    working.current_column = column_spin->GetValue() - 1;
    load_cell(true);
    cell_text->SetFocus();
}

// Serves the buttons and Alt+Left/Right alike. At either end of the table the position stays, but
// the cell is still spoken, which tells the user that the key was taken.
void TableEditDialog::move_cell(std::int64_t delta) {
    working.move(delta);
    load_cell(true);
    cell_text->SetFocus();
}

// Speaks without reloading or moving the focus, so the caret stays where it is.
void TableEditDialog::on_describe_cell() { announcer.announce(working.cell_description()); }

}  // namespace lumora
