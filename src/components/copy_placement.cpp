#include "components/copy_placement.h"

#include <algorithm>

namespace lumora {

void place_copy(BoardComponent& copy) {
    copy.x = std::min(std::max(0.0, copy.x + COPY_OFFSET), std::max(0.0, 1.0 - copy.width));
    copy.y = std::min(std::max(0.0, copy.y + COPY_OFFSET), std::max(0.0, 1.0 - copy.height));
}

}  // namespace lumora
