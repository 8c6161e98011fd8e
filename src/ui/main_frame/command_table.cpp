// The rows of the command table, in menu order; the rows the menu bar does not show come last.
// The accelerator table's order and the help's are each row's own place number.
#include "ui/main_frame/command_table.h"

#include <functional>
#include <string>
#include <type_traits>

#include "services/layout/overflow_guard.h"
#include "ui/main_frame/classroom_kinds.h"

namespace lumora {

// Indexed by the value of HelpSection: classroom is 4, so it reads the fifth heading. A new
// section needs its heading at the same position and a larger array size here and in the header.
const char* const HELP_HEADINGS[8] = {
    "Global commands", "Add components", "Components", "Timers",
    "Interactive classroom components", "Lessons", "Tables", "Overflow protection",
};

// The table reaches the window's protected commands.
struct CommandTable {
    static std::vector<CommandMenu> build();
    static std::vector<CommandRow> list_rows();
};

namespace {

using F = MainFrame;
using Row = CommandRow;
using Run = std::function<void(MainFrame&)>;
using S = HelpSection;
using IdField = wxWindowIDRef MainFrame::*;

// The modifiers are bit flags, which lets list_rows combine ALT | SHIFT and lets key_text test
// each one on its own.
constexpr int NONE = wxACCEL_NORMAL;
constexpr int CTRL = wxACCEL_CTRL;
constexpr int SHIFT = wxACCEL_SHIFT;
constexpr int ALT = wxACCEL_ALT;
constexpr int CTRL_SHIFT = wxACCEL_CTRL | wxACCEL_SHIFT;
constexpr int CTRL_ALT = wxACCEL_CTRL | wxACCEL_ALT;

// The place is a position in the window's accelerator table, independent of menu order. The rows
// below use 1 to 22 once each, so a new accelerator needs a number that is still free.
CommandKey accel(int modifiers, int code, int place) {
    return {modifiers, code, KeyReach::accelerator, place};
}
// Place stays 0 here and in list_key, because neither kind of key has a position in the
// accelerator table.
CommandKey in_label(int modifiers, int code) { return {modifiers, code, KeyReach::label}; }
CommandKey list_key(int modifiers, int code) { return {modifiers, code, KeyReach::list}; }

// std::function can hold a pointer to a member function and call it on the frame it is given, so a
// command without arguments needs no lambda.
Run go(void (F::*method)()) { return method; }
// A command with a fixed argument: the callable keeps its own copy of the value, taken now.
template <class Arg>
Run with(void (F::*method)(Arg), std::decay_t<Arg> value) {
    // Arg is deduced from the method alone, so a C string can be passed where the method takes a
    // string type. Where Arg is a const reference, decay_t makes the captured value a real object,
    // and the callable does not depend on a temporary that is gone once the table is built.
    return [method, value](F& frame) { (frame.*method)(value); };
}

Row separator() { return {.kind = Row::Kind::separator}; }
// A submenu row has no id field and no handler of its own, but it can carry help lines, as the
// overflow policy submenu does. Designated initialisers must follow the order of the members in
// CommandRow, here and in every row below.
Row submenu(std::string label, std::vector<Row> rows, std::vector<HelpLine> help = {}) {
    return {.label = std::move(label), .kind = Row::Kind::submenu, .help = std::move(help),
            .submenu = std::move(rows)};
}

// These choices name no id field, so their rows cannot be found by command_with_id. The second
// column is the argument handed to on_add_template.
const CommandChoice TEMPLATE_CHOICES[] = {
    {"Starter", "starter"},
    {"Independent work", "independent"},
    {"Discussion", "discussion"},
    {"Plenary", "plenary"},
};

// The second column is the argument that on_export_board receives; the third is the window's id
// field for that item.
const CommandChoice EXPORTS[] = {
    {"PNG image", "png", &F::id_export_board_png},
    {"JPEG image", "jpeg", &F::id_export_board_jpeg},
    {"PDF", "pdf", &F::id_export_board_pdf},
};

const CommandChoice ALIGNMENTS[] = {
    {"Align left", "left", &F::id_align_left},
    {"Align horizontal centres", "centre", &F::id_align_centre},
    {"Align right", "right", &F::id_align_right},
    {"Align top", "top", &F::id_align_top},
    {"Align vertical centres", "middle", &F::id_align_middle},
    {"Align bottom", "bottom", &F::id_align_bottom},
};

const CommandChoice SAME_SIZES[] = {
    {"Make same width as first selected", "width", &F::id_same_width},
    {"Make same height as first selected", "height", &F::id_same_height},
    {"Make same size as first selected", "both", &F::id_same_size},
};

const CommandChoice DISTRIBUTIONS[] = {
    {"Distribute horizontally", "horizontal", &F::id_distribute_h},
    {"Distribute vertically", "vertical", &F::id_distribute_v},
};

// Label, policy and id field must agree at each index, since the label is what the user reads and
// the policy is what the handler receives. The data() pointers are used as C strings, so the text
// behind them must end in a null character.
const CommandChoice OVERFLOW_POLICIES[] = {
    {POLICY_LABELS[0].data(), POLICIES[0].data(), &F::id_overflow_prevent},
    {POLICY_LABELS[1].data(), POLICIES[1].data(), &F::id_overflow_warn},
    {POLICY_LABELS[2].data(), POLICIES[2].data(), &F::id_overflow_allow},
};

// A type apart from CommandChoice because the argument is a number; nudge rows have no id field
// either.
struct NudgeChoice {
    const char* label;
    double value;
};

// The values are fractions, so half a percent is 0.005 and five percent is 0.05.
const NudgeChoice NUDGE_STEPS[] = {
    {"Fine - half percent", 0.005},
    {"Normal - one percent", 0.01},
    {"Medium - two and a half percent", 0.025},
    {"Large - five percent", 0.05},
};

template <class Arg, std::size_t N>
std::vector<Row> choice_rows(const CommandChoice (&choices)[N], void (F::*method)(Arg)) {
    // Gives one row for each choice, in the order of the array. overflow_rows relies on this when
    // it pairs rows and choices by index.
    std::vector<Row> rows;
    for (const CommandChoice& choice : choices) {
        rows.push_back({.label = choice.label, .field = choice.field, .run = with(method, choice.value)});
    }
    return rows;
}

std::vector<Row> overflow_rows() {
    std::vector<Row> rows = choice_rows(OVERFLOW_POLICIES, &F::on_set_overflow_policy);
    // Turns the plain command rows into radio items. Row i came from choice i, so the same index
    // finds the policy to compare with.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The lambda captures its own string, so each mark goes on testing its own policy after
        // the loop has ended. If the settings hold a policy outside the three, no row is marked.
        const std::string policy = OVERFLOW_POLICIES[i].value;
        rows[i].kind = Row::Kind::radio;
        rows[i].checked = [policy](const F& f) { return f.settings->overflow_policy == policy; };
    }
    return rows;
}

std::vector<Row> nudge_rows() {
    std::vector<Row> rows;
    for (const NudgeChoice& step : NUDGE_STEPS) {
        // The handler and the mark get the same double, so a step of 0.01 chosen here compares
        // equal as long as it is stored unchanged. A step that is not among the four leaves every
        // row unmarked.
        const double value = step.value;
        // Exact equality: the mark shows the step in use.
        rows.push_back({.label = step.label, .kind = Row::Kind::radio,
                        .run = with(&F::on_set_nudge_step, value),
                        .checked = [value](const F& f) { return f.nudge_step == value; }});
    }
    return rows;
}

std::vector<Row> add_rows() {
    // The context text is the short name for context menus, where "Text" stands in place of "Add
    // text". Accelerator places 3 to 6 and help places 1 to 4 follow the same order as the rows.
    std::vector<Row> rows = {
        {.label = "Add &text", .field = &F::id_add_text, .key = accel(CTRL_SHIFT, 'T', 3),
         .help = {{S::add, 1, "Add text"}}, .run = go(&F::on_add_text), .context = "Text"},
        {.label = "Add ta&ble", .field = &F::id_add_table, .key = accel(CTRL_SHIFT, 'B', 4),
         .help = {{S::add, 2, "Add table"}}, .run = go(&F::on_add_table), .context = "Table"},
        {.label = "Add ti&mer", .field = &F::id_add_timer, .key = accel(CTRL_SHIFT, 'M', 5),
         .help = {{S::add, 3, "Add timer"}}, .run = go(&F::on_add_timer), .context = "Timer"},
        {.label = "Add &image", .field = &F::id_add_image, .key = accel(CTRL_SHIFT, 'I', 6),
         .help = {{S::add, 4, "Add image"}}, .run = go(&F::on_add_image), .context = "Image"},
        separator(),
    };
    // The rows for classroom components come from the registry of kinds, so a kind added there
    // appears in this menu by itself. They have no id field, key or help line, and the handler
    // receives the kind's tag.
    for (const ClassroomKindEntry& kind : classroom_kinds()) {
        rows.push_back({.label = std::string("Add ") + kind.menu_label,
                        .run = with(&F::on_add_classroom_component, kind.tag)});
    }
    return rows;
}

// The keys of the component list that the help names; those whose command is a menu item's
// are that item's row.
struct Arrow {
    // One arrow key serves two help lines: with Alt it moves the component, with Alt+Shift it
    // resizes it.
    int code;
    const char* move;
    const char* resize;
};

// The order of the arrows decides their places in the help, because list_rows numbers them as it
// goes.
const Arrow ARROWS[] = {
    {WXK_LEFT, "Move left", "Make narrower"},
    {WXK_RIGHT, "Move right", "Make wider"},
    {WXK_UP, "Move up", "Make shorter"},
    {WXK_DOWN, "Move down", "Make taller"},
};

}  // namespace

// Collects the rows under the menu without a title. Rows with a handler can be run through
// list_command; the others are there for the help text alone, and their keys are acted on
// elsewhere.
std::vector<Row> CommandTable::list_rows() {
    std::vector<Row> rows = {
        {.key = list_key(NONE, WXK_RETURN),
         .help = {{S::components, 1, "Edit selected component"},
                  {S::tables, 1, "Edit selected table in the grid editor"}},
         .run = go(&F::on_edit_selected), .context = "Edit"},
        {.key = list_key(NONE, 'X'),
         .help = {{S::components, 2, "Describe selected component, position, visibility and overlaps"}},
         .run = go(&F::on_describe_selected), .context = "Describe this component (X)"},
        {.key = list_key(NONE, WXK_DELETE), .help = {{S::components, 3, "Delete selected component"}},
         .run = [](F& f) {
             // With no component selected the key does nothing.
             if (const ComponentPtr c = f.selected_component()) {
                 f.delete_component(c);
             }
         },
         .context = "Delete component"},
    };
    // Two keys open the same actions: Shift+F10 takes help place 6 and the Menu key, without a
    // modifier, takes place 7.
    for (const int code : {WXK_F10, WXK_MENU}) {
        rows.push_back({.key = list_key(code == WXK_F10 ? SHIFT : NONE, code),
                        .help = {{S::components, code == WXK_F10 ? 6 : 7, "Open component actions"}},
                        .run = [](F& f) {
                            if (const ComponentPtr c = f.selected_component()) {
                                f.show_component_context_menu(c);
                            }
                        }});
    }
    // Places 1 to 7 of the components section are taken by the rows above and by Copy and Paste in
    // the Edit menu. Two modifier sets of four arrows fill 8 to 15, so Alt+Left is 8 and
    // Alt+Shift+Left is 12, and the rows that follow start at 16. Another arrow or modifier set
    // would mean renumbering from 16 on.
    int place = 8;
    for (const int modifiers : {ALT, ALT | SHIFT}) {
        for (const Arrow& arrow : ARROWS) {
            rows.push_back({.key = list_key(modifiers, arrow.code),
                            .help = {{S::components, place++, modifiers == ALT ? arrow.move : arrow.resize}}});
        }
    }
    // None of these rows has a handler, so list_command passes over them. A key that does
    // different things for different components has one help line in each section concerned, as
    // Space has for timers and classroom components.
    const Row more[] = {
        {.key = list_key(CTRL, '['), .help = {{S::components, 16, "Decrease text size"}}},
        {.key = list_key(CTRL, ']'), .help = {{S::components, 17, "Increase text size"}}},
        {.key = list_key(NONE, WXK_SPACE),
         .help = {{S::timers, 1, "Start or pause selected timer"},
                  {S::classroom, 1, "Cycle traffic light, reveal or hide card, or choose a pupil"}}},
        {.key = list_key(NONE, 'R'), .help = {{S::timers, 2, "Reset selected timer"}}},
        {.key = list_key(CTRL, WXK_UP),
         .help = {{S::timers, 3, "Add one minute"},
                  {S::classroom, 2, "Increase selected progress bar by five percent"}}},
        {.key = list_key(CTRL, WXK_DOWN),
         .help = {{S::timers, 4, "Subtract one minute"},
                  {S::classroom, 3, "Decrease selected progress bar by five percent"}}},
        {.key = {CTRL_ALT, 'T', KeyReach::elsewhere}, .help = {{S::timers, 5, "Global remaining-time query"}}},
        // The grid editor's own keys.
        {.help = {{S::tables, 2, "Describe current cell", "F9 in grid"},
                  {S::tables, 3, "Open cell actions", "Shift+F10 in grid"},
                  {S::tables, 4, "Open cell actions", "Menu key in grid"},
                  {S::tables, 5, "Save and close", "Escape in grid"}}},
    };
    rows.insert(rows.end(), std::begin(more), std::end(more));
    return rows;
}

// Defined outside the unnamed namespace because the header declares it extern for the component
// context menu. The second column is what on_place_selected receives.
const CommandChoice PLACES[9] = {
    {"Top left", "top-left", &F::id_place_top_left},
    {"Top centre", "top-centre", &F::id_place_top},
    {"Top right", "top-right", &F::id_place_top_right},
    {"Middle left", "middle-left", &F::id_place_left},
    {"Centre", "centre", &F::id_place_centre},
    {"Middle right", "middle-right", &F::id_place_right},
    {"Bottom left", "bottom-left", &F::id_place_bottom_left},
    {"Bottom centre", "bottom-centre", &F::id_place_bottom},
    {"Bottom right", "bottom-right", &F::id_place_bottom_right},
};

// Shared through the header like PLACES; the second column is the argument of on_layer_order.
const CommandChoice LAYERS[4] = {
    {"Bring forward", "forward", &F::id_bring_forward},
    {"Send backward", "backward", &F::id_send_backward},
    {"Bring to front", "front", &F::id_bring_front},
    {"Send to back", "back", &F::id_send_back},
};

// Builds the whole table as plain data. The template and layout rows are put together first
// because they come from loops, and the rest is written out in the returned list. No window is
// needed: id fields are pointers to members and handlers take the frame as an argument, so one
// table serves any main window.
std::vector<CommandMenu> CommandTable::build() {
    std::vector<Row> templates;
    for (const CommandChoice& choice : TEMPLATE_CHOICES) {
        templates.push_back({.label = choice.label, .run = with(&F::on_add_template, choice.value)});
    }
    // The nine places open the Layout menu; the rows in after_places are appended to them below.
    std::vector<Row> layout = choice_rows(PLACES, &F::on_place_selected);
    const Row after_places[] = {
        separator(),
        {.label = "Full width", .field = &F::id_full_width, .run = go(&F::on_full_width)},
        submenu("Nudge step", nudge_rows()),
        separator(),
        submenu("Multiple selected components",
                [] {
                    // The lambda is called on the spot, because separators have to go between
                    // three generated groups. It gives 6 alignments, 3 sizes and 2 distributions
                    // with 2 separators, 13 rows in all.
                    std::vector<Row> rows = choice_rows(ALIGNMENTS, &F::on_align_selected);
                    rows.push_back(separator());
                    for (Row& row : choice_rows(SAME_SIZES, &F::on_same_size_selected)) rows.push_back(row);
                    rows.push_back(separator());
                    for (Row& row : choice_rows(DISTRIBUTIONS, &F::on_distribute_selected)) rows.push_back(row);
                    return rows;
                }()),
        separator(),
        {.label = "Maximum text size that fits", .field = &F::id_auto_fit,
         .key = accel(CTRL_SHIFT, 'F', 10), .help = {{S::components, 18, "Maximum text size that fits"}},
         .run = go(&F::on_auto_fit_selected)},
        {.label = "Toggle text wrapping", .field = &F::id_toggle_wrap, .run = go(&F::on_toggle_wrap_selected)},
        separator(),
        submenu("Layer order", choice_rows(LAYERS, &F::on_layer_order)),
    };
    layout.insert(layout.end(), std::begin(after_places), std::end(after_places));

    // An item takes its id from a window field, from a stock id or, with neither, from a fresh
    // one. Keys made with accel are meant for the accelerator table, while those made with
    // in_label work only through the menu text. Help lines name their own section and place, so
    // they can be sorted away from menu order; places within a section must stay distinct. Where a
    // command's key belongs to another list, as for Delete board, the help line spells the key and
    // the row has none.
    return {
        {"&File",
         {
             {.label = "&New lesson", .stock_id = wxID_NEW, .key = accel(CTRL, 'N', 1), .run = go(&F::on_new_lesson)},
             {.label = "&Open", .stock_id = wxID_OPEN, .key = in_label(CTRL, 'O'), .run = go(&F::on_open)},
             {.label = "&Save", .stock_id = wxID_SAVE, .key = in_label(CTRL, 'S'), .run = go(&F::on_save)},
             {.label = "Save &As", .field = &F::id_save_as, .key = accel(CTRL_SHIFT, 'S', 2), .run = go(&F::on_save_as)},
             {.label = "Export lesson outline as text", .field = &F::id_export_outline, .run = go(&F::on_export_outline)},
             submenu("Export current board as", choice_rows(EXPORTS, &F::on_export_board)),
             separator(),
             {.label = "E&xit", .stock_id = wxID_EXIT, .run = [](F& f) { f.Close(); }},
         }},
        {"&Edit",
         {
             {.label = "&Undo", .stock_id = wxID_UNDO, .key = in_label(CTRL, 'Z'), .run = go(&F::on_undo)},
             {.label = "&Redo", .stock_id = wxID_REDO, .key = in_label(CTRL, 'Y'), .run = go(&F::on_redo)},
             separator(),
             {.label = "Copy selected component", .stock_id = wxID_COPY, .key = accel(CTRL, 'C', 20),
              .help = {{S::components, 4, "Copy selected component"}}, .run = go(&F::on_copy_component),
              .context = "Copy component"},
             {.label = "Paste component", .stock_id = wxID_PASTE, .key = accel(CTRL, 'V', 21),
              .help = {{S::components, 5, "Paste component"}}, .run = go(&F::on_paste_component)},
             {.label = "Save selected component as reusable preset", .field = &F::id_save_preset,
              .run = go(&F::on_save_component_preset)},
             {.label = "Insert reusable component preset", .field = &F::id_insert_preset,
              .run = go(&F::on_insert_component_preset)},
             separator(),
             {.label = "Find in lesson", .stock_id = wxID_FIND, .key = in_label(CTRL, 'F'),
              .help = {{S::lessons, 4, "Find in lesson"}}, .run = go(&F::on_find_lesson)},
         }},
        {"&Add", add_rows()},
        {"&Board",
         {
             {.label = "New blank board", .field = &F::id_board_new, .key = accel(CTRL_SHIFT, 'N', 18),
              .help = {{S::lessons, 1, "New board"}}, .run = go(&F::on_new_board)},
             {.label = "Duplicate board", .field = &F::id_board_duplicate, .key = accel(CTRL, 'D', 22),
              .help = {{S::lessons, 2, "Duplicate board"}}, .run = go(&F::on_duplicate_board)},
             {.label = "Delete board", .field = &F::id_board_delete,
              .help = {{S::lessons, 8, "Delete board", "Delete in board list"}}, .run = go(&F::on_delete_board)},
             {.label = "Rename board", .field = &F::id_board_rename, .key = accel(NONE, WXK_F2, 19),
              .help = {{S::lessons, 3, "Rename board"}}, .run = go(&F::on_rename_board)},
             separator(),
             {.label = "Move board earlier", .field = &F::id_board_up,
              .help = {{S::lessons, 6, "Move board earlier", "Ctrl+Up in board list"}}, .run = with(&F::on_move_board, -1)},
             {.label = "Move board later", .field = &F::id_board_down,
              .help = {{S::lessons, 7, "Move board later", "Ctrl+Down in board list"}}, .run = with(&F::on_move_board, 1)},
             separator(),
             // The neighbour boards, worked out when the command runs; the switch clamps at the ends.
             {.label = "Previous board", .field = &F::id_board_previous, .key = accel(NONE, WXK_PAGEUP, 16),
              .help = {{S::global, 8, "Previous board"}},
              .run = [](F& f) { f.switch_board(f.lesson->current_index - 1); }},
             {.label = "Next board", .field = &F::id_board_next, .key = accel(NONE, WXK_PAGEDOWN, 17),
              .help = {{S::global, 9, "Next board"}},
              .run = [](F& f) { f.switch_board(f.lesson->current_index + 1); }},
             separator(),
             {.label = "Private teacher notes", .field = &F::id_teacher_notes, .key = accel(CTRL_ALT, 'N', 11),
              .help = {{S::lessons, 5, "Private teacher notes"}}, .run = go(&F::on_teacher_notes)},
             submenu("Add from template", templates),
         }},
        {"&Layout", layout},
        {"&Accessibility",
         {
             {.label = "Screen reader mode", .kind = Row::Kind::check, .field = &F::id_sr_mode,
              .run = go(&F::on_toggle_sr_mode), .checked = [](const F& f) { return f.settings->screen_reader_mode; }},
             {.label = "Check board &visibility", .field = &F::id_visibility, .key = accel(CTRL_SHIFT, 'V', 7),
              .help = {{S::global, 7, "Check visibility and collisions"}}, .run = go(&F::on_check_visibility),
              .context = "Check board visibility"},
             {.label = "What are they seeing?", .field = &F::id_describe, .key = accel(NONE, WXK_F8, 8),
              .help = {{S::global, 6, "Describe what pupils can see"}}, .run = go(&F::on_describe),
              .context = "Describe what pupils see"},
             {.label = "Teacher-only board summary", .field = &F::id_teacher_summary, .key = accel(NONE, WXK_F7, 9),
              .help = {{S::global, 5, "Teacher-only board summary"}}, .run = go(&F::on_teacher_summary)},
             separator(),
             submenu("Editing overflow policy", overflow_rows(),
                     {{S::overflow, 1, "Choose Prevent overflow, Warn but allow, or Allow overflow silently",
                       "Accessibility menu"}}),
         }},
        {"&Presentation",
         {
             {.label = "Show / bring forward pupil view", .field = &F::id_present, .key = accel(NONE, WXK_F5, 12),
              .help = {{S::global, 2, "Show or bring forward pupil view"}}, .run = go(&F::on_present)},
             {.label = "Hide pupil view", .field = &F::id_hide_presentation, .key = accel(SHIFT, WXK_F5, 13),
              .help = {{S::global, 3, "Hide pupil view"}}, .run = go(&F::on_hide_presentation)},
             {.label = "Window pupil view", .field = &F::id_window_presentation, .run = go(&F::on_window_presentation)},
             {.label = "Maximise pupil view", .field = &F::id_maximize_presentation, .run = go(&F::on_maximize_presentation)},
             separator(),
             {.label = "Private presenter console", .field = &F::id_presenter_console, .key = accel(NONE, WXK_F6, 14),
              .help = {{S::global, 4, "Show or hide private presenter console"}}, .run = go(&F::on_presenter_console)},
             {.label = "Choose pupil display...", .field = &F::id_presentation_display,
              .run = go(&F::on_choose_presentation_display)},
             {.label = "Adapt board to display instead of preserving 16:9", .kind = Row::Kind::check,
              .field = &F::id_adapt_display, .run = go(&F::on_toggle_adapt_display),
              .checked = [](const F& f) { return f.settings->adapt_board_to_display; }},
         }},
        {"&Help",
         {
             {.label = "Keyboard commands", .field = &F::id_keyboard_help, .key = accel(NONE, WXK_F1, 15),
              .help = {{S::global, 1, "Keyboard commands"}}, .run = go(&F::on_keyboard_help)},
             {.label = "Check lesson integrity", .field = &F::id_integrity_check, .run = go(&F::on_integrity_check)},
         }},
        {nullptr, CommandTable::list_rows()},
    };
}

const std::vector<CommandMenu>& command_table() {
    // Built on the first call and kept until the program ends. The table is const, so pointers to
    // its rows, as returned by the searches below, stay valid.
    static const std::vector<CommandMenu> table = CommandTable::build();
    return table;
}

std::string key_text(const CommandKey& key, bool for_help) {
    // Modifiers are written in the fixed order Ctrl, Alt, Shift, whatever order the flags were
    // combined in: CTRL_SHIFT with 'S' gives "Ctrl+Shift+S".
    std::string text;
    if (key.modifiers & wxACCEL_CTRL) text += "Ctrl+";
    if (key.modifiers & wxACCEL_ALT) text += "Alt+";
    if (key.modifiers & wxACCEL_SHIFT) text += "Shift+";
    // The function key codes are consecutive, so the number is the distance from F1 plus one: F8
    // lies 7 after F1 and gives "F8".
    if (key.code >= WXK_F1 && key.code <= WXK_F24) {
        return text + "F" + std::to_string(key.code - WXK_F1 + 1);
    }
    // Only the page keys and the Menu key are worded differently for the help; the other names are
    // the same in both uses.
    switch (key.code) {
        case WXK_PAGEUP: return text + (for_help ? "Page Up" : "PageUp");
        case WXK_PAGEDOWN: return text + (for_help ? "Page Down" : "PageDown");
        case WXK_RETURN: return text + "Enter";
        case WXK_DELETE: return text + "Delete";
        case WXK_SPACE: return text + "Space";
        case WXK_MENU: return text + (for_help ? "Menu key" : "Menu");
        case WXK_LEFT: return text + "Left";
        case WXK_RIGHT: return text + "Right";
        case WXK_UP: return text + "Up";
        case WXK_DOWN: return text + "Down";
        // Letters and signs such as 'T' or '[' have their character as code. Any other special key
        // added to the table needs a case above, since its code is no printable character.
        default: return text + static_cast<char>(key.code);
    }
}

std::string menu_label(const CommandRow& row) {
    // wxWidgets reads the text after the tab as the item's shortcut. Keys of the component list or
    // of other places are left out, or the menu would claim them too. Save As becomes "Save &As",
    // a tab and "Ctrl+Shift+S".
    const bool shown = row.key.reach == KeyReach::accelerator || row.key.reach == KeyReach::label;
    return shown ? row.label + "\t" + key_text(row.key, false) : row.label;
}

std::string plain_label(const CommandRow& row) {
    std::string out;
    for (const char c : row.label) {
        // Drops every ampersand, so "Add ta&ble" becomes "Add table".
        if (c != '&') out += c;
    }
    return out;
}

namespace {

// Searches depth first: a row is tested before its submenu, and the submenu before the next row.
// The result points into the vector passed in, so it is valid only as long as that vector is
// unchanged.
const CommandRow* find_row(const std::vector<CommandRow>& rows,
                           const std::function<bool(const CommandRow&)>& wanted) {
    for (const CommandRow& row : rows) {
        if (wanted(row)) return &row;
        if (const CommandRow* found = find_row(row.submenu, wanted)) return found;
    }
    return nullptr;
}

}  // namespace

// The id field is read from the given frame, because each window has its own ids: the same row
// answers to different numbers in different windows.
const CommandRow* command_with_id(const MainFrame& frame, int id) {
    for (const CommandMenu& menu : command_table()) {
        const CommandRow* found = find_row(menu.rows, [&](const CommandRow& row) {
            // The check against wxID_NONE keeps a search for that value from matching the first
            // row that has no stock id.
            return (row.field && static_cast<int>(frame.*row.field) == id) ||
                   (row.stock_id != wxID_NONE && row.stock_id == id);
        });
        if (found) return found;
    }
    return nullptr;
}

const CommandRow* list_command(int code) {
    for (const CommandMenu& menu : command_table()) {
        const CommandRow* found = find_row(menu.rows, [&](const CommandRow& row) {
            // Only the key code is compared, not the modifiers, so the caller has to check those.
            // Rows without a handler are skipped: 'X' finds the describe row, while '[' gives
            // null.
            return row.key.reach == KeyReach::list && row.key.code == code && row.run;
        });
        if (found) return found;
    }
    return nullptr;
}

MenuRow context_entry(MainFrame& frame, const CommandRow& row, std::string label) {
    // The label given by the caller wins, then the row's context text, then the menu label without
    // its mnemonic.
    if (label.empty()) {
        label = row.context.empty() ? plain_label(row) : row.context;
    }
    // The handler is copied but the frame is held by reference, so the frame must outlive the
    // entry. The row must have a handler, since calling an empty std::function throws.
    return command_row(std::move(label), [&frame, run = row.run] { run(frame); });
}

}  // namespace lumora
