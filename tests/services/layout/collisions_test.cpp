/*
 * Checks how two component boxes on a board are found to overlap and how that overlap is put into
 * words. Boxes are given in fractions of the board. overlap() yields the shared rectangle or
 * nothing, collisions() reports the pairs of a Board whose shared area reaches a minimum, and
 * describe_collision() turns two components and a hit into a sentence. The sentence tests mostly
 * go through describe(), which feeds the first step into the last, while the region test builds
 * its hits by hand.
 */
#include "services/layout/collisions.h"

#include <gtest/gtest.h>

#include "components/components.h"

namespace lumora {
namespace {

Fields rect_fields(double x, double y, double width, double height) {
    return Fields{{"x", x}, {"y", y}, {"width", width}, {"height", height}};
}

// Shared ownership lets a test hand a box to a Board and still read its id afterwards.
std::shared_ptr<TextComponent> text_in(const char* words, double x, double y, double w, double h) {
    return std::make_shared<TextComponent>(words, rect_fields(x, y, w, h));
}

// A missing overlap is recorded as a failure and gives an empty string, so the empty optional is
// not dereferenced and the caller's comparison still runs.
std::string describe(const BoardComponent& a, const BoardComponent& b) {
    const auto hit = overlap(a, b);
    EXPECT_TRUE(hit.has_value());
    return hit ? describe_collision(a, b, *hit) : "";
}

TEST(Collisions, OverlapIsTheSharedRectangleAndTouchingIsNone) {
    auto a = text_in("A", 0.1, 0.2, 0.4, 0.3);
    auto b = text_in("B", 0.3, 0.4, 0.5, 0.5);
    const auto hit = overlap(*a, *b);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->first_id(), a->id);
    EXPECT_EQ(hit->second_id(), b->id);
    // The larger of the two starts and the smaller of the two ends: left is max(0.1, 0.3), right
    // is min(0.5, 0.8), top is max(0.2, 0.4), bottom is min(0.5, 0.9). That leaves 0.2 by 0.1, an
    // area of 0.02.
    EXPECT_DOUBLE_EQ(hit->left(), 0.3);
    EXPECT_DOUBLE_EQ(hit->top(), 0.4);
    EXPECT_DOUBLE_EQ(hit->right(), 0.5);
    EXPECT_DOUBLE_EQ(hit->bottom(), 0.5);
    EXPECT_DOUBLE_EQ(hit->overlap_width(), 0.2);
    EXPECT_DOUBLE_EQ(hit->overlap_height(), 0.1);
    EXPECT_DOUBLE_EQ(hit->overlap_area(), 0.02);

    // A shared edge at x 0.5, a shared corner at (0.5, 0.5) and a clear gap all count as no
    // overlap.
    EXPECT_FALSE(overlap(*text_in("L", 0.0, 0.0, 0.5, 0.5), *text_in("R", 0.5, 0.0, 0.5, 0.5)));
    EXPECT_FALSE(overlap(*text_in("L", 0.0, 0.0, 0.5, 0.5), *text_in("C", 0.5, 0.5, 0.5, 0.5)));
    EXPECT_FALSE(overlap(*text_in("L", 0.0, 0.0, 0.2, 0.2), *text_in("F", 0.6, 0.6, 0.2, 0.2)));
}

TEST(Collisions, BoardPairsAreInStackingOrderAndTheMinimumIsInclusive) {
    Board board;
    auto a = text_in("A", 0.1, 0.1, 0.5, 0.5);
    auto b = text_in("B", 0.2, 0.2, 0.5, 0.5);
    auto c = text_in("C", 0.3, 0.3, 0.5, 0.5);
    board.add(a);
    board.add(b);
    board.add(c);
    const auto found = collisions(board);
    ASSERT_EQ(found.size(), 3u);
    // Within a pair the component added earlier comes first, and the pairs themselves follow the
    // same order.
    const std::pair<std::string, std::string> expected[] = {
        {a->id, b->id}, {a->id, c->id}, {b->id, c->id}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(found[i].first_id(), expected[i].first);
        EXPECT_EQ(found[i].second_id(), expected[i].second);
    }

    Board thin;
    thin.add(text_in("A", 0.0, 0.0, 0.5, 0.5));
    thin.add(text_in("B", 0.4, 0.48, 0.5, 0.5));  // 0.1 by 0.02: below a quarter percent
    thin.add(text_in("C", 0.4, 0.47, 0.05, 0.5));  // 0.05 by 0.03 with A, and overlaps B
    const auto few = collisions(thin);
    // A with B shares 0.002 and A with C 0.0015, both under the default minimum. Only B with C
    // remains, sharing 0.05 by 0.49.
    ASSERT_EQ(few.size(), 1u);
    EXPECT_EQ(few[0].first_id(), thin.components[1]->id);
    EXPECT_EQ(few[0].second_id(), thin.components[2]->id);

    Board wider;
    wider.add(text_in("A", 0.0, 0.0, 0.5, 0.5));
    wider.add(text_in("B", 0.4, 0.47, 0.5, 0.5));  // 0.1 by 0.03
    EXPECT_EQ(collisions(wider).size(), 1u);
    // The minimum is taken from the computed area itself, so the equal case is exact. The next
    // double above it must already drop the pair.
    const double area = overlap(*wider.components[0], *wider.components[1])->overlap_area();
    EXPECT_EQ(collisions(wider, area).size(), 1u);
    EXPECT_TRUE(collisions(wider, std::nextafter(area, 1.0)).empty());

    EXPECT_TRUE(collisions(Board()).empty());
}

TEST(Collisions, OneOverTheOtherNamesTheTablesTopRowArea) {
    auto fractions = text_in("Fractions", 0.05, 0.05, 0.9, 0.3);
    TableComponent table(rect_fields(0.05, 0.3, 0.9, 0.5));
    const std::string expected =
        "Bottom of Text: Fractions overlaps top row area of Table: 3 rows by 2 columns by about "
        "5 percent of the board height, across the centre. Move Table: 3 rows by 2 columns down "
        "or Text: Fractions up.";
    // The text ends at 0.35 and the table starts at 0.3, hence 5 percent. Swapping the arguments
    // must not change the sentence, because the geometry decides which box is the upper one. The
    // table was given no rows, so 3 by 2 is its default size.
    EXPECT_EQ(describe(*fractions, table), expected);
    EXPECT_EQ(describe(table, *fractions), expected);

    // A table above keeps the plain wording.
    TableComponent upper(rect_fields(0.05, 0.05, 0.9, 0.3));
    auto lower = text_in("Notes", 0.05, 0.3, 0.9, 0.5);
    EXPECT_EQ(describe(upper, *lower),
              "Bottom of Table: 3 rows by 2 columns overlaps top of Text: Notes by about 5 percent "
              "of the board height, across the centre. Move Text: Notes down or Table: 3 rows by "
              "2 columns up.");
}

TEST(Collisions, SideBySideNamesTheEdgesAndTheRegion) {
    auto cats = text_in("Cats", 0.1, 0.4, 0.3, 0.2);
    auto dogs = text_in("Dogs", 0.35, 0.45, 0.3, 0.3);
    const std::string expected =
        "Right side of Text: Cats overlaps left side of Text: Dogs by about 5 percent of the "
        "board width, around the middle. Move Text: Dogs right or Text: Cats left.";
    // Cats ends at x 0.4 and Dogs starts at 0.35, so the depth is 5 percent of the width. The
    // shared height runs from 0.45 to 0.6, and its midpoint of 0.525 lies in the middle third.
    EXPECT_EQ(describe(*cats, *dogs), expected);
    EXPECT_EQ(describe(*dogs, *cats), expected);
}

TEST(Collisions, TiesGoToTheFirstBoxAsUpper) {
    auto first = text_in("First", 0.1, 0.1, 0.3, 0.3);
    auto second = text_in("Second", 0.1, 0.1, 0.3, 0.3);
    // Identical boxes give the geometry nothing to decide by, so the pair is worded as one over
    // the other and the argument order picks the upper box. Swapping the arguments therefore swaps
    // the names here.
    EXPECT_EQ(describe(*first, *second),
              "Bottom of Text: First overlaps top of Text: Second by about 30 percent of the "
              "board height, across the left side. Move Text: Second down or Text: First up.");
    EXPECT_EQ(describe(*second, *first),
              "Bottom of Text: Second overlaps top of Text: First by about 30 percent of the "
              "board height, across the left side. Move Text: First down or Text: Second up.");
}

TEST(Collisions, DepthIsNeverZeroAndRegionsSplitAtTheThirds) {
    auto wide = text_in("Wide", 0.1, 0.1, 0.8, 0.3);
    auto under = text_in("Under", 0.1, 0.396, 0.8, 0.3);  // 0.004 of the board high
    const std::string sentence = describe(*wide, *under);
    // 0.1 + 0.3 - 0.396 is 0.004, which would round to 0 percent; the sentence says at least 1.
    EXPECT_NE(sentence.find(" by about 1 percent of the board height"), std::string::npos)
        << sentence;

    auto a = text_in("A", 0.0, 0.0, 0.2, 0.2);
    auto b = text_in("B", 0.0, 0.5, 0.2, 0.2);  // far apart vertically: one over the other
    struct Case {
        double left, right;
        const char* region;
    };
    // The region follows the midpoint of the hit: 0.67 / 2 = 0.335 is left, 0.34 and 0.66 are
    // still centre, 0.665 is right. Ends beyond 1 serve only to put the midpoint there.
    const Case over[] = {{0.0, 0.67, "left side"}, {0.0, 0.68, "centre"},
                         {0.0, 1.32, "centre"},    {0.0, 1.33, "right side"}};
    for (const auto& k : over) {
        // a and b do not overlap, so the region can only come from this hit, while the two
        // components supply the names. The arguments after the ids are width, height, left, top,
        // right and bottom.
        const Collision hit("a", "b", k.right - k.left, 0.1, k.left, 0.4, k.right, 0.5);
        EXPECT_NE(describe_collision(*a, *b, hit).find(std::string("across the ") + k.region + "."),
                  std::string::npos)
            << k.right;
    }
    auto c = text_in("C", 0.5, 0.0, 0.2, 0.2);  // far apart horizontally: side by side
    // The same midpoints, now read down the board because the boxes lie side by side.
    const Case side[] = {{0.0, 0.67, "top"}, {0.0, 0.68, "middle"},
                         {0.0, 1.32, "middle"}, {0.0, 1.33, "bottom"}};
    for (const auto& k : side) {
        const Collision hit("a", "c", 0.1, k.right - k.left, 0.4, k.left, 0.5, k.right);
        EXPECT_NE(describe_collision(*a, *c, hit).find(std::string("around the ") + k.region + "."),
                  std::string::npos)
            << k.right;
    }
}

}  // namespace
}  // namespace lumora
