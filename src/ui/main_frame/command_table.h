#pragma once
// The one table of the main window's commands. A row holds a command's id field, its menu
// label, its key and where that key works, its keyboard-help lines and a handler that takes no
// toolkit event. The menu bar (menu_bar.cpp), the accelerator table (accelerators.cpp), the
// keyboard help text (keyboard_help.cpp) and the context menus' command rows
// (context_menus.cpp) are each built from it by one loop, so a command is written once.
#include <functional>
#include <string>
#include <vector>

#include <wx/accel.h>

#include "ui/main_frame/main_frame.h"
#include "ui/menus/popup_menu_rows.h"

namespace lumora {

// Where a row's key works.
enum class KeyReach {
    none,
    accelerator,  // the window's accelerator table, at the key's place in it
    label,        // only through the accelerator text of the menu label
    list,         // the component list's own keys (component_keys.cpp)
    elsewhere,    // another place's key (the system-wide hot key), named as it is
};

struct CommandKey {
    int modifiers = wxACCEL_NORMAL;
    int code = 0;
    KeyReach reach = KeyReach::none;
    int place = 0;  // 1-based, in the accelerator table
};

enum class HelpSection { global, add, components, timers, classroom, lessons, tables, overflow };

struct HelpLine {
    HelpSection section;
    int place;  // 1-based, within the section
    const char* text;
    // The key as the help writes it, where that is not the row's own key (a key of the board
    // list or the grid editor, or a menu).
    const char* key = nullptr;
};

struct CommandRow {
    enum class Kind { command, check, radio, separator, submenu };

    std::string label{};  // the menu label with its mnemonic, without the accelerator text
    Kind kind = Kind::command;
    wxWindowIDRef MainFrame::*field = nullptr;  // the window's own id, or
    int stock_id = wxID_NONE;                     // the toolkit's; with neither, a fresh one
    CommandKey key{};
    std::vector<HelpLine> help{};
    std::function<void(MainFrame&)> run{};  // empty: shown, bound to nothing
    std::function<bool(const MainFrame&)> checked{};
    std::string context{};  // the context menus' label where it is not the menu's
    std::vector<CommandRow> submenu{};
};

// A menu of the bar; the rows with no title are the commands the bar does not show (the
// component list's keys, the keys of other places that the help names).
struct CommandMenu {
    const char* title;
    std::vector<CommandRow> rows;
};

const std::vector<CommandMenu>& command_table();

// A family of rows that differ in their argument.
struct CommandChoice {
    const char* label;
    const char* value;
    wxWindowIDRef MainFrame::*field = nullptr;
};

// The Layout menu's places and layer orders, which the component context menu shows too.
extern const CommandChoice PLACES[9];
extern const CommandChoice LAYERS[4];

// The heading of each help section, in the order of HelpSection.
extern const char* const HELP_HEADINGS[8];

// A key in the menu's words ("Ctrl+Shift+S", "PageUp") or the help's ("Page Up", "Menu key").
std::string key_text(const CommandKey& key, bool for_help);
// The whole menu label: the accelerator text follows a tab where the key is in the label.
std::string menu_label(const CommandRow& row);
// The label without mnemonic, for the context menus.
std::string plain_label(const CommandRow& row);

// The row whose item has this id, or the component-list row of this key code; null if none.
const CommandRow* command_with_id(const MainFrame& frame, int id);
const CommandRow* list_command(int code);

// The window's accelerator entries, in the table's order.
std::vector<wxAcceleratorEntry> accelerator_entries(const MainFrame& frame);

// The help: each section a heading line, then "key: description" lines; one empty line between
// sections; every line ends with a line feed.
const std::string& keyboard_help_text();

// A context-menu entry that runs the row's command; the label is the row's context label
// unless one is given.
MenuRow context_entry(MainFrame& frame, const CommandRow& row, std::string label = {});

// Whether the component list's own keys take this key for a component like this one.
bool component_list_takes(int code, bool ctrl, bool alt, bool shift, const BoardComponent& target);

}  // namespace lumora
