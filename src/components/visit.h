#pragma once
// One exhaustive dispatch on the component kind. The thirteen kinds are a closed set, so code
// that chooses by kind goes through visit() and the compiler holds it to every kind: a visitor
// with neither a case for each kind nor a catch-all for BoardComponent does not compile.
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "components/components.h"

namespace lumora {

template <class... Ts>
struct overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
overloaded(Ts...) -> overloaded<Ts...>;

template <class T>
struct kind_tag_of;
#define LUMORA_KIND_TAG(Type, tag)                                                    \
    template <>                                                                       \
    struct kind_tag_of<Type> : std::integral_constant<ComponentKind, ComponentKind::tag> {}
LUMORA_KIND_TAG(TextComponent, text);
LUMORA_KIND_TAG(TableComponent, table);
LUMORA_KIND_TAG(ImageComponent, image);
LUMORA_KIND_TAG(TimerComponent, timer);
LUMORA_KIND_TAG(QuestionComponent, question);
LUMORA_KIND_TAG(ListComponent, list);
LUMORA_KIND_TAG(ClockComponent, clock);
LUMORA_KIND_TAG(DateComponent, date);
LUMORA_KIND_TAG(TrafficLightComponent, traffic_light);
LUMORA_KIND_TAG(ProgressComponent, progress);
LUMORA_KIND_TAG(RevealComponent, reveal);
LUMORA_KIND_TAG(ScoreboardComponent, scoreboard);
LUMORA_KIND_TAG(RandomPickerComponent, random_picker);
#undef LUMORA_KIND_TAG

namespace detail {
template <class Concrete, class Base>
using same_const_t = std::conditional_t<std::is_const_v<Base>, const Concrete, Concrete>;
}

// Calls the visitor with the component as its concrete kind; the result is the visitor's.
template <class Component, class Visitor>
    requires std::is_base_of_v<BoardComponent, std::remove_const_t<Component>>
decltype(auto) visit(Component& component, Visitor&& visitor) {
    using detail::same_const_t;
    // The result type is the visitor's answer for the first kind; every other kind converts to it.
    using Result = std::invoke_result_t<Visitor, same_const_t<TextComponent, Component>&>;
    auto as = [&]<class T>(std::type_identity<T>) -> Result {
        return std::forward<Visitor>(visitor)(static_cast<same_const_t<T, Component>&>(component));
    };
    switch (component.kind_tag()) {
    case ComponentKind::text: return as(std::type_identity<TextComponent>{});
    case ComponentKind::table: return as(std::type_identity<TableComponent>{});
    case ComponentKind::image: return as(std::type_identity<ImageComponent>{});
    case ComponentKind::timer: return as(std::type_identity<TimerComponent>{});
    case ComponentKind::question: return as(std::type_identity<QuestionComponent>{});
    case ComponentKind::list: return as(std::type_identity<ListComponent>{});
    case ComponentKind::clock: return as(std::type_identity<ClockComponent>{});
    case ComponentKind::date: return as(std::type_identity<DateComponent>{});
    case ComponentKind::traffic_light: return as(std::type_identity<TrafficLightComponent>{});
    case ComponentKind::progress: return as(std::type_identity<ProgressComponent>{});
    case ComponentKind::reveal: return as(std::type_identity<RevealComponent>{});
    case ComponentKind::scoreboard: return as(std::type_identity<ScoreboardComponent>{});
    case ComponentKind::random_picker: return as(std::type_identity<RandomPickerComponent>{});
    }
    throw std::logic_error("component with no kind tag");
}

template <class T>
bool is_kind(const BoardComponent& component) {
    return component.kind_tag() == kind_tag_of<T>::value;
}

// The component as kind T, or null when it is another kind.
template <class T>
T* as_kind(BoardComponent* component) {
    return component && is_kind<T>(*component) ? static_cast<T*>(component) : nullptr;
}
template <class T>
const T* as_kind(const BoardComponent* component) {
    return component && is_kind<T>(*component) ? static_cast<const T*>(component) : nullptr;
}
template <class T>
T* as_kind(BoardComponent& component) { return as_kind<T>(&component); }
template <class T>
const T* as_kind(const BoardComponent& component) { return as_kind<T>(&component); }
template <class T>
std::shared_ptr<T> as_kind(const ComponentPtr& component) {
    return component && is_kind<T>(*component) ? std::static_pointer_cast<T>(component) : nullptr;
}

}  // namespace lumora
