/*
 * Checks the functions that change a component's box in place and those that put the box into
 * words. Coordinates and sizes are fractions of the board, with the origin at the top left. The
 * editing functions keep the box on the board and return a result whose changed() tells whether
 * the edit had an effect and whose message() describes the box afterwards. The describing
 * functions only read the fields, so a box that was not normalised is described as it stands.
 */
#include "services/layout/geometry.h"

#include <gtest/gtest.h>

#include "components/components.h"

namespace lumora {
namespace {

TextComponent text_box(double x, double y, double width, double height) {
    return TextComponent(Fields{{"x", x}, {"y", y}, {"width", width}, {"height", height}});
}

TEST(Geometry, NormaliseSettlesTheSizeThenPushesTheBoxBackOntoTheBoard) {
    auto c = text_box(0.9, -0.2, 0.3, 0.01);
    // The size has to be settled first because the furthest x allowed is 1 - width: 0.9 + 0.3
    // passes the edge, so x becomes 0.7.
    normalise(c);
    EXPECT_DOUBLE_EQ(c.width, 0.3);  // pushed left, not shrunk
    EXPECT_EQ(c.height, MIN_SIZE);
    EXPECT_DOUBLE_EQ(c.x, 0.7);
    EXPECT_EQ(c.y, 0.0);

    auto big = text_box(0.5, 0.5, 1.2, 3.0);
    // Once a side is cut to 1.0, 0 is the only position left for it.
    normalise(big);
    EXPECT_EQ(big.width, 1.0);
    EXPECT_EQ(big.height, 1.0);
    EXPECT_EQ(big.x, 0.0);
    EXPECT_EQ(big.y, 0.0);

    // Geometry that could not be read must still end on the board.
    TextComponent odd(Fields{{"x", "left"}, {"width", "wide"}});
    normalise(odd);
    EXPECT_EQ(odd.width, 1.0);
    EXPECT_EQ(odd.x, 0.0);
}

TEST(Geometry, MoveStopsAtTheEdgeAndSaysWhetherAnythingMoved) {
    auto at_edge = text_box(0.0, 0.3, 0.2, 0.2);
    // The step to -0.01 is stopped at 0, where the box already was, so nothing changed; the
    // message still describes the box.
    const auto still = move(at_edge, -0.01);
    EXPECT_FALSE(still.changed());
    EXPECT_EQ(at_edge.x, 0.0);
    EXPECT_EQ(still.message(), describe_geometry(at_edge));

    auto near_edge = text_box(0.05, 0.3, 0.2, 0.2);
    // A step cut short by the edge still counts as a change: 0.05 - 0.1 ends at 0.
    EXPECT_TRUE(move(near_edge, -0.1).changed());
    EXPECT_EQ(near_edge.x, 0.0);

    auto down = text_box(0.1, 0.1, 0.2, 0.2);
    EXPECT_TRUE(move(down, 0.0, NUDGE).changed());
    EXPECT_DOUBLE_EQ(down.y, 0.11);
    EXPECT_EQ(down.x, 0.1);
}

TEST(Geometry, ResizeGrowsFromTheTopLeftAndKeepsTheBoxOnTheBoard) {
    auto c = text_box(0.7, 0.1, 0.3, 0.2);
    // The width grows by 0.02 to 0.32. As 0.7 + 0.32 passes the right edge, x gives way to 0.68;
    // without the edge it would have stayed.
    const auto r = resize(c, RESIZE_STEP, 0);
    EXPECT_TRUE(r.changed());
    EXPECT_DOUBLE_EQ(c.width, 0.32);
    EXPECT_NEAR(c.x, 0.68, 1e-12);
    EXPECT_EQ(c.y, 0.1);
    EXPECT_EQ(c.height, 0.2);
    EXPECT_EQ(r.message(),
              "top right; left 68 percent, top 10 percent; width 32 percent, height 20 percent");

    auto smallest = text_box(0.4, 0.4, 0.05, 0.05);
    // 0.05 - 0.02 is below the minimum size and is raised back to 0.05, so the result reports no
    // change.
    EXPECT_FALSE(resize(smallest, -0.02, -0.02).changed());
    EXPECT_EQ(smallest.width, 0.05);
    EXPECT_EQ(smallest.height, 0.05);
}

TEST(Geometry, PlaceFindsTheWordsAnywhereInThePositionText) {
    struct Case {
        const char* position;
        double x, y;
        const char* message;
    };
    // Placed boxes keep a margin of 0.02: right is 0.98 - 0.3 = 0.68 and bottom is 0.98 - 0.2 =
    // 0.78. An axis without a matching word is centred, as in (1 - 0.3) / 2 = 0.35. Case and
    // separators do not matter.
    const Case cases[] = {
        {"bottom-right", 0.68, 0.78,
         "bottom right; left 68 percent, top 78 percent; width 30 percent, height 20 percent"},
        {"centre", 0.35, 0.4,
         "centre; left 35 percent, top 40 percent; width 30 percent, height 20 percent"},
        {"Top_Left", 0.02, 0.02,
         "top left; left 2 percent, top 2 percent; width 30 percent, height 20 percent"},
        {"TOP-CENTRE", 0.35, 0.02,
         "top centre; left 35 percent, top 2 percent; width 30 percent, height 20 percent"},
        {"left", 0.02, 0.4,
         "middle left; left 2 percent, top 40 percent; width 30 percent, height 20 percent"},
        {"anywhere", 0.35, 0.4,
         "centre; left 35 percent, top 40 percent; width 30 percent, height 20 percent"},
        // "left" is tested before "right", "top" before "bottom".
        {"left right bottom top", 0.02, 0.02,
         "top left; left 2 percent, top 2 percent; width 30 percent, height 20 percent"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.position);
        // This start differs from each expected place, so the first call must report a change.
        auto c = text_box(0.5, 0.5, 0.3, 0.2);
        const auto r = place(c, k.position);
        EXPECT_NEAR(c.x, k.x, 1e-12);
        EXPECT_NEAR(c.y, k.y, 1e-12);
        EXPECT_EQ(c.width, 0.3);
        EXPECT_EQ(c.height, 0.2);
        EXPECT_TRUE(r.changed());
        EXPECT_EQ(r.message(), k.message);
        EXPECT_FALSE(place(c, k.position).changed()) << "placing twice changes nothing";
    }

    auto full = text_box(0.0, 0.3, 1.0, 0.2);
    place(full, "top-right");  // 0.98 - 1.0 is brought back to 0
    EXPECT_EQ(full.x, 0.0);
    EXPECT_EQ(full.y, 0.02);
}

TEST(Geometry, FullWidthSetsOnlyTheHorizontalBox) {
    auto c = text_box(0.3, 0.6, 0.2, 0.1);
    EXPECT_TRUE(set_full_width(c).changed());
    // The margin is 0.02 on both sides: 0.02 + 0.96 = 0.98.
    EXPECT_EQ(c.x, 0.02);
    EXPECT_EQ(c.width, 0.96);
    EXPECT_EQ(c.y, 0.6);
    EXPECT_EQ(c.height, 0.1);
    EXPECT_FALSE(set_full_width(c).changed());

    // A height change by normalise alone does not count.
    auto flat = text_box(0.02, 0.6, 0.96, 0.01);
    // x and width already have their full-width values; only the height is raised to the minimum.
    EXPECT_FALSE(set_full_width(flat).changed());
    EXPECT_EQ(flat.height, MIN_SIZE);
}

TEST(Geometry, PositionWordsSplitTheBoardIntoThirds) {
    struct Case {
        double cx, cy;
        const char* words;
    };
    const Case cases[] = {
        {0.1, 0.1, "top left"},       {0.5, 0.1, "top centre"},    {0.9, 0.1, "top right"},
        {0.1, 0.5, "middle left"},    {0.5, 0.5, "centre"},        {0.9, 0.5, "middle right"},
        {0.1, 0.9, "bottom left"},    {0.5, 0.9, "bottom centre"}, {0.9, 0.9, "bottom right"},
        // A centre exactly on a threshold belongs to the middle third.
        {0.34, 0.34, "centre"},       {0.66, 0.66, "centre"},      {0.3399, 0.6601, "bottom left"},
    };
    for (const auto& k : cases) {
        // Zero size puts the centre exactly on the given point.
        auto c = text_box(k.cx, k.cy, 0.0, 0.0);
        // This relies on semantic_position() not normalising: a size raised to the minimum would
        // shift the centre, and 0.3399 would no longer fall in the left third.
        EXPECT_EQ(semantic_position(c), k.words) << k.cx << ", " << k.cy;
    }
}

TEST(Geometry, DescriptionRoundsHalvesToEvenAndReadsTheFieldsUnchanged) {
    // 12.5 goes down to 12 and 37.5 up to 38. Both fractions are exact in binary, so these are
    // true halves.
    EXPECT_EQ(describe_geometry(text_box(0.125, 0.375, 0.25, 0.25)),
              "middle left; left 12 percent, top 38 percent; width 25 percent, height 25 percent");
    EXPECT_EQ(describe_geometry(text_box(0.05, 0.05, 0.9, 0.22)),
              "top centre; left 5 percent, top 5 percent; width 90 percent, height 22 percent");
    auto wide = text_box(-0.1, 0.0, 1.2, 0.5);
    // The centre is -0.1 + 0.6 = 0.5 across and 0.25 down, hence top centre, although the box
    // sticks out on both sides.
    EXPECT_EQ(describe_geometry(wide),
              "top centre; left -10 percent, top 0 percent; width 120 percent, height 50 percent");
    EXPECT_EQ(wide.width, 1.2);
}

}  // namespace
}  // namespace lumora
