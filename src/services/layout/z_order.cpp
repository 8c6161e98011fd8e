/*
 * Finds a component's position in the list and moves it by swapping or rotating entries. The
 * single steps swap with a neighbour; the moves to an end rotate, so the other components keep
 * their order among themselves. The lookup comes first in each, so a failed one leaves the list
 * untouched.
 */
#include "services/layout/z_order.h"

#include <algorithm>
#include <utility>

#include "core/errors.h"

namespace lumora {

namespace {

// The component itself first; failing that, a record of the same kind and id (a copy of it
// taken from a snapshot of the same board).
std::size_t index_of(const std::vector<ComponentPtr>& components, const BoardComponent& component) {
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (components[i].get() == &component) {
            return i;
        }
    }
    // A separate pass, run only once no address matched; otherwise a record with the same kind and
    // id earlier in the list could be taken for the component itself.
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (components[i]->kind == component.kind && components[i]->id == component.id) {
            return i;
        }
    }
    throw ValueError("Component is not on this board.");
}

}  // namespace

bool bring_forward(std::vector<ComponentPtr>& components, const BoardComponent& component) {
    const std::size_t i = index_of(components, component);
    if (i + 1 >= components.size()) {
        return false;
    }
    std::swap(components[i], components[i + 1]);
    return true;
}

bool send_backward(std::vector<ComponentPtr>& components, const BoardComponent& component) {
    const std::size_t i = index_of(components, component);
    if (i == 0) {
        return false;
    }
    std::swap(components[i], components[i - 1]);
    return true;
}

bool bring_to_front(std::vector<ComponentPtr>& components, const BoardComponent& component) {
    const std::size_t i = index_of(components, component);
    if (i + 1 >= components.size()) {
        return false;
    }
    const auto at = components.begin() + static_cast<std::ptrdiff_t>(i);
    // Moving B in A, B, C, D gives A, C, D, B; a swap with the last entry would also have moved D
    // below C.
    std::rotate(at, at + 1, components.end());
    return true;
}

bool send_to_back(std::vector<ComponentPtr>& components, const BoardComponent& component) {
    const std::size_t i = index_of(components, component);
    if (i == 0) {
        return false;
    }
    const auto at = components.begin() + static_cast<std::ptrdiff_t>(i);
    // Moving C in A, B, C, D gives C, A, B, D; entries after it stay where they are.
    std::rotate(components.begin(), at, at + 1);
    return true;
}

}  // namespace lumora
