#include "components/font_size_field.h"

#include <type_traits>

#include "components/visit.h"

namespace lumora {

namespace {

// Every kind is asked whether it declares the field, so a kind that gains one is found too.
template <class Component>
auto* field_of(Component& component) {
    using Pointer = std::conditional_t<std::is_const_v<Component>, const std::int64_t*, std::int64_t*>;
    return visit(component, [](auto& kind) -> Pointer {
        if constexpr (requires { kind.font_size; }) {
            return &kind.font_size;
        } else {
            return nullptr;
        }
    });
}

}  // namespace

std::int64_t* font_size_field(BoardComponent& component) { return field_of(component); }

const std::int64_t* font_size_field(const BoardComponent& component) { return field_of(component); }

}  // namespace lumora
