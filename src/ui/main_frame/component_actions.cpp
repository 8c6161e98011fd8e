/*
 * Applies small actions to a single component and returns the sentence that tells the user the
 * result. State is changed first and the sentence is built afterwards; recording and showing the
 * change are left to the caller.
 */
#include "ui/main_frame/component_actions.h"

#include <algorithm>

#include "components/font_size_field.h"

namespace lumora::component_actions {

std::string toggle_timer(TimerComponent& timer) {
    timer.toggle();
    return timer.running ? "Timer started." : "Timer paused.";
}

std::string reset_timer(TimerComponent& timer) {
    timer.reset();
    return "Timer reset.";
}

std::string light_sentence(const TrafficLightComponent& light) {
    return "Traffic light " + std::string(state_text(light.state)) + ".";
}

std::string flip_card(RevealComponent& card) {
    card.revealed = !card.revealed;
    return card.revealed ? "Answer revealed." : "Answer hidden.";
}

std::string choose_pupil(RandomPickerComponent& picker) {
    const std::string choice = picker.choose();
    return choice.empty() ? "No pupil names are configured." : "Selected " + choice + ".";
}

std::string set_progress(ProgressComponent& bar, std::int64_t value) {
    // Stored as given, so the caller keeps the value in range.
    bar.value = value;
    return bar.label_text + " " + std::to_string(bar.value) + " percent.";
}

std::optional<std::string> step_text_size(BoardComponent& component, int delta) {
    std::int64_t* size = font_size_field(component);
    // Null means a component without a text size; nullopt tells the caller nothing changed.
    if (!size) {
        return std::nullopt;
    }
    *size = std::max<std::int64_t>(SMALLEST_TEXT_SIZE, std::min<std::int64_t>(LARGEST_TEXT_SIZE, *size + delta));
    // At a limit the sentence repeats the unchanged size.
    return "Text size " + std::to_string(*size) + " point.";
}

}  // namespace lumora::component_actions
