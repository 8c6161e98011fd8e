/*
 * Finds a component's font size by testing at compile time whether its concrete kind has a
 * font_size member.
 */
#include "components/font_size.h"

#include "components/visit.h"

namespace lumora {

std::int64_t* font_size_field(BoardComponent& component) {
    return visit(component, [](auto& kind) -> std::int64_t* {
        if constexpr (requires { kind.font_size; }) {
            return &kind.font_size;
        } else {
            return nullptr;
        }
    });
}

const std::int64_t* font_size_field(const BoardComponent& component) {
    // The cast only reuses the lookup; the result is const again.
    return font_size_field(const_cast<BoardComponent&>(component));
}

}  // namespace lumora
