#pragma once
// What the component list's keys and the component context menu both do to one component, each
// change with the sentence it says. The two places differ in how they find the component and
// what they leave selected, not in what an action does or says.
#include <cstdint>
#include <optional>
#include <string>

#include "components/components.h"

namespace lumora::component_actions {

// "Timer started." or "Timer paused."
std::string toggle_timer(TimerComponent& timer);
std::string reset_timer(TimerComponent& timer);
// The light's state as it now is.
std::string light_sentence(const TrafficLightComponent& light);
// Shows or hides the answer, as the card does not now.
std::string flip_card(RevealComponent& card);
std::string choose_pupil(RandomPickerComponent& picker);
// The bar set to this value, read with the bar's label as it is now.
std::string set_progress(ProgressComponent& bar, std::int64_t value);
// The text size by this many points, kept within the sizes a board shows; none when the
// component has no text size.
std::optional<std::string> step_text_size(BoardComponent& component, int delta);

}  // namespace lumora::component_actions
