// The menu bar: eight menus built by one loop from the tables below. Every command item's menu
// event is bound on the frame for the item's id, so its accelerator and its item run the same
// command. An item whose command is not in the program yet is shown and bound to nothing.
#include "ui/main_frame/main_frame.h"

#include <functional>
#include <string>
#include <vector>

#include <wx/menu.h>

#include "ui/accessibility_helpers.h"

namespace lumora {

namespace {

using Command = std::function<void(MainFrame&, wxCommandEvent&)>;
using IdField = wxWindowIDRef MainFrame::*;
using IsChecked = std::function<bool(const MainFrame&)>;

enum class Kind { command, check, radio, separator, submenu };

struct Item {
    std::string label{};
    Kind kind = Kind::command;
    IdField field = nullptr;  // the window's own id for this item
    int stock_id = wxID_NONE;  // or the toolkit's; with neither, a fresh id nobody keeps
    Command command{};
    IsChecked checked{};
    std::vector<Item> submenu{};
};

struct Menu {
    const char* title;
    std::vector<Item> items;
};

Item own(std::string label, IdField field, Command command = {}) {
    return {.label = std::move(label), .field = field, .command = std::move(command)};
}
Item stock(std::string label, int id, Command command = {}) {
    return {.label = std::move(label), .stock_id = id, .command = std::move(command)};
}
Item fresh(std::string label, Command command = {}) {
    return {.label = std::move(label), .command = std::move(command)};
}
Item check(std::string label, IdField field, IsChecked checked, Command command = {}) {
    return {.label = std::move(label), .kind = Kind::check, .field = field,
            .command = std::move(command), .checked = checked};
}
Item radio(Item item, IsChecked checked) {
    item.kind = Kind::radio;
    item.checked = checked;
    return item;
}
Item separator() { return {.kind = Kind::separator}; }
Item submenu(std::string label, std::vector<Item> items) {
    return {.label = std::move(label), .kind = Kind::submenu, .submenu = std::move(items)};
}

// A command with a fixed argument: the callable keeps its own copy of the value, taken now.
// A method that takes the menu event itself.
Command method(void (MainFrame::*handler)(wxCommandEvent&)) { return handler; }

template <class Arg>
Command with(void (MainFrame::*method)(Arg), std::decay_t<Arg> value) {
    return [method, value](MainFrame& frame, wxCommandEvent&) { (frame.*method)(value); };
}

// Loop tables: one item per row, each bound to its own row's value.
struct Choice {
    const char* label;
    const char* value;
};

const Choice CLASSROOM_KINDS[] = {
    {"Question", "question"},           {"Bullet/list block", "list"},
    {"Clock", "clock"},                 {"Date", "date"},
    {"Traffic light", "traffic_light"}, {"Progress bar", "progress"},
    {"Reveal/hide card", "reveal"},     {"Scoreboard", "scoreboard"},
    {"Random pupil picker", "random_picker"},
};

const Choice TEMPLATE_ITEMS[] = {
    {"Starter", "starter"},
    {"Independent work", "independent"},
    {"Discussion", "discussion"},
    {"Plenary", "plenary"},
};

struct Step {
    const char* label;
    double value;
};

const Step NUDGE_STEPS[] = {
    {"Fine - half percent", 0.005},
    {"Normal - one percent", 0.01},
    {"Medium - two and a half percent", 0.025},
    {"Large - five percent", 0.05},
};

std::vector<Item> classroom_items() {
    std::vector<Item> items;
    for (const Choice& row : CLASSROOM_KINDS) {
        items.push_back(fresh(std::string("Add ") + row.label, with(&MainFrame::on_add_classroom_component, row.value)));
    }
    return items;
}

std::vector<Item> template_items() {
    std::vector<Item> items;
    for (const Choice& row : TEMPLATE_ITEMS) {
        items.push_back(fresh(row.label, with(&MainFrame::on_add_template, row.value)));
    }
    return items;
}

std::vector<Item> nudge_items() {
    std::vector<Item> items;
    for (const Step& row : NUDGE_STEPS) {
        const double step = row.value;
        // Exact equality: the mark shows the step in use.
        items.push_back(radio(fresh(row.label, with(&MainFrame::on_set_nudge_step, step)),
                              [step](const MainFrame& f) { return f.nudge_step == step; }));
    }
    return items;
}

const Command CLOSE = [](MainFrame& frame, wxCommandEvent&) { frame.Close(); };

// The neighbour boards, worked out when the command runs; the switch clamps at the ends.
const Command PREVIOUS_BOARD = [](MainFrame& frame, wxCommandEvent&) {
    frame.switch_board(frame.lesson->current_index - 1);
};
const Command NEXT_BOARD = [](MainFrame& frame, wxCommandEvent&) {
    frame.switch_board(frame.lesson->current_index + 1);
};

std::vector<Menu> menu_tables() {
    using F = MainFrame;
    return {
        {"&File",
         {
             stock("&New lesson\tCtrl+N", wxID_NEW, method(&F::on_new_lesson)),
             stock("&Open\tCtrl+O", wxID_OPEN, method(&F::on_open)),
             stock("&Save\tCtrl+S", wxID_SAVE, method(&F::on_save)),
             own("Save &As\tCtrl+Shift+S", &F::id_save_as, method(&F::on_save_as)),
             own("Export lesson outline as text", &F::id_export_outline, method(&F::on_export_outline)),
             submenu("Export current board as",
                     {
                         own("PNG image", &F::id_export_board_png, with(&F::on_export_board, "png")),
                         own("JPEG image", &F::id_export_board_jpeg, with(&F::on_export_board, "jpeg")),
                         own("PDF", &F::id_export_board_pdf, with(&F::on_export_board, "pdf")),
                     }),
             separator(),
             stock("E&xit", wxID_EXIT, CLOSE),
         }},
        {"&Edit",
         {
             stock("&Undo\tCtrl+Z", wxID_UNDO, method(&F::on_undo)),
             stock("&Redo\tCtrl+Y", wxID_REDO, method(&F::on_redo)),
             separator(),
             stock("Copy selected component\tCtrl+C", wxID_COPY, method(&F::on_copy_component)),
             stock("Paste component\tCtrl+V", wxID_PASTE, method(&F::on_paste_component)),
             own("Save selected component as reusable preset", &F::id_save_preset,
                 method(&F::on_save_component_preset)),
             own("Insert reusable component preset", &F::id_insert_preset,
                 method(&F::on_insert_component_preset)),
             separator(),
             stock("Find in lesson\tCtrl+F", wxID_FIND, method(&F::on_find_lesson)),
         }},
        {"&Add", [] {
             std::vector<Item> items = {
                 own("Add &text\tCtrl+Shift+T", &F::id_add_text, method(&F::on_add_text)),
                 own("Add ta&ble\tCtrl+Shift+B", &F::id_add_table, method(&F::on_add_table)),
                 own("Add ti&mer\tCtrl+Shift+M", &F::id_add_timer, method(&F::on_add_timer)),
                 own("Add &image\tCtrl+Shift+I", &F::id_add_image, method(&F::on_add_image)),
                 separator(),
             };
             for (Item& item : classroom_items()) {
                 items.push_back(std::move(item));
             }
             return items;
         }()},
        {"&Board",
         {
             own("New blank board\tCtrl+Shift+N", &F::id_board_new, method(&F::on_new_board)),
             own("Duplicate board\tCtrl+D", &F::id_board_duplicate,
                 method(&F::on_duplicate_board)),
             own("Delete board", &F::id_board_delete, method(&F::on_delete_board)),
             own("Rename board\tF2", &F::id_board_rename, method(&F::on_rename_board)),
             separator(),
             own("Move board earlier", &F::id_board_up, with(&F::on_move_board, -1)),
             own("Move board later", &F::id_board_down, with(&F::on_move_board, 1)),
             separator(),
             own("Previous board\tPageUp", &F::id_board_previous, PREVIOUS_BOARD),
             own("Next board\tPageDown", &F::id_board_next, NEXT_BOARD),
             separator(),
             own("Private teacher notes\tCtrl+Alt+N", &F::id_teacher_notes, method(&F::on_teacher_notes)),
             submenu("Add from template", template_items()),
         }},
        {"&Layout",
         {
             own("Top left", &F::id_place_top_left, with(&F::on_place_selected, "top-left")),
             own("Top centre", &F::id_place_top, with(&F::on_place_selected, "top-centre")),
             own("Top right", &F::id_place_top_right, with(&F::on_place_selected, "top-right")),
             own("Middle left", &F::id_place_left, with(&F::on_place_selected, "middle-left")),
             own("Centre", &F::id_place_centre, with(&F::on_place_selected, "centre")),
             own("Middle right", &F::id_place_right, with(&F::on_place_selected, "middle-right")),
             own("Bottom left", &F::id_place_bottom_left, with(&F::on_place_selected, "bottom-left")),
             own("Bottom centre", &F::id_place_bottom, with(&F::on_place_selected, "bottom-centre")),
             own("Bottom right", &F::id_place_bottom_right, with(&F::on_place_selected, "bottom-right")),
             separator(),
             own("Full width", &F::id_full_width, method(&F::on_full_width)),
             submenu("Nudge step", nudge_items()),
             separator(),
             submenu("Multiple selected components",
                     {
                         own("Align left", &F::id_align_left, with(&F::on_align_selected, "left")),
                         own("Align horizontal centres", &F::id_align_centre, with(&F::on_align_selected, "centre")),
                         own("Align right", &F::id_align_right, with(&F::on_align_selected, "right")),
                         own("Align top", &F::id_align_top, with(&F::on_align_selected, "top")),
                         own("Align vertical centres", &F::id_align_middle, with(&F::on_align_selected, "middle")),
                         own("Align bottom", &F::id_align_bottom, with(&F::on_align_selected, "bottom")),
                         separator(),
                         own("Make same width as first selected", &F::id_same_width, with(&F::on_same_size_selected, "width")),
                         own("Make same height as first selected", &F::id_same_height, with(&F::on_same_size_selected, "height")),
                         own("Make same size as first selected", &F::id_same_size, with(&F::on_same_size_selected, "both")),
                         separator(),
                         own("Distribute horizontally", &F::id_distribute_h, with(&F::on_distribute_selected, "horizontal")),
                         own("Distribute vertically", &F::id_distribute_v, with(&F::on_distribute_selected, "vertical")),
                     }),
             separator(),
             own("Maximum text size that fits\tCtrl+Shift+F", &F::id_auto_fit, method(&F::on_auto_fit_selected)),
             own("Toggle text wrapping", &F::id_toggle_wrap, method(&F::on_toggle_wrap_selected)),
             separator(),
             submenu("Layer order",
                     {
                         own("Bring forward", &F::id_bring_forward, with(&F::on_layer_order, "forward")),
                         own("Send backward", &F::id_send_backward, with(&F::on_layer_order, "backward")),
                         own("Bring to front", &F::id_bring_front, with(&F::on_layer_order, "front")),
                         own("Send to back", &F::id_send_back, with(&F::on_layer_order, "back")),
                     }),
         }},
        {"&Accessibility",
         {
             check("Screen reader mode", &F::id_sr_mode,
                   [](const F& f) { return f.settings->screen_reader_mode; }, method(&F::on_toggle_sr_mode)),
             own("Check board &visibility\tCtrl+Shift+V", &F::id_visibility, method(&F::on_check_visibility)),
             own("What are they seeing?\tF8", &F::id_describe, method(&F::on_describe)),
             own("Teacher-only board summary\tF7", &F::id_teacher_summary, method(&F::on_teacher_summary)),
             separator(),
             submenu("Editing overflow policy",
                     {
                         radio(own("Prevent overflow", &F::id_overflow_prevent,
                                   with(&F::on_set_overflow_policy, "prevent")),
                               [](const F& f) { return f.settings->overflow_policy == "prevent"; }),
                         radio(own("Warn but allow overflow", &F::id_overflow_warn,
                                   with(&F::on_set_overflow_policy, "warn")),
                               [](const F& f) { return f.settings->overflow_policy == "warn"; }),
                         radio(own("Allow overflow silently", &F::id_overflow_allow,
                                   with(&F::on_set_overflow_policy, "allow")),
                               [](const F& f) { return f.settings->overflow_policy == "allow"; }),
                     }),
         }},
        {"&Presentation",
         {
             own("Show / bring forward pupil view\tF5", &F::id_present, method(&F::on_present)),
             own("Hide pupil view\tShift+F5", &F::id_hide_presentation,
                 method(&F::on_hide_presentation)),
             own("Window pupil view", &F::id_window_presentation,
                 method(&F::on_window_presentation)),
             own("Maximise pupil view", &F::id_maximize_presentation,
                 method(&F::on_maximize_presentation)),
             separator(),
             own("Private presenter console\tF6", &F::id_presenter_console,
                 method(&F::on_presenter_console)),
             own("Choose pupil display...", &F::id_presentation_display,
                 method(&F::on_choose_presentation_display)),
             check("Adapt board to display instead of preserving 16:9", &F::id_adapt_display,
                   [](const F& f) { return f.settings->adapt_board_to_display; },
                   method(&F::on_toggle_adapt_display)),
         }},
        {"&Help",
         {
             own("Keyboard commands\tF1", &F::id_keyboard_help, method(&F::on_keyboard_help)),
             own("Check lesson integrity", &F::id_integrity_check, method(&F::on_integrity_check)),
         }},
    };
}

}  // namespace

namespace {

int id_for(MainFrame& frame, const Item& item) {
    if (item.field) {
        frame.*item.field = wxWindow::NewControlId();
        return frame.*item.field;
    }
    return item.stock_id != wxID_NONE ? item.stock_id : wxWindow::NewControlId();
}

struct Binding {
    int id;
    Command command;
};

// A submenu is filled completely before it is appended to its parent.
wxMenu* fill(MainFrame& frame, const std::vector<Item>& items, std::vector<Binding>& bindings) {
    auto* menu = new wxMenu();
    for (const Item& item : items) {
        switch (item.kind) {
            case Kind::separator: menu->AppendSeparator(); continue;
            case Kind::submenu: menu->AppendSubMenu(fill(frame, item.submenu, bindings), item.label); continue;
            case Kind::command: keep_label_as_given(menu->Append(id_for(frame, item), wxString::FromUTF8(item.label))); break;
            case Kind::check: menu->AppendCheckItem(id_for(frame, item), wxString::FromUTF8(item.label)); break;
            case Kind::radio: menu->AppendRadioItem(id_for(frame, item), wxString::FromUTF8(item.label)); break;
        }
        const int id = menu->FindItemByPosition(menu->GetMenuItemCount() - 1)->GetId();
        if (item.kind == Kind::check) {
            menu->Check(id, item.checked(frame));
        } else if (item.kind == Kind::radio && item.checked && item.checked(frame)) {
            menu->Check(id, true);
        }
        if (item.command) {
            bindings.push_back({id, item.command});
        }
    }
    return menu;
}

}  // namespace

void MainFrame::build_menu() {
    auto* bar = new wxMenuBar();
    std::vector<Binding> bindings;
    for (const Menu& menu : menu_tables()) {
        bar->Append(fill(*this, menu.items, bindings), menu.title);
    }
    SetMenuBar(bar);
    for (Binding& binding : bindings) {
        Bind(wxEVT_MENU,
             [this, command = std::move(binding.command)](wxCommandEvent& event) {
                 command(*this, event);
             },
             binding.id);
    }
}

}  // namespace lumora
