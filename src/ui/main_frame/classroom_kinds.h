#pragma once
// The nine classroom kinds in one table: each kind's class, its Add menu and board
// context menu labels, and the content, position and size a new one starts with. The Add
// menu, the add command, the board context menu and the edit dispatch all read it.
#include <concepts>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "components/components.h"
#include "components/visit.h"
#include "core/fields.h"

namespace lumora {

// A new component's place and size, in board fractions.
inline Fields placed(double x, double y, double width, double height) {
    return {{"x", x}, {"y", y}, {"width", width}, {"height", height}};
}

inline Fields with_field(Fields named, const char* key, Fields value) {
    named[key] = std::move(value);
    return named;
}

template <class Kind>
struct ClassroomKindRow {
    using type = Kind;
    static constexpr std::string_view tag = kind_name(kind_tag_of<Kind>::value);
    const char* menu_label;     // after "Add " in the Add menu
    const char* context_label;  // in the board context menu's "Add component"
    Fields (*start)();          // every other field takes its class's default
};

// In the Add menu's order. Every call of start builds new lists.
inline const std::tuple CLASSROOM_KIND_ROWS{
    ClassroomKindRow<QuestionComponent>{"Question", "Question", [] {
        return with_field(placed(0.05, 0.05, 0.9, 0.16), "text", "What did you learn today?");
    }},
    ClassroomKindRow<ListComponent>{"Bullet/list block", "List", [] {
        return with_field(placed(0.08, 0.2, 0.7, 0.45), "items",
                          Fields::array({"First point", "Second point"}));
    }},
    ClassroomKindRow<ClockComponent>{"Clock", "Clock",
                                     [] { return placed(0.72, 0.04, 0.23, 0.12); }},
    ClassroomKindRow<DateComponent>{"Date", "Date", [] {
        return with_field(placed(0.05, 0.04, 0.28, 0.12), "font_size", 32);
    }},
    ClassroomKindRow<TrafficLightComponent>{"Traffic light", "Traffic light",
                                            [] { return placed(0.82, 0.18, 0.13, 0.42); }},
    ClassroomKindRow<ProgressComponent>{"Progress bar", "Progress bar",
                                        [] { return placed(0.1, 0.78, 0.8, 0.14); }},
    ClassroomKindRow<RevealComponent>{"Reveal/hide card", "Reveal card",
                                      [] { return placed(0.15, 0.25, 0.7, 0.35); }},
    ClassroomKindRow<ScoreboardComponent>{"Scoreboard", "Scoreboard",
                                          [] { return placed(0.15, 0.2, 0.7, 0.35); }},
    ClassroomKindRow<RandomPickerComponent>{"Random pupil picker", "Random pupil picker",
                                            [] { return placed(0.2, 0.3, 0.6, 0.25); }},
};

namespace detail {
template <class Kind, class Rows>
struct classroom_row_of;
template <class Kind, class... Rows>
struct classroom_row_of<Kind, std::tuple<Rows...>>
    : std::bool_constant<(std::same_as<Kind, typename Rows::type> || ...)> {};
}  // namespace detail

// The kinds that share the classroom component dialog: exactly the table's classes.
template <class Kind>
concept ClassroomKind =
    detail::classroom_row_of<Kind, std::remove_cvref_t<decltype(CLASSROOM_KIND_ROWS)>>::value;

// The table without its classes, for loops over it.
struct ClassroomKindEntry {
    const char* tag;  // the kind's stored name
    const char* menu_label;
    const char* context_label;
    ComponentPtr (*make)();
};

inline const std::vector<ClassroomKindEntry>& classroom_kinds() {
    static const std::vector<ClassroomKindEntry> entries = std::apply(
        [](const auto&... row) {
            return std::vector<ClassroomKindEntry>{
                {row.tag.data(), row.menu_label, row.context_label, [] {
                     using Row = std::remove_cvref_t<decltype(row)>;
                     return ComponentPtr(std::make_shared<typename Row::type>(
                         std::get<Row>(CLASSROOM_KIND_ROWS).start()));
                 }}...};
        },
        CLASSROOM_KIND_ROWS);
    return entries;
}

}  // namespace lumora
