// Exact copies of components, made as their own kind.
#include <memory>
#include <type_traits>

#include "components/visit.h"

namespace lumora {

ComponentPtr BoardComponent::clone() const {
    return visit(*this, [](const auto& kind) -> ComponentPtr {
        return std::make_shared<std::remove_cvref_t<decltype(kind)>>(kind);
    });
}

}  // namespace lumora
