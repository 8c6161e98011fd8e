#pragma once
// Moving one component within a board's component list, whose order is the stacking order:
// the first entry is at the back, the last at the front. Each move answers whether the order
// changed; a component already at that end is no error. A component that is not in the list
// throws ValueError "Component is not on this board." before anything changes.
#include <vector>

#include "components/models.h"

namespace lumora {

bool bring_forward(std::vector<ComponentPtr>& components, const BoardComponent& component);
bool send_backward(std::vector<ComponentPtr>& components, const BoardComponent& component);
bool bring_to_front(std::vector<ComponentPtr>& components, const BoardComponent& component);
bool send_to_back(std::vector<ComponentPtr>& components, const BoardComponent& component);

}  // namespace lumora
