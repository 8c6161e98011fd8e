#pragma once
// Closed sets of choice texts held as enums: reading maps a text to its member (the default for
// any other value, never failing), writing gives the same text back.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "core/convert.h"
#include "core/fields.h"
#include "core/pytext.h"

namespace lumora {

template <typename E, std::size_t N>
using ChoiceTable = std::array<std::pair<std::string_view, E>, N>;

// The choice conversion onto an enum: the value as lower-cased text, or the fallback.
template <typename E, std::size_t N>
E to_choice_enum(const Fields& value, const ChoiceTable<E, N>& table, E fallback) {
    const std::string lowered = text::ascii_lower(to_text(value));
    for (const auto& [choice, member] : table) {
        if (lowered == choice) {
            return member;
        }
    }
    return fallback;
}

// The named value under key through the choice conversion; the fallback when it is absent.
template <typename E, std::size_t N>
E choice_enum_field(const Fields& named, std::string_view key, const ChoiceTable<E, N>& table,
                    E fallback) {
    const Fields* v = find_field(named, key);
    return v ? to_choice_enum(*v, table, fallback) : fallback;
}

// The text of a member; every member has its row.
template <typename E, std::size_t N>
std::string_view choice_text(E member, const ChoiceTable<E, N>& table) {
    for (const auto& [choice, m] : table) {
        if (m == member) {
            return choice;
        }
    }
    return table.front().first;
}

}  // namespace lumora
