/*
 * Exercises the steps behind copying a component: rebuilding it from its dictionary form, then
 * moving it and giving it a new id. Rebuilding keeps the id found in the form, and place_as_copy
 * is what replaces it. The last test covers font_size_field, which gives direct access to a
 * component's text size, or null for a kind without one.
 */
#include <gtest/gtest.h>

#include "components/components.h"
#include "components/copy_placement.h"
#include "components/font_size_field.h"
#include "components/visit.h"

namespace lumora {
namespace {

// Each axis moves by 0.02, is held to at most 1 - size, and then to at least 0. With x 0.9 and
// width 0.1, 0.92 is pulled back to 0.9. With width 1.2 the upper limit is -0.2, so the lower
// limit must win and x becomes 0.
TEST(CopyPlacement, MovesRightAndDownAndStaysOnTheBoard) {
    const struct {
        const char* name;
        double x, y, width, height;
        double new_x, new_y;
    } cases[] = {
        {"free space", 0.05, 0.32, 0.72, 0.6, 0.07, 0.34},
        {"right edge on the board's edge", 0.9, 0.1, 0.1, 0.2, 0.9, 0.12},
        {"bottom edge on the board's edge", 0.1, 0.8, 0.2, 0.2, 0.12, 0.8},
        {"as wide as the board", 0.0, 0.0, 1.0, 0.5, 0.0, 0.02},
        {"wider than the board", 0.1, 0.1, 1.2, 0.2, 0.0, 0.12},
        {"left of the board", -0.5, 0.1, 0.2, 0.2, 0.0, 0.12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextComponent text(Fields{{"x", c.x}, {"y", c.y}, {"width", c.width}, {"height", c.height}});
        const std::string old_id = text.id;
        place_as_copy(text);
        // The sums are not exact in binary, so positions are compared with a small tolerance. The
        // size is never computed and must match exactly.
        EXPECT_DOUBLE_EQ(text.x, c.new_x);
        EXPECT_DOUBLE_EQ(text.y, c.new_y);
        EXPECT_EQ(text.width, c.width);
        EXPECT_EQ(text.height, c.height);
        EXPECT_NE(text.id, old_id);
        EXPECT_EQ(text.id.size(), 10u);
    }
}

TEST(CopyPlacement, ARebuildSharesNothingWithItsForm) {
    TableComponent table(Fields{{"rows", Fields::array({Fields::array({"a", "b"})})}});
    Fields form = table.to_dict();
    const ComponentPtr copy = rebuild_component(form, "clipboard");
    ASSERT_TRUE(copy);
    auto* rebuilt = as_kind<TableComponent>(copy.get());
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(rebuilt->id, table.id);
    // Growing the rebuilt table must leave both the form and the first table at one row, so one
    // form can be used for several pastes.
    rebuilt->add_row();
    EXPECT_EQ(form["rows"].size(), 1u);
    EXPECT_EQ(table.row_count(), 1);
}

// An unknown kind and a map with no kind both give null and no exception, so the caller has to
// test the result.
TEST(CopyPlacement, AFormOfNoKnownKindRebuildsNothing) {
    EXPECT_EQ(rebuild_component(Fields{{"kind", "hologram"}}, "clipboard"), nullptr);
    EXPECT_EQ(rebuild_component(Fields::object(), "duplicate"), nullptr);
}

TEST(FontSizeField, TheSixKindsWithATextSize) {
    const struct {
        const char* kind;
        std::optional<std::int64_t> size;
    } cases[] = {
        {"text", 32},       {"table", 24},         {"image", {}},         {"timer", {}},
        {"question", 36},   {"list", 28},          {"clock", {}},         {"date", 32},
        {"traffic_light", {}}, {"progress", {}},   {"reveal", 30},        {"scoreboard", {}},
        {"random_picker", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const ComponentPtr component = make_component(c.kind, Fields::object());
        ASSERT_TRUE(component);
        std::int64_t* field = font_size_field(*component);
        const BoardComponent& read_only = *component;
        ASSERT_EQ(field != nullptr, c.size.has_value());
        // The const overload must find the same field, or null for the same kinds, so reading and
        // writing cannot disagree.
        EXPECT_EQ(font_size_field(read_only), field);
        if (field) {
            EXPECT_EQ(*field, *c.size);
            *field = 50;
            // The pointer leads into the component itself: the 50 written through it shows up in
            // the saved form.
            EXPECT_EQ(component->to_dict()["font_size"], 50);
        }
    }
}

}  // namespace
}  // namespace lumora
