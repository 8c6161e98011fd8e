// The legacy table editor's commands on the table: rows and columns, the paste, the
// highlight and heading toggles; its keys; and `apply`.
#include <optional>
#include <string>

#include "core/errors.h"
#include "services/access/announcer.h"
#include "services/tables/tabular_import.h"
#include "ui/dialogs/table_edit_dialog.h"

namespace lumora {

namespace {

// The keys of the cell text box, tried in order; the first four need Alt (other modifiers do
// not matter), F9 takes any modifiers.
struct KeyRow {
    // Compared with the event's key code for equality, so a row stands for one key.
    int key_code;
    // False means Alt is ignored, not that it must be up.
    bool alt;
    void (*run)(TableEditDialog&);
};

// The row keys reload without SetFocus because the key came from the text box, which already has
// the focus.
const KeyRow KEYS[] = {
    {WXK_LEFT, true, [](TableEditDialog& d) { d.move_cell(-1); }},
    {WXK_RIGHT, true, [](TableEditDialog& d) { d.move_cell(1); }},
    {WXK_UP, true,
     [](TableEditDialog& d) {
         d.working.row_up();
         d.load_cell(true);
     }},
    {WXK_DOWN, true,
     [](TableEditDialog& d) {
         d.working.row_down();
         d.load_cell(true);
     }},
    {WXK_F9, false, [](TableEditDialog& d) { d.on_describe_cell(); }},
};

}  // namespace

// Reloads silently, since the outcome's sentence is spoken next and a cell description would talk
// over it.
void TableEditDialog::finish_step(const TableWorkingCopy::Outcome& outcome) {
    load_cell(false);
    announcer.announce(outcome.sentence);
    if (outcome.focus_cell) {
        cell_text->SetFocus();
    }
}

void TableEditDialog::on_add_row() { finish_step(working.add_row()); }

void TableEditDialog::on_remove_row() { finish_step(working.remove_row()); }

void TableEditDialog::on_add_column() { finish_step(working.add_column()); }

void TableEditDialog::on_remove_column() { finish_step(working.remove_column()); }

// Each early return speaks its reason and leaves the table and the focus alone.
void TableEditDialog::on_paste_tabular() {
    if (!clipboard_.open()) {
        announcer.announce("Could not open the clipboard.");
        return;
    }
    std::optional<std::string> text;
    {
        // The block ends the closer's life once the text is copied out, before parsing.
        const ClipboardCloser closer(clipboard_);
        text = clipboard_.text();
    }
    if (!text) {
        announcer.announce("The clipboard does not contain text.");
        return;
    }
    Matrix matrix;
    try {
        matrix = parse_tabular_text(*text);
    } catch (const ValueError& e) {
        announcer.announce(e.what());
        return;
    }
    if (matrix.empty()) {
        announcer.announce(TableWorkingCopy::CLIPBOARD_EMPTY);
        return;
    }
    // The braces build an Outcome whose focus_cell keeps its default, true.
    finish_step({working.paste(matrix)});
}

// Highlights change neither text nor position, so no reload is needed.
void TableEditDialog::on_toggle_highlight(std::string_view kind) {
    announcer.announce(working.toggle_highlight(kind));
    cell_text->SetFocus();
}

void TableEditDialog::on_toggle_heading_row() {
    announcer.announce(working.toggle_heading_row());
    cell_text->SetFocus();
}

void TableEditDialog::on_key(wxKeyEvent& event) {
    const int key_code = event.GetKeyCode();
    for (const KeyRow& row : KEYS) {
        // Plain Left fails the Alt test and reaches Skip, so it still moves the caret; a match is
        // consumed.
        if (key_code == row.key_code && (!row.alt || event.AltDown())) {
            row.run(*this);
            return;
        }
    }
    event.Skip();
}

// Reads the font size control, so it must run while the dialog still exists.
void TableEditDialog::apply() {
    working.apply_to(component);
    component.font_size = font_size->GetValue();
}

}  // namespace lumora
