// F1: the keyboard commands, read in a dialog of their own. It changes nothing and says nothing.
// The text is the command table's help lines, by section and place.
#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "ui/dialogs/keyboard_help_dialog.h"
#include "ui/main_frame/command_table.h"
#include "ui/main_frame/editor_end.h"

namespace lumora {

namespace {

// The section and place are the sort key; the line already ends in its newline.
struct PlacedLine {
    HelpSection section;
    int place;
    std::string line;
};

// Appends to out depth first: a row without help adds no line itself, but its submenu is still
// walked.
void collect(const std::vector<CommandRow>& rows, std::vector<PlacedLine>& out) {
    for (const CommandRow& row : rows) {
        for (const HelpLine& help : row.help) {
            // A help line's own key text wins; only when it is null is the text made from the
            // row's key.
            const std::string key = help.key ? help.key : key_text(row.key, true);
            out.push_back({help.section, help.place, key + ": " + help.text + "\n"});
        }
        collect(row.submenu, out);
    }
}

std::string build_help_text() {
    std::vector<PlacedLine> lines;
    for (const CommandMenu& menu : command_table()) {
        collect(menu.rows, lines);
    }
    // std::sort is not stable, so two lines sharing section and place have no guaranteed order.
    std::sort(lines.begin(), lines.end(), [](const PlacedLine& a, const PlacedLine& b) {
        return std::tie(a.section, a.place) < std::tie(b.section, b.place);
    });
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Relies on the sort: each section is one run, so its heading appears once. Testing i == 0
        // first keeps lines[i - 1] in range.
        if (i == 0 || lines[i].section != lines[i - 1].section) {
            if (i != 0) out += '\n';
            // The section's numeric value is the index, so HELP_HEADINGS must follow the order of
            // HelpSection.
            out += HELP_HEADINGS[static_cast<int>(lines[i].section)];
            out += '\n';
        }
        out += lines[i].line;
    }
    return out;
}

}  // namespace

const std::string& keyboard_help_text() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::string text = build_help_text();
    return text;
}

void MainFrame::on_keyboard_help() {
    auto* dialog = new KeyboardHelpDialog(this, keyboard_help_text());
    EditorEnd end(*dialog, [] {});
    dialog->text->SetFocus();
    prompter().show_modal(*dialog);
}

}  // namespace lumora
