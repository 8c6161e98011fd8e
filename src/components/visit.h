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

// The one table from kind class to kind tag; visit() and is_kind() both read it.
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

template <class... Kinds>
struct kind_list {};
// Every kind, in the order of ComponentKind.
using every_kind =
    kind_list<TextComponent, TableComponent, ImageComponent, TimerComponent, QuestionComponent,
              ListComponent, ClockComponent, DateComponent, TrafficLightComponent,
              ProgressComponent, RevealComponent, ScoreboardComponent, RandomPickerComponent>;

template <class... Kinds>
constexpr bool in_tag_order(kind_list<Kinds...>) {
    int index = 0;
    return sizeof...(Kinds) == std::size_t(ComponentKind::random_picker) + 1 &&
           ((static_cast<int>(kind_tag_of<Kinds>::value) == index++) && ...);
}
static_assert(in_tag_order(every_kind{}), "every_kind lists each kind once, in tag order");

template <class Visitor, class Component, class Kinds = every_kind>
struct covers_every_kind;
template <class Visitor, class Component, class... Kinds>
struct covers_every_kind<Visitor, Component, kind_list<Kinds...>>
    : std::bool_constant<(std::is_invocable_v<Visitor, same_const_t<Kinds, Component>&> && ...)> {};

// The visitor's exact result when every kind gives the same one (references kept), else the
// common type of them all, so that no case is cut down to another case's type.
template <class First, class... Rest>
struct common_result
    : std::conditional_t<(std::is_same_v<First, Rest> && ...), std::type_identity<First>,
                         std::common_type<First, Rest...>> {};

template <class Visitor, class Component, class Kinds = every_kind>
struct visit_result;
template <class Visitor, class Component, class... Kinds>
struct visit_result<Visitor, Component, kind_list<Kinds...>> {
    using type = typename common_result<
        std::invoke_result_t<Visitor, same_const_t<Kinds, Component>&>...>::type;
};

}  // namespace detail

// A visitor that visit() takes for this component: callable with every kind, const kept.
template <class Visitor, class Component>
concept component_visitor = std::is_base_of_v<BoardComponent, std::remove_const_t<Component>> &&
                            detail::covers_every_kind<Visitor, Component>::value;

// Calls the visitor with the component as its concrete kind; the result is the visitor's.
template <class Component, class Visitor>
    requires component_visitor<Visitor, Component>
decltype(auto) visit(Component& component, Visitor&& visitor) {
    using Result = typename detail::visit_result<Visitor, Component>::type;
    // Cast from the base, so that a component already held as its own class is visited too.
    auto& base = static_cast<detail::same_const_t<BoardComponent, Component>&>(component);
    auto as = [&]<class T>(std::type_identity<T>) -> Result {
        return std::forward<Visitor>(visitor)(static_cast<detail::same_const_t<T, Component>&>(base));
    };
#define LUMORA_KIND_CASE(Type) \
    case kind_tag_of<Type>::value: return as(std::type_identity<Type>{})
    switch (base.kind_tag()) {
        LUMORA_KIND_CASE(TextComponent);
        LUMORA_KIND_CASE(TableComponent);
        LUMORA_KIND_CASE(ImageComponent);
        LUMORA_KIND_CASE(TimerComponent);
        LUMORA_KIND_CASE(QuestionComponent);
        LUMORA_KIND_CASE(ListComponent);
        LUMORA_KIND_CASE(ClockComponent);
        LUMORA_KIND_CASE(DateComponent);
        LUMORA_KIND_CASE(TrafficLightComponent);
        LUMORA_KIND_CASE(ProgressComponent);
        LUMORA_KIND_CASE(RevealComponent);
        LUMORA_KIND_CASE(ScoreboardComponent);
        LUMORA_KIND_CASE(RandomPickerComponent);
    }
#undef LUMORA_KIND_CASE
    // Every tag has its case (the compiler warns of a new one without); a tag outside the enum
    // can only come from a corrupted object.
    throw std::logic_error("component with no kind tag");
}

template <class T>
bool is_kind(const BoardComponent& component) {
    return component.kind_tag() == kind_tag_of<std::remove_cv_t<T>>::value;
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
