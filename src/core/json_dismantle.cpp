// Letting go of a tree when there is no memory left to do it the library's way.
#include "core/json_text.h"

#include <array>

namespace lumora::json {

// Each value let go here is a scalar or an empty container; the path down is kept in a fixed
// array (the reader nests no deeper).
void dismantle(Fields& root) noexcept {
    using Base = Fields::object_t::Container;
    const auto last_child = [](Fields& node) -> Fields* {
        if (node.is_array()) {
            auto& arr = node.get_ref<Fields::array_t&>();
            return arr.empty() ? nullptr : &arr.back();
        }
        if (node.is_object()) {
            Base& obj = node.get_ref<Fields::object_t&>();
            return obj.empty() ? nullptr : &obj.back().second;
        }
        return nullptr;
    };
    std::array<Fields*, MAX_DEPTH + 2> path{};
    std::size_t depth = 0;
    path[depth++] = &root;
    while (depth > 0) {
        Fields& node = *path[depth - 1];
        Fields* child = last_child(node);
        if (!child) {
            --depth;
            continue;
        }
        if (last_child(*child) && depth < path.size()) {
            path[depth++] = child;
            continue;
        }
        if (node.is_array()) {
            node.get_ref<Fields::array_t&>().pop_back();
        } else {
            node.get_ref<Fields::object_t&>().Base::pop_back();
        }
    }
}

}  // namespace lumora::json
