#pragma once
// Keyword values and dictionary forms. Key order is kept: files and fingerprints depend on it.
#include <nlohmann/json.hpp>

#include <string_view>

namespace lumora {

using Fields = nlohmann::ordered_json;

// The value of a named field, or nullptr when the key is absent (a present null is not absent).
inline const Fields* find_field(const Fields& named, std::string_view key) {
    if (!named.is_object()) {
        return nullptr;
    }
    auto it = named.find(key);
    return it == named.end() ? nullptr : &*it;
}

// Short name of a value's type, for error texts.
const char* type_name(const Fields& value);

}  // namespace lumora
