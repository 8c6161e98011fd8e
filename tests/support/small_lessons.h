// The smallest lesson worth saving: one board with one text, under a given name.
#pragma once

#include <memory>
#include <string>

#include "components/components.h"

namespace lumora::testing {

inline Lesson named(const std::string& name) {
    auto board = std::make_shared<Board>();
    board->add(std::make_shared<TextComponent>("Hello", Fields{{"id", "aaaaaaaaaa"}}));
    return Lesson({board}, name);
}

}  // namespace lumora::testing
