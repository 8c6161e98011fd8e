// The keys the component list answers itself, so that the teacher can describe, delete,
// operate, re-time, re-size the text of, move and resize the selected component without leaving
// the list. The rules are tried in order and the first that holds takes the key; any other key
// goes on to the list and the menus.
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>

#include "components/font_size_field.h"
#include "components/visit.h"
#include "platform/list_keys.h"
#include "services/layout/geometry.h"
#include "ui/access/list_cursor.h"
#include "ui/main_frame/command_table.h"
#include "ui/main_frame/component_actions.h"

namespace lumora {

namespace {

// The outcome of a rule's own change. With update the standard road follows (record, refresh
// keeping the selection, the sentence, the warning when asked); without, the sentence alone.
struct Outcome {
    std::string sentence;
    bool update = true;
    bool warn = false;
};

struct Keys {
    int code;
    bool ctrl;
    bool alt;
    bool shift;
};

using KeyTest = bool (*)(const Keys&);
using Condition = bool (*)(const BoardComponent&);
using Action = std::function<Outcome(BoardComponent&, const Keys&, double nudge_step)>;

// What a rule does once it holds: run the command table's row of that key, or change the
// target itself and say what it did.
struct KeyRule {
    KeyTest key;
    Condition condition;  // on the target; there is always one
    int row = 0;          // the key code of the table's row, for a rule without its own action
    Action act{};
};

bool any(const BoardComponent&) { return true; }
template <class Kind>
bool is(const BoardComponent& c) { return is_kind<Kind>(c); }
bool sized(const BoardComponent& c) { return font_size_field(c) != nullptr; }

bool vertical_arrow(int code) { return code == WXK_UP || code == WXK_DOWN; }
bool arrow(int code) { return vertical_arrow(code) || code == WXK_LEFT || code == WXK_RIGHT; }

Outcome cycle_light(BoardComponent& c, const Keys&, double) {
    auto& light = *as_kind<TrafficLightComponent>(c);
    light.cycle();
    return {component_actions::light_sentence(light)};
}

Outcome flip_card(BoardComponent& c, const Keys&, double) {
    return {component_actions::flip_card(*as_kind<RevealComponent>(c))};
}

Outcome pick_pupil(BoardComponent& c, const Keys&, double) {
    return {component_actions::choose_pupil(*as_kind<RandomPickerComponent>(c))};
}

Outcome toggle_timer(BoardComponent& c, const Keys&, double) {
    return {component_actions::toggle_timer(*as_kind<TimerComponent>(c))};
}

Outcome reset_timer(BoardComponent& c, const Keys&, double) {
    return {component_actions::reset_timer(*as_kind<TimerComponent>(c))};
}

Outcome adjust_timer(BoardComponent& c, const Keys& keys, double) {
    auto& timer = *as_kind<TimerComponent>(c);
    timer.adjust(keys.code == WXK_UP ? 60 : -60);
    // Whole seconds, an exact half to the even neighbour.
    const auto left = static_cast<std::int64_t>(std::nearbyint(timer.current_remaining()));
    return {"Timer " + std::to_string(left / 60) + " minutes " + std::to_string(left % 60) +
            " seconds remaining."};
}

Outcome step_progress(BoardComponent& c, const Keys& keys, double) {
    auto& bar = *as_kind<ProgressComponent>(c);
    const std::int64_t value = bar.value + (keys.code == WXK_UP ? 5 : -5);
    return {component_actions::set_progress(bar, std::max<std::int64_t>(0, std::min<std::int64_t>(100, value)))};
}

// Only for a component with a text size (the rule's condition).
Outcome step_text_size(BoardComponent& c, const Keys& keys, double) {
    return {*component_actions::step_text_size(c, keys.code == ']' ? 2 : -2), true, true};
}

// Left and Up take away a step, Right and Down add one; Shift resizes instead of moving.
Outcome nudge(BoardComponent& c, const Keys& keys, double step) {
    const double dx = keys.code == WXK_LEFT ? -step : keys.code == WXK_RIGHT ? step : 0.0;
    const double dy = keys.code == WXK_UP ? -step : keys.code == WXK_DOWN ? step : 0.0;
    const GeometryChange change = keys.shift ? resize(c, dx, dy) : move(c, dx, dy);
    if (!change.changed()) {
        return {"Cannot move or resize further. " + change.message() + ".", false};
    }
    return {std::string(keys.shift ? "Resized " : "Moved ") + c.kind + ". " + change.message() + ".", true, true};
}

// In the order they are tried. Character keys are tested by their codes: GTK reports letters
// in upper case, other platforms may not.
const KeyRule KEY_RULES[] = {
    {[](const Keys& k) { return (k.code == 'X' || k.code == 'x') && !k.ctrl && !k.alt; }, any, 'X'},
    {[](const Keys& k) { return k.code == WXK_DELETE; }, any, WXK_DELETE},
    // GTK turns Enter on a selected row into the list's activation before any key hook sees it.
    {[](const Keys& k) { return k.code == WXK_RETURN || k.code == WXK_NUMPAD_ENTER; }, any, WXK_RETURN},
    {[](const Keys& k) { return k.code == WXK_SPACE; }, is<TrafficLightComponent>, 0, cycle_light},
    {[](const Keys& k) { return k.code == WXK_SPACE; }, is<RevealComponent>, 0, flip_card},
    {[](const Keys& k) { return k.code == WXK_SPACE; }, is<RandomPickerComponent>, 0, pick_pupil},
    {[](const Keys& k) { return k.code == WXK_SPACE; }, is<TimerComponent>, 0, toggle_timer},
    {[](const Keys& k) { return k.code == 'R' || k.code == 'r'; }, is<TimerComponent>, 0, reset_timer},
    {[](const Keys& k) { return vertical_arrow(k.code) && k.ctrl; }, is<TimerComponent>, 0, adjust_timer},
    {[](const Keys& k) { return vertical_arrow(k.code) && k.ctrl; }, is<ProgressComponent>, 0, step_progress},
    {[](const Keys& k) { return (k.code == ']' || k.code == '[') && k.ctrl; }, sized, 0, step_text_size},
    // The Menu key is WXK_MENU on GTK and WXK_WINDOWS_MENU (the Application key) on Windows.
    {[](const Keys& k) { return k.code == WXK_MENU || k.code == WXK_WINDOWS_MENU || (k.code == WXK_F10 && k.shift); }, any, WXK_MENU},
    {[](const Keys& k) { return arrow(k.code) && k.alt; }, any, 0, nudge},
};

const KeyRule* matching_rule(const Keys& keys, const BoardComponent& target) {
    for (const KeyRule& rule : KEY_RULES) {
        if (rule.key(keys) && rule.condition(target)) {
            return &rule;
        }
    }
    return nullptr;
}

// Whether some component has a command of the key.
bool commands_a_component(const Keys& keys) {
    return std::any_of(std::begin(KEY_RULES), std::end(KEY_RULES),
                       [&](const KeyRule& rule) { return rule.key(keys); });
}

std::string key_name(const Keys& keys) {
    std::string name = std::string(keys.ctrl ? "Ctrl+" : "") + (keys.alt ? "Alt+" : "") +
                       (keys.shift ? "Shift+" : "");
    switch (keys.code) {
        case WXK_SPACE: return name + "Space";
        case WXK_UP: return name + "Up";
        case WXK_DOWN: return name + "Down";
        case WXK_LEFT: return name + "Left";
        case WXK_RIGHT: return name + "Right";
        default: return name + static_cast<char>(keys.code > ' ' && keys.code < 127 ? keys.code : '?');
    }
}

// Why a key for one component did nothing while several rows are selected.
std::string acted_on_none(const Keys& keys, const BoardComponent* heard, std::size_t selected) {
    const std::string name = key_name(keys);
    if (!heard) {
        return name + " acts on the focused row, which is not selected; " +
               std::to_string(selected) + " components stay selected.";
    }
    return name + " has no command for " + heard->label() + "; " + std::to_string(selected) +
           " components stay selected.";
}

}  // namespace

bool component_list_takes(int code, bool ctrl, bool alt, bool shift, const BoardComponent& target) {
    return matching_rule({code, ctrl, alt, shift}, target) != nullptr;
}

void MainFrame::on_component_key(wxKeyEvent& event) {
    if (!list_typing_guard_.lets_through(event)) {
        return;
    }
    const Keys keys{event.GetKeyCode(), event.ControlDown(), event.AltDown(), event.ShiftDown()};
    // With several rows selected, a key for one component acts on the row the screen reader
    // read; the table's commands act on the whole selection.
    const std::size_t selected = selected_components().size();
    const ComponentPtr target = heard_component();
    const ComponentPtr first = selected_component();
    const KeyRule* rule = first ? matching_rule(keys, target ? *target : *first) : nullptr;
    if (rule && rule->act && !target) {
        rule = nullptr;
    }
    // Passed on, the key would change the selection behind the teacher's back (Space selects
    // the cursor's row alone): it says why it did nothing instead. Ctrl with Up or Down still
    // moves the selection, as the list reads it.
    if (!rule && selected > 1 && commands_a_component(keys) &&
        !(keys.ctrl && vertical_arrow(keys.code))) {
        announce(acted_on_none(keys, target.get(), selected));
        return;
    }
    if (!rule) {
        // The list would move its cursor alone with Ctrl (or take the cursor's row out of the
        // selection with Ctrl+Space), and the next command would act on a row nobody heard: the
        // selection moves with the cursor instead, as without Ctrl.
        if (keys.ctrl && !keys.alt && !keys.shift &&
            (keys.code == WXK_SPACE || list_cursor::move_as_plain_key(*component_list, keys.code))) {
            return;
        }
        // The list may turn a passed-on key into an activation, which must do nothing of ours.
        list_keys::mark_passed_on();
        event.Skip();
        return;
    }
    if (!rule->act) {
        list_command(rule->row)->run(*this);
        return;
    }
    Outcome outcome;
    const auto act = [&] { outcome = rule->act(*target, keys, nudge_step); };
    if (is_kind<TimerComponent>(*target)) {
        retime_timers(act);
    } else {
        act();
    }
    if (!outcome.update) {
        announce(outcome.sentence);
        return;
    }
    LessonChange change = board_change().say(outcome.sentence).keep_selection();
    finish_command(outcome.warn ? std::move(change).warn() : std::move(change));
}

}  // namespace lumora
