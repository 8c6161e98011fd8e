// The table that ties each kind to its record type; the dictionary-form reader uses it.
#include <array>
#include <utility>

#include "components/components.h"
#include "components/visit.h"

namespace lumora {

namespace {

using Factory = ComponentPtr (*)(Fields&&);

template <typename T>
ComponentPtr make(Fields&& named) {
    return std::make_shared<T>(std::move(named));
}

// every_kind is in tag order, so a kind's factory sits at its tag.
template <class... Kinds>
constexpr std::array<Factory, sizeof...(Kinds)> factories_of(detail::kind_list<Kinds...>) {
    return {make<Kinds>...};
}

constexpr auto FACTORIES = factories_of(detail::every_kind{});

}  // namespace

ComponentPtr make_component(std::string_view kind, const Fields& named) {
    return make_component(kind, Fields(named));
}

ComponentPtr make_component(std::string_view kind, Fields&& named) {
    if (const auto tag = kind_named(kind)) {
        return FACTORIES[static_cast<std::size_t>(*tag)](std::move(named));
    }
    return nullptr;
}

}  // namespace lumora
