#pragma once
// What the commands that act on the selected component say when there is none to act on. Each
// is said by several commands, and a teacher learns one sentence for one situation.

namespace lumora {

inline constexpr const char* NO_COMPONENT_SELECTED = "No component selected.";
inline constexpr const char* SELECT_TEXT_COMPONENT_FIRST = "Select a text component first.";

}  // namespace lumora
