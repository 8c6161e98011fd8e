// The keys of a dictionary form in their order, which the files keep.
#pragma once

#include <string>
#include <vector>

#include "core/fields.h"

namespace lumora::testing {

inline std::vector<std::string> keys_of(const Fields& map) {
    std::vector<std::string> out;
    for (const auto& item : map.items()) {
        out.push_back(item.key());
    }
    return out;
}

}  // namespace lumora::testing
