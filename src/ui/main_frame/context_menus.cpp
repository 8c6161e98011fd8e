// The component and board context menus, built afresh as tables of rows each time they open,
// and the three ways they open: the component list's context-menu event, the list's menu keys
// (component_keys.cpp) and a right press on the editor preview. The menu code speaks nothing
// and moves no focus; what an entry says is its command's.
#include "ui/main_frame/main_frame.h"

#include <wx/dcclient.h>

#include "components/font_size_field.h"
#include "components/visit.h"
#include "core/pytext.h"
#include "services/layout/layout.h"
#include "services/layout/measure.h"
#include "ui/main_frame/classroom_kinds.h"
#include "ui/main_frame/command_table.h"
#include "ui/main_frame/component_actions.h"
#include "ui/menus/popup_menu_rows.h"
#include "ui/presentation/board_canvas.h"

namespace lumora {

using Rows = std::vector<MenuRow>;

struct ContextMenuTables {
    static Rows component(MainFrame& f, const ComponentPtr& c);
    static Rows board(MainFrame& f);

private:
    static Rows position(MainFrame& f);
    static Rows nudge(MainFrame& f, double step);
    static Rows size(MainFrame& f, const ComponentPtr& c, double step);
    static Rows kind_section(MainFrame& f, const ComponentPtr& c);
    static Rows text_section(MainFrame& f, const TextComponent& text);
    static Rows timer_section(MainFrame& f, const std::shared_ptr<TimerComponent>& timer);
    static Rows image_section(MainFrame& f, const std::shared_ptr<ImageComponent>& image);
    static Rows light_section(MainFrame& f, const std::shared_ptr<TrafficLightComponent>& light);
    static Rows progress_section(MainFrame& f, const std::shared_ptr<ProgressComponent>& bar);
    static Rows reveal_section(MainFrame& f, const std::shared_ptr<RevealComponent>& card);
    static Rows picker_section(MainFrame& f, const std::shared_ptr<RandomPickerComponent>& picker);
    static Rows table_section(MainFrame& f, const std::shared_ptr<TableComponent>& table);
};

namespace {

// The command table's row of this menu item id, as a context-menu entry.
MenuRow entry(MainFrame& f, int id, std::string label = {}) {
    return context_entry(f, *command_with_id(f, id), std::move(label));
}

MenuRow list_entry(MainFrame& f, int code) { return context_entry(f, *list_command(code)); }

// A step on one axis, in nudge steps.
struct AxisStep {
    const char* label;
    int x;
    int y;
};

const AxisStep NUDGES[] = {{"Left", -1, 0}, {"Right", 1, 0}, {"Up", 0, -1}, {"Down", 0, 1}};
const AxisStep RESIZES[] = {{"Wider", 1, 0}, {"Narrower", -1, 0}, {"Taller", 0, 1}, {"Shorter", 0, -1}};

// A choice among a field's values: every entry is a check item with exactly the current value
// checked, so that choosing the checked one still runs (a radio item already checked sends
// nothing when chosen).
template <class Value, std::size_t N, class Set>
Rows menu_choice_rows(const std::array<std::pair<std::string_view, Value>, N>& order,
                      Value current, Set set) {
    Rows rows;
    for (const auto& [text, value] : order) {
        const std::string name(text);
        rows.push_back(check_row(text::title_case(name), value == current,
                                 [set, name, value = value] { set(value, name); }));
    }
    return rows;
}

// The first letter in upper case, as the choice labels show their value.
const std::array<std::pair<std::string_view, TimerComponent::VisualStyle>, 4> STYLE_ORDER{{
    {"sand", TimerComponent::VisualStyle::sand},
    {"bar", TimerComponent::VisualStyle::bar},
    {"circle", TimerComponent::VisualStyle::circle},
    {"digital", TimerComponent::VisualStyle::digital},
}};
const std::array<std::pair<std::string_view, ImageComponent::FitMode>, 3> FIT_ORDER{{
    {"contain", ImageComponent::FitMode::contain},
    {"cover", ImageComponent::FitMode::cover},
    {"stretch", ImageComponent::FitMode::stretch},
}};
const std::array<std::pair<std::string_view, TrafficLightState>, 3> STATE_ORDER{{
    {"red", TrafficLightState::Red},
    {"amber", TrafficLightState::Amber},
    {"green", TrafficLightState::Green},
}};

const std::int64_t PROGRESS_VALUES[] = {0, 25, 50, 75, 100};

struct TimerAction {
    const char* label;
    const char* key;
};

const TimerAction TIMER_ACTIONS[] = {
    {"Start / pause", "toggle"},
    {"Reset", "reset"},
    {"Add one minute", "plus"},
    {"Remove one minute", "minus"},
};

}  // namespace

Rows ContextMenuTables::position(MainFrame& f) {
    Rows rows;
    for (const CommandChoice& place : PLACES) {
        rows.push_back(entry(f, f.*place.field));
    }
    return rows;
}

// The step is the nudge step as it is now; a later change is seen by the next popup.
Rows ContextMenuTables::nudge(MainFrame& f, double step) {
    Rows rows;
    for (const AxisStep& s : NUDGES) {
        const double dx = s.x * step;
        const double dy = s.y * step;
        rows.push_back(command_row(s.label, [&f, dx, dy] { f.context_move(dx, dy); }));
    }
    return rows;
}

Rows ContextMenuTables::size(MainFrame& f, const ComponentPtr& c, double step) {
    Rows rows;
    for (const AxisStep& s : RESIZES) {
        const double dw = s.x * step;
        const double dh = s.y * step;
        rows.push_back(command_row(s.label, [&f, dw, dh] { f.context_resize(dw, dh); }));
    }
    rows.push_back(separator_row());
    rows.push_back(entry(f, f.id_full_width));
    if (font_size_field(*c)) {
        rows.push_back(separator_row());
        for (const int delta : {2, -2}) {
            rows.push_back(command_row(delta > 0 ? "Increase text size" : "Decrease text size", [&f, c, delta] {
                f.context_change(*c, [&c, delta] { return component_actions::step_text_size(*c, delta); });
            }));
        }
    }
    return rows;
}

Rows ContextMenuTables::component(MainFrame& f, const ComponentPtr& c) {
    const double step = f.nudge_step;
    Rows rows = {
        list_entry(f, WXK_RETURN),
        command_row("Properties...", [&f, c] { f.on_component_properties(c); }),
        list_entry(f, 'X'),
        submenu_row("Position", position(f)),
        submenu_row("Nudge", nudge(f, step)),
        submenu_row("Size", size(f, c, step)),
        separator_row(),
        entry(f, wxID_COPY),
        command_row("Duplicate component", [&f, c] { f.duplicate_component(c); }),
        list_entry(f, WXK_DELETE),
        separator_row(),
    };
    for (const CommandChoice& layer : LAYERS) {
        rows.push_back(entry(f, f.*layer.field));
    }
    for (MenuRow& row : kind_section(f, c)) {
        rows.push_back(std::move(row));
    }
    return rows;
}

// At most one section applies: every kind is its own class. A clock and a scoreboard have none;
// a question, a list and a date only the text-size entries of "Size".
Rows ContextMenuTables::kind_section(MainFrame& f, const ComponentPtr& c) {
    // The section's actions keep the component alive through the popup.
    auto held = [&c]<class T>(T& kind) { return std::shared_ptr<T>(c, &kind); };
    return visit(*c, overloaded{
        [&](TextComponent& t) { return text_section(f, t); },
        [&](TimerComponent& t) { return timer_section(f, held(t)); },
        [&](ImageComponent& i) { return image_section(f, held(i)); },
        [&](TrafficLightComponent& l) { return light_section(f, held(l)); },
        [&](ProgressComponent& p) { return progress_section(f, held(p)); },
        [&](RevealComponent& r) { return reveal_section(f, held(r)); },
        [&](RandomPickerComponent& p) { return picker_section(f, held(p)); },
        [&](TableComponent& t) { return table_section(f, held(t)); },
        [](BoardComponent&) { return Rows{}; },
    });
}

Rows ContextMenuTables::text_section(MainFrame& f, const TextComponent& text) {
    return {
        separator_row(),
        entry(f, f.id_auto_fit),
        entry(f, f.id_toggle_wrap,
              std::string("Turn text wrapping ") + (text.wrap_mode == "wrap" ? "off" : "on")),
    };
}

Rows ContextMenuTables::timer_section(MainFrame& f, const std::shared_ptr<TimerComponent>& timer) {
    Rows actions;
    for (const TimerAction& action : TIMER_ACTIONS) {
        const std::string key = action.key;
        actions.push_back(
            command_row(action.label, [&f, timer, key] { f.context_timer_action(timer, key); }));
    }
    auto set = [&f, timer](TimerComponent::VisualStyle style, const std::string& name) {
        f.context_change(*timer, [&] {
            timer->visual_style = style;
            return std::optional("Timer style " + name + ".");
        });
    };
    actions.push_back(
        submenu_row("Visual style", menu_choice_rows(STYLE_ORDER, timer->visual_style, set)));
    return {submenu_row("Timer actions", std::move(actions))};
}

Rows ContextMenuTables::image_section(MainFrame& f, const std::shared_ptr<ImageComponent>& image) {
    auto set = [&f, image](ImageComponent::FitMode mode, const std::string& name) {
        f.context_change(*image, [&] {
            image->fit_mode = mode;
            return std::optional("Image fit mode " + name + ".");
        });
    };
    return {submenu_row("Image fit", menu_choice_rows(FIT_ORDER, image->fit_mode, set))};
}

Rows ContextMenuTables::light_section(MainFrame& f,
                                      const std::shared_ptr<TrafficLightComponent>& light) {
    auto set = [&f, light](TrafficLightState state, const std::string&) {
        f.context_change(*light, [&] {
            light->state = state;
            return std::optional(component_actions::light_sentence(*light));
        });
    };
    return {submenu_row("Traffic light state", menu_choice_rows(STATE_ORDER, light->state, set))};
}

// The label is read when the value is chosen, so a renamed bar speaks its new label.
Rows ContextMenuTables::progress_section(MainFrame& f,
                                         const std::shared_ptr<ProgressComponent>& bar) {
    Rows values;
    for (const std::int64_t value : PROGRESS_VALUES) {
        values.push_back(command_row(std::to_string(value) + "%", [&f, bar, value] {
            f.context_change(*bar, [&] { return std::optional(component_actions::set_progress(*bar, value)); });
        }));
    }
    return {submenu_row("Set progress", std::move(values))};
}

// The flag is read afresh when the entry is chosen.
Rows ContextMenuTables::reveal_section(MainFrame& f, const std::shared_ptr<RevealComponent>& card) {
    return {command_row(card->revealed ? "Hide answer" : "Reveal answer", [&f, card] {
        f.context_change(*card, [&] { return std::optional(component_actions::flip_card(*card)); });
    })};
}

Rows ContextMenuTables::picker_section(MainFrame& f,
                                       const std::shared_ptr<RandomPickerComponent>& picker) {
    // Said without the visibility warning, as the list's Space key says it.
    return {command_row("Choose a pupil now", [&f, picker] {
        f.context_change(*picker, [&] { return std::optional(component_actions::choose_pupil(*picker)); }, false);
    })};
}

// The remembered cell as it is now, shown one-based and handed to the quick actions unchanged.
Rows ContextMenuTables::table_section(MainFrame& f, const std::shared_ptr<TableComponent>& table) {
    const auto [row, column] = f.context_table_cell;
    const std::string r = std::to_string(row + 1);
    const std::string c = std::to_string(column + 1);
    auto quick = [&f, table, row, column](const char* action) {
        const std::string key = action;
        return [&f, table, key, row, column] { f.table_quick_action(table, key, row, column); };
    };
    return {
        separator_row(),
        command_row("Edit table", [&f, table] { f.on_edit_table_grid(table); }),
        command_row("Legacy table editor", [&f, table] { f.on_edit_table_legacy(table); }),
        separator_row(),
        command_row("Toggle highlight cell " + r + ", " + c, quick("cell-highlight")),
        command_row("Toggle highlight row " + r, quick("row-highlight")),
        command_row("Toggle highlight column " + c, quick("column-highlight")),
        separator_row(),
        command_row("Add row after", quick("add-row")),
        command_row("Delete row", quick("remove-row")),
        command_row("Add column after", quick("add-column")),
        command_row("Delete column", quick("remove-column")),
        separator_row(),
        command_row("Split overflowing rows to next board",
                    [&f, table] { f.on_split_table(table); }),
        separator_row(),
        command_row("Import table from CSV or Excel",
                    [&f, table] { f.on_import_table_file(table); }),
        command_row("Export table to CSV or Excel",
                    [&f, table] { f.on_export_table_file(table); }),
    };
}

// The four basic adds are the Add menu's rows; the classroom kinds take their own labels.
Rows ContextMenuTables::board(MainFrame& f) {
    Rows adds;
    for (const int id : {int(f.id_add_text), int(f.id_add_table), int(f.id_add_timer), int(f.id_add_image)}) {
        adds.push_back(entry(f, id));
    }
    for (const ClassroomKindEntry& kind : classroom_kinds()) {
        const std::string tag = kind.tag;
        adds.push_back(command_row(kind.context_label, [&f, tag] { f.on_add_classroom_component(tag); }));
    }
    return {
        submenu_row("Add component", std::move(adds)),
        separator_row(),
        entry(f, f.id_visibility),
        entry(f, f.id_describe),
    };
}

void MainFrame::show_component_context_menu(const ComponentPtr& component) {
    show_popup(*this, popup_menus(), ContextMenuTables::component(*this, component),
               "Actions for " + component->label());
}

void MainFrame::show_board_context_menu() {
    show_popup(*this, popup_menus(), ContextMenuTables::board(*this),
               "Actions for board " + board->name);
}

// Menu key, Shift+F10 or a right click on the list; the event goes no further.
void MainFrame::on_component_list_context_menu(wxContextMenuEvent&) {
    if (const ComponentPtr component = selected_component()) {
        show_component_context_menu(component);
    } else {
        show_board_context_menu();
    }
}

// The clicked component becomes the one selected row; the preview's highlight stays until the
// next refresh. On a table the cell under the pointer is remembered for the table entries.
void MainFrame::on_canvas_context(const ComponentPtr& component, const wxPoint& point,
                                  const std::optional<wxRect>& rect) {
    if (!component) {
        show_board_context_menu();
        return;
    }
    select_component_object(component);
    if (const auto table = as_kind<TableComponent>(component); table && rect) {
        wxClientDC dc(preview);
        DcMeasurer measurer(dc);
        for (const TableCellLayout& cell : layout_table(measurer, *table, *rect).cells) {
            if (cell.rect.Contains(point)) {
                context_table_cell = {cell.row, cell.column};
                break;
            }
        }
    }
    show_component_context_menu(component);
}

}  // namespace lumora
