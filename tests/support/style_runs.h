#pragma once
// Style runs of one kind each, as the tests of rich text write them.
#include <cstdint>
#include <optional>
#include <string>

#include "components/models_text.h"

namespace lumora::testing {

inline const std::string YELLOW = "#FFFF00";

inline TextStyleSpan bold_run(std::int64_t s, std::int64_t e) { return {s, e, true}; }
inline TextStyleSpan highlight_run(std::int64_t s, std::int64_t e, std::string colour = YELLOW) {
    return {s, e, false, false, false, std::nullopt, std::move(colour)};
}
inline TextStyleSpan sized_run(std::int64_t s, std::int64_t e, std::int64_t size) {
    return {s, e, false, false, false, std::nullopt, std::nullopt, size};
}

}  // namespace lumora::testing
