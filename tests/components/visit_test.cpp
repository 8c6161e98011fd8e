// The dispatch on the component kind: visitors are held to every kind at compile time, and each
// component reaches the case of its own class.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>

#include "components/visit.h"

namespace lumora {
namespace {

// ---- what compiles ------------------------------------------------------------------------

template <class Component, class Visitor>
constexpr bool visits = requires(Component& c, Visitor v) { visit(c, v); };

// A case for each kind, named after its class.
constexpr auto every_case = overloaded{
    [](const TextComponent&) { return "TextComponent"; },
    [](const TableComponent&) { return "TableComponent"; },
    [](const ImageComponent&) { return "ImageComponent"; },
    [](const TimerComponent&) { return "TimerComponent"; },
    [](const QuestionComponent&) { return "QuestionComponent"; },
    [](const ListComponent&) { return "ListComponent"; },
    [](const ClockComponent&) { return "ClockComponent"; },
    [](const DateComponent&) { return "DateComponent"; },
    [](const TrafficLightComponent&) { return "TrafficLightComponent"; },
    [](const ProgressComponent&) { return "ProgressComponent"; },
    [](const RevealComponent&) { return "RevealComponent"; },
    [](const ScoreboardComponent&) { return "ScoreboardComponent"; },
    [](const RandomPickerComponent&) { return "RandomPickerComponent"; },
};

// The same cases but the random picker's.
constexpr auto twelve_cases = overloaded{
    [](const TextComponent&) {}, [](const TableComponent&) {}, [](const ImageComponent&) {},
    [](const TimerComponent&) {}, [](const QuestionComponent&) {}, [](const ListComponent&) {},
    [](const ClockComponent&) {}, [](const DateComponent&) {}, [](const TrafficLightComponent&) {},
    [](const ProgressComponent&) {}, [](const RevealComponent&) {},
    [](const ScoreboardComponent&) {},
};

using EveryCase = std::remove_const_t<decltype(every_case)>;
using TwelveCases = std::remove_const_t<decltype(twelve_cases)>;

// The visits check turns a refused call into false instead of a compile error. That works only
// while visit() refuses through its constraints; an error raised inside its body would break the
// build here.
static_assert(visits<const BoardComponent, EveryCase>);
static_assert(visits<BoardComponent, EveryCase>);
static_assert(!visits<const BoardComponent, TwelveCases>, "a visitor missing a kind is refused");
static_assert(!visits<BoardComponent, TwelveCases>);
// The concept on its own gives the same answers as trying the call.
static_assert(component_visitor<EveryCase, const BoardComponent>);
static_assert(!component_visitor<TwelveCases, const BoardComponent>);

// A visitor for every kind but one, to show that each kind on its own is required.
template <class Missing>
struct AllBut {
    // The constraint removes the call operator for exactly one type, so every other argument is
    // still accepted.
    template <class T>
        requires(!std::is_same_v<T, Missing>)
    void operator()(const T&) const {}
};
// The parameter is there only so that Kinds can be deduced from the list; its value is not used.
template <class... Kinds>
constexpr bool each_kind_required(detail::kind_list<Kinds...>) {
    // True only if leaving out any single kind is enough for a refusal. A fold over && is also
    // true for an empty pack, so an empty list would pass unnoticed.
    return (!visits<const BoardComponent, AllBut<Kinds>> && ...);
}
static_assert(each_kind_required(detail::every_kind{}));
// Leaving out the base class itself costs nothing, because the visitor is called with the concrete
// classes and never with a plain BoardComponent.
static_assert(visits<const BoardComponent, AllBut<BoardComponent>>);

// A catch-all alone covers every kind, const or not.
using CatchAll = decltype(overloaded{[](const BoardComponent&) {}});
static_assert(visits<const BoardComponent, CatchAll>);
static_assert(visits<BoardComponent, CatchAll>);
static_assert(visits<const BoardComponent, decltype(overloaded{[](const TextComponent&) {},
                                                               [](const BoardComponent&) {}})>);

// A case that changes its component cannot be given a const one.
using Changing = decltype(overloaded{[](TextComponent&) {}, [](BoardComponent&) {}});
// A non-const reference cannot bind to a const component, so for a const one even the
// BoardComponent& case is no fallback.
static_assert(visits<BoardComponent, Changing>);
static_assert(!visits<const BoardComponent, Changing>);

// A component already held as its own class is visited too.
static_assert(visits<const ClockComponent, EveryCase>);
static_assert(visits<ClockComponent, CatchAll>);

// Only components are visited.
static_assert(!visits<const int, CatchAll>);

// The result: one type kept exactly, references included; mixed types meet in their common type.
using Result = decltype(visit(std::declval<const BoardComponent&>(),
                              overloaded{[](const TextComponent&) { return 1; },
                                         [](const BoardComponent&) { return 0.5; }}));
// The int and the double meet in double, so a text component's 1 would come back as 1.0.
static_assert(std::is_same_v<Result, double>);
using IdResult = decltype(visit(std::declval<const BoardComponent&>(),
                                [](const BoardComponent& c) -> const std::string& { return c.id; }));
// Had the reference been dropped, the caller would receive a copy of the id.
static_assert(std::is_same_v<IdResult, const std::string&>);

// ---- where it goes ------------------------------------------------------------------------

// One component of every kind, as a lesson file holds them.
std::shared_ptr<Board> board_of_every_kind() {
    Fields components = Fields::array();
    // The order matters: the next test matches components to its own table by index. Only the kind
    // is given, so each class must be able to build itself from defaults.
    for (const char* kind : {"text", "table", "image", "timer", "question", "list", "clock", "date",
                             "traffic_light", "progress", "reveal", "scoreboard",
                             "random_picker"}) {
        components.push_back({{"kind", kind}});
    }
    return Board::from_dict({{"name", "Every kind"}, {"components", components}});
}

TEST(Visit, EveryKindFromItsDictionaryFormReachesItsOwnClass) {
    const struct {
        const char* kind;
        const char* visited;
    } cases[] = {
        {"text", "TextComponent"},
        {"table", "TableComponent"},
        {"image", "ImageComponent"},
        {"timer", "TimerComponent"},
        {"question", "QuestionComponent"},
        {"list", "ListComponent"},
        {"clock", "ClockComponent"},
        {"date", "DateComponent"},
        {"traffic_light", "TrafficLightComponent"},
        {"progress", "ProgressComponent"},
        {"reveal", "RevealComponent"},
        {"scoreboard", "ScoreboardComponent"},
        {"random_picker", "RandomPickerComponent"},
    };
    const auto board = board_of_every_kind();
    // Stops here if the sizes differ, since the loop below uses one index for both.
    ASSERT_EQ(board->components.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const BoardComponent& component = *board->components[i];
        SCOPED_TRACE(cases[i].kind);
        EXPECT_EQ(component.kind, cases[i].kind);
        EXPECT_STREQ(visit(component, every_case), cases[i].visited);
        // The class visit() chose is the object's own, and its tag agrees.
        EXPECT_TRUE(visit(component, [&component]<class T>(const T& c) {
            // T is deduced from whatever class visit() picked. A dynamic_cast would also succeed
            // for a base of the object's class, so comparing the tags is what pins down the exact
            // kind.
            return dynamic_cast<const T*>(&component) == &c &&
                   kind_tag_of<T>::value == component.kind_tag();
        }));
    }
}

TEST(Visit, CatchAllTakesOnlyTheKindsWithoutTheirOwnCase) {
    const auto board = board_of_every_kind();
    const auto visitor = overloaded{
        [](const TextComponent&) { return std::string("text case"); },
        [](const TimerComponent&) { return std::string("timer case"); },
        [](const BoardComponent& c) { return "catch-all " + c.kind; },
    };
    for (const ComponentPtr& component : board->components) {
        // The expected text comes from the kind string and not from the dispatch, so the two ways
        // of telling kinds apart check each other.
        const std::string expected = component->kind == "text"    ? "text case"
                                     : component->kind == "timer" ? "timer case"
                                                                  : "catch-all " + component->kind;
        EXPECT_EQ(visit(std::as_const(*component), visitor), expected);
        EXPECT_EQ(visit(*component, visitor), expected);
    }
}

TEST(Visit, ConstComponentsReachConstCasesAndOthersMayBeChanged) {
    TextComponent text("Before");
    // For a changeable text component all three cases fit, and overload resolution takes the one
    // that adds no const and needs no step up to the base.
    const auto which = overloaded{
        [](TextComponent&) { return "changing"; },
        [](const TextComponent&) { return "reading"; },
        [](const BoardComponent&) { return "other"; },
    };
    BoardComponent& component = text;
    EXPECT_STREQ(visit(std::as_const(component), which), "reading");
    EXPECT_STREQ(visit(component, which), "changing");

    // The empty BoardComponent& case is required although the object is a text: the visitor must
    // cover every kind whatever the component turns out to be. The change shows in text because
    // visit() hands over the object and not a copy.
    visit(component, overloaded{[](TextComponent& t) { t.text = "After"; }, [](BoardComponent&) {}});
    EXPECT_EQ(text.text, "After");
}

TEST(Visit, ReferenceResultsAreTheComponentsOwn) {
    ListComponent list;
    const BoardComponent& component = list;
    // The explicit return type keeps the reference. Without it the lambda would return a copy of
    // the string and the address comparison below would fail.
    const std::string& id = visit(component, [](const BoardComponent& c) -> const std::string& {
        return c.id;
    });
    EXPECT_EQ(&id, &list.id);
}

TEST(Visit, TemporaryVisitorIsCalledAsATemporary) {
    struct Counting {
        int* calls;
        // The && lets this operator be called only on a temporary, so visit() has to forward its
        // visitor; calling it as a named object would not compile. The counter sits behind a
        // pointer so that it outlives the visitor.
        int operator()(const BoardComponent&) && { return ++*calls; }
    };
    int calls = 0;
    ClockComponent clock;
    EXPECT_EQ(visit(std::as_const(clock), Counting{&calls}), 1);
    EXPECT_EQ(calls, 1);
}

// ---- one-kind questions ------------------------------------------------------------------

TEST(AsKind, GivesTheComponentAsItsKindOrNull) {
    const auto table = std::make_shared<TableComponent>();
    const ComponentPtr component = table;
    // The same object seen through a changeable and a const pointer, so that each form of as_kind
    // can be compared with one known address.
    BoardComponent* raw = component.get();
    const BoardComponent* const_raw = raw;

    EXPECT_TRUE(is_kind<TableComponent>(*component));
    EXPECT_FALSE(is_kind<TextComponent>(*component));
    // A const on the requested kind does not affect the answer.
    EXPECT_TRUE(is_kind<const TableComponent>(*component));

    EXPECT_EQ(as_kind<TableComponent>(raw), table.get());
    EXPECT_EQ(as_kind<TableComponent>(const_raw), table.get());
    EXPECT_EQ(as_kind<TableComponent>(*raw), table.get());
    EXPECT_EQ(as_kind<TableComponent>(*const_raw), table.get());
    EXPECT_EQ(as_kind<TextComponent>(raw), nullptr);
    EXPECT_EQ(as_kind<TextComponent>(const_raw), nullptr);
    // A mismatch gives null even when the component is passed by reference; nothing is thrown.
    EXPECT_EQ(as_kind<TextComponent>(*raw), nullptr);
    // Null in gives null out, so callers need no check of their own first. The casts give nullptr
    // a component pointer type.
    EXPECT_EQ(as_kind<TableComponent>(static_cast<BoardComponent*>(nullptr)), nullptr);
    EXPECT_EQ(as_kind<TableComponent>(static_cast<const BoardComponent*>(nullptr)), nullptr);

    // The result is as const as the component passed in, so as_kind cannot be used to gain write
    // access.
    static_assert(std::is_same_v<decltype(as_kind<TableComponent>(raw)), TableComponent*>);
    static_assert(
        std::is_same_v<decltype(as_kind<TableComponent>(const_raw)), const TableComponent*>);
    static_assert(
        std::is_same_v<decltype(as_kind<TableComponent>(*const_raw)), const TableComponent*>);
}

TEST(AsKind, SharedPointerSharesOwnership) {
    const ComponentPtr component = std::make_shared<TimerComponent>();
    const std::shared_ptr<TimerComponent> timer = as_kind<TimerComponent>(component);
    ASSERT_EQ(timer.get(), component.get());
    // Two owners, component and timer, share one count. A separately made shared pointer would
    // leave this at 1 and delete the object twice.
    EXPECT_EQ(component.use_count(), 2);
    // With the wrong kind or an empty pointer the result is an empty shared pointer.
    EXPECT_EQ(as_kind<ClockComponent>(component), nullptr);
    EXPECT_EQ(as_kind<TimerComponent>(ComponentPtr()), nullptr);
}

TEST(AsKind, AnswersForEveryKindOnlyItsOwn) {
    const auto board = board_of_every_kind();
    for (const ComponentPtr& component : board->components) {
        SCOPED_TRACE(component->kind);
        int matches = 0;
        // The lambda is called on the spot only to unpack the list of kinds. The fold adds 1 for
        // each kind that as_kind accepts: a total of 0 would mean a component whose kind is not in
        // the list, and 2 would mean kinds that overlap.
        [&]<class... Kinds>(detail::kind_list<Kinds...>) {
            ((matches += as_kind<Kinds>(component.get()) != nullptr), ...);
        }(detail::every_kind{});
        EXPECT_EQ(matches, 1);
    }
}

}  // namespace
}  // namespace lumora
