#include "ui/dialogs/keyboard_help_dialog.h"

#include <vector>

#include <wx/panel.h>
#include <wx/sizer.h>

#include "ui/accessibility_helpers.h"

namespace lumora {
namespace {

struct HelpRow {
    const char* key;
    const char* description;
};

struct HelpSection {
    const char* heading;
    std::vector<HelpRow> rows;
};

const std::vector<HelpSection>& help_sections() {
    static const std::vector<HelpSection> sections = {
        {"Global commands",
         {{"F1", "Keyboard commands"},
          {"F5", "Show or bring forward pupil view"},
          {"Shift+F5", "Hide pupil view"},
          {"F6", "Show or hide private presenter console"},
          {"F7", "Teacher-only board summary"},
          {"F8", "Describe what pupils can see"},
          {"Ctrl+Shift+V", "Check visibility and collisions"},
          {"Page Up", "Previous board"},
          {"Page Down", "Next board"}}},
        {"Add components",
         {{"Ctrl+Shift+T", "Add text"},
          {"Ctrl+Shift+B", "Add table"},
          {"Ctrl+Shift+M", "Add timer"},
          {"Ctrl+Shift+I", "Add image"}}},
        {"Components",
         {{"Enter", "Edit selected component"},
          {"X", "Describe selected component, position, visibility and overlaps"},
          {"Delete", "Delete selected component"},
          {"Ctrl+C", "Copy selected component"},
          {"Ctrl+V", "Paste component"},
          {"Shift+F10", "Open component actions"},
          {"Menu key", "Open component actions"},
          {"Alt+Left", "Move left"},
          {"Alt+Right", "Move right"},
          {"Alt+Up", "Move up"},
          {"Alt+Down", "Move down"},
          {"Alt+Shift+Left", "Make narrower"},
          {"Alt+Shift+Right", "Make wider"},
          {"Alt+Shift+Up", "Make shorter"},
          {"Alt+Shift+Down", "Make taller"},
          {"Ctrl+[", "Decrease text size"},
          {"Ctrl+]", "Increase text size"},
          {"Ctrl+Shift+F", "Maximum text size that fits"}}},
        {"Timers",
         {{"Space", "Start or pause selected timer"},
          {"R", "Reset selected timer"},
          {"Ctrl+Up", "Add one minute"},
          {"Ctrl+Down", "Subtract one minute"},
          {"Ctrl+Alt+T", "Global remaining-time query"}}},
        {"Interactive classroom components",
         {{"Space", "Cycle traffic light, reveal or hide card, or choose a pupil"},
          {"Ctrl+Up", "Increase selected progress bar by five percent"},
          {"Ctrl+Down", "Decrease selected progress bar by five percent"}}},
        {"Lessons",
         {{"Ctrl+Shift+N", "New board"},
          {"Ctrl+D", "Duplicate board"},
          {"F2", "Rename board"},
          {"Ctrl+F", "Find in lesson"},
          {"Ctrl+Alt+N", "Private teacher notes"},
          {"Ctrl+Up in board list", "Move board earlier"},
          {"Ctrl+Down in board list", "Move board later"},
          {"Delete in board list", "Delete board"}}},
        {"Tables",
         {{"Enter", "Edit selected table in the grid editor"},
          {"F9 in grid", "Describe current cell"},
          {"Shift+F10 in grid", "Open cell actions"},
          {"Menu key in grid", "Open cell actions"},
          {"Escape in grid", "Save and close"}}},
        {"Overflow protection",
         {{"Accessibility menu",
           "Choose Prevent overflow, Warn but allow, or Allow overflow silently"}}},
    };
    return sections;
}

std::string build_help_text() {
    std::string out;
    for (const HelpSection& section : help_sections()) {
        if (!out.empty()) {
            out += '\n';
        }
        out += section.heading;
        out += '\n';
        for (const HelpRow& row : section.rows) {
            out += row.key;
            out += ": ";
            out += row.description;
            out += '\n';
        }
    }
    return out;
}

}  // namespace

const std::string& keyboard_help_text() {
    static const std::string text = build_help_text();
    return text;
}

KeyboardHelpDialog::KeyboardHelpDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Keyboard commands", wxDefaultPosition, wxSize(720, 560)) {
    auto* panel = new wxPanel(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    text = name_control(new wxTextCtrl(panel, wxID_ANY, wxString::FromUTF8(keyboard_help_text()),
                                       wxDefaultPosition, wxDefaultSize,
                                       wxTE_MULTILINE | wxTE_READONLY),
                        "Keyboard commands help",
                        "Read-only list of keyboard commands grouped by section.");
    sizer->Add(text, 1, wxEXPAND | wxALL, 10);
    describe_dialog(this, "Read-only list of keyboard commands grouped by section.");
    close_btn = name_control(new wxButton(panel, wxID_OK, "Close"), "Close keyboard commands");
    sizer->Add(close_btn, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    panel->SetSizer(sizer);
    text->SetFocus();
}

}  // namespace lumora
