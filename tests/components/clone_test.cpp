// Exact copies of every kind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/components.h"
#include "components/visit.h"
#include "core/sources.h"

namespace lumora {
namespace {

// One component of each kind with fields away from their defaults.
std::vector<ComponentPtr> one_of_each_kind() {
    // Values such as 0.060000000000000005 need every digit of a double, so a copy that lost even
    // the last bit would compare unequal.
    const Fields geometry = {{"x", 0.123}, {"y", 0.060000000000000005}, {"width", 0.3},
                             {"height", 0.25}};
    // The map comes in by value, so each call fills its own copy and returns it. The shared
    // geometry is laid over the named fields and would win if both held the same key.
    auto with = [&](Fields named) {
        for (const auto& [key, value] : geometry.items()) {
            named[key] = value;
        }
        return named;
    };
    return {
        make_component("text", with({{"text", "Big Question"}, {"font_size", 40},
                                     {"bold", true}, {"wrap_mode", "clip"},
                                     {"spans", {{{"start", 0}, {"end", 3}, {"italic", true},
                                                 {"foreground", "#FF0000"}}}}})),
        make_component("table", with({{"rows", {{"a", "b"}, {"c"}}}, {"heading_rows", 2},
                                      {"highlighted_rows", {1}},
                                      {"highlighted_cells", {{0, 1}}}})),
        make_component("image", with({{"data_base64", "iVBORw0KGgo="}, {"alt_text", "Map"},
                                      {"source_name", "map.png"}, {"fit_mode", "cover"}})),
        make_component("timer", with({{"duration_seconds", 75}, {"visual_style", "bar"},
                                      {"teacher_alerts", true}, {"alert_seconds", {60, 0}}})),
        make_component("question", with({{"text", "Why?"}, {"font_size", 50}})),
        make_component("list", with({{"items", {"one", " two "}}, {"ordered", true}})),
        make_component("clock", with({{"show_seconds", true}, {"use_24_hour", false}})),
        make_component("date", with({{"format_style", "weekday"}})),
        make_component("traffic_light", with({{"state", "amber"}})),
        make_component("progress", with({{"value", 70}, {"label_text", "Reading"}})),
        make_component("reveal", with({{"prompt", "P"}, {"answer", "A"}, {"revealed", true}})),
        make_component("scoreboard", with({{"left_score", -2}, {"right_name", "Blue"}})),
        make_component("random_picker", with({{"names", {"Ann", "Bob"}},
                                              {"current_choice", "Bob"}})),
    };
}

TEST(Clone, EveryKindCopiesToTheSameDictionaryFormAsItsOwnKind) {
    const auto components = one_of_each_kind();
    // Ties the list above to the known kinds: a kind added to KNOWN_COMPONENT_KINDS without an
    // entry here fails at once instead of going untested.
    ASSERT_EQ(components.size(), KNOWN_COMPONENT_KINDS.size());
    for (const ComponentPtr& original : components) {
        ASSERT_NE(original, nullptr);
        SCOPED_TRACE(original->kind);
        const ComponentPtr copy = original->clone();
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy.get(), original.get());
        // The tag is compared as well as the map, because an object of another type could still
        // write the same dictionary.
        EXPECT_EQ(copy->kind_tag(), original->kind_tag());
        // A plain clone keeps the id. Giving a copy its own id is a separate step, done by
        // place_as_copy.
        EXPECT_EQ(copy->id, original->id);
        // Bit for bit: off-grid geometry is not rounded through a text form.
        EXPECT_EQ(copy->x, original->x);
        EXPECT_EQ(copy->y, original->y);
        EXPECT_EQ(copy->to_dict(), original->to_dict());
    }
}

TEST(Clone, CopiesAreIndependentOfTheOriginal) {
    TableComponent table(TableRows{{"h1", "h2"}, {"a", "b"}});
    const auto copy = as_kind<TableComponent>(table.clone());
    ASSERT_NE(copy, nullptr);
    // Three kinds of change are tried on the copy: a cell inside a row, the number of rows, and a
    // plain number. The original must keep both rows and its default x of 0.05.
    copy->set_cell(1, 0, "changed");
    copy->add_row();
    copy->x = 0.5;
    EXPECT_EQ(table.rows, (TableRows{{"h1", "h2"}, {"a", "b"}}));
    EXPECT_EQ(table.x, 0.05);

    TextComponent text("Hello", {{"spans", {{{"start", 0}, {"end", 2}, {"bold", true}}}}});
    const auto text_copy = as_kind<TextComponent>(text.clone());
    // Spans are checked separately because they are a list of structures: moving the copy's end
    // from 2 to 5 must not reach the original's span.
    text_copy->spans.front().end = 5;
    EXPECT_EQ(text.spans.front().end, 2);
}

TEST(Clone, RunningTimerRunsOnAndImageSharesItsData) {
    ScopedSources restore;
    double now = 100.0;
    // The lambda reads now by reference, so assigning to now moves the timer's time without any
    // waiting.
    sources().monotonic = [&] { return now; };
    TimerComponent timer(120);
    timer.start();
    now = 130.0;
    const auto copy = as_kind<TimerComponent>(timer.clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->running);
    // The timer started at 100 with 120 seconds, so at 150 it has used 50 and shows 70. The copy
    // was made at 130 with 90 left and must lose the next 20 as well; a copy that restarted from
    // the full duration would show 100.
    now = 150.0;
    EXPECT_EQ(copy->current_remaining(), 70.0);
    EXPECT_EQ(timer.current_remaining(), 70.0);

    ImageComponent image(std::string(1 << 20, 'A'), "Picture");
    const auto image_copy = as_kind<ImageComponent>(image.clone());
    // Compares what buffer() returns for each image, not just the text, since equal text alone
    // would not show that the megabyte is shared.
    EXPECT_EQ(image_copy->data_base64.buffer(), image.data_base64.buffer());
}

}  // namespace
}  // namespace lumora
