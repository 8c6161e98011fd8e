#include "components/copy_placement.h"

#include <algorithm>
#include <string>

namespace lumora {

ComponentPtr rebuild_component(const Fields& form, std::string_view scratch_board_name) {
    const Fields scratch = {{"name", std::string(scratch_board_name)},
                            {"components", Fields::array({form})}};
    const auto board = Board::from_dict(scratch);
    return board->components.empty() ? nullptr : board->components.front();
}

void place_as_copy(BoardComponent& component) {
    component.id = make_id();
    // Written as min of max, not clamp: the far bound may lie below 0 for an oversized box.
    component.x = std::min(std::max(0.0, component.x + COPY_OFFSET), std::max(0.0, 1.0 - component.width));
    component.y = std::min(std::max(0.0, component.y + COPY_OFFSET), std::max(0.0, 1.0 - component.height));
}

}  // namespace lumora
