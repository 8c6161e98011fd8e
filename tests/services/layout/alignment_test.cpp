/*
 * Checks the functions that line up, resize and space out a selection of boxes, by calling them on
 * small hand-made lists and comparing the geometry afterwards with figures worked out by hand. The
 * functions change the components through shared pointers, so a test keeps hold of its list and
 * reads the results from it. Positions that come from arithmetic are compared within 1e-12, while
 * values that must be left alone or copied are compared exactly. Refusals are checked by their
 * whole message and by the geometry staying as it was.
 */
#include "services/layout/alignment.h"

#include <gtest/gtest.h>

#include <functional>

#include "components/components.h"
#include "core/errors.h"
#include "services/layout/geometry.h"

namespace lumora {
namespace {

// The values are kept as given, even when the box overhangs the board or is smaller than MIN_SIZE;
// the reference box in the same-size test depends on that.
ComponentPtr box(double x, double y, double width, double height) {
    return std::make_shared<TextComponent>(
        Fields{{"x", x}, {"y", y}, {"width", width}, {"height", height}});
}

struct Geometry {
    double x, y, width, height;
};

// Copies the numbers, not the pointers, so the snapshot stays as it was when the components change
// later.
std::vector<Geometry> geometry_of(const std::vector<ComponentPtr>& list) {
    std::vector<Geometry> out;
    for (const auto& c : list) {
        out.push_back({c->x, c->y, c->width, c->height});
    }
    return out;
}

// Pairs by index, so the snapshot must come from the same list in the same order. Equality is
// exact, because a refused call may not even rewrite a value with a rounded one.
void expect_unchanged(const std::vector<ComponentPtr>& list, const std::vector<Geometry>& before) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i]->x, before[i].x);
        EXPECT_EQ(list[i]->y, before[i].y);
        EXPECT_EQ(list[i]->width, before[i].width);
        EXPECT_EQ(list[i]->height, before[i].height);
    }
}

// Only ValueError is caught: another exception type leaves the helper and fails the whole test,
// while a call that returns normally is recorded as a failure and the checks after it still run.
void expect_refused(const std::function<void()>& call, const std::string& message) {
    try {
        call();
        ADD_FAILURE() << "not refused: " << message;
    } catch (const ValueError& e) {
        EXPECT_EQ(std::string(e.what()), message);
    }
}

TEST(Alignment, RefusalsComeBeforeAnyChange) {
    const std::vector<ComponentPtr> one{box(0.1, 0.1, 0.2, 0.2)};
    const std::vector<ComponentPtr> two{box(0.1, 0.1, 0.2, 0.2), box(0.5, 0.6, 0.3, 0.1)};
    const std::vector<ComponentPtr> three{box(0.1, 0.1, 0.2, 0.2), box(0.5, 0.6, 0.3, 0.1),
                                          box(0.7, 0.2, 0.1, 0.1)};
    const auto before2 = geometry_of(two);
    const auto before3 = geometry_of(three);

    expect_refused([&] { align(one, "left"); }, "Select at least 2 components.");
    // Both the count and the name are wrong here, and the count is reported, so it is checked
    // first. The "Horizontal" call on two boxes shows the same for distribute.
    expect_refused([&] { align(one, "Diagonal"); }, "Select at least 2 components.");
    expect_refused([&] { align({}, "left"); }, "Select at least 2 components.");
    expect_refused([&] { same_size(one, "width"); }, "Select at least 2 components.");
    expect_refused([&] { distribute(two, "horizontal"); }, "Select at least 3 components.");
    expect_refused([&] { distribute(two, "Horizontal"); }, "Select at least 3 components.");

    expect_refused([&] { align(two, "Diagonal"); }, "Unknown alignment: diagonal");
    // Edge names are lowercased, also beyond ASCII as the next case shows, but not trimmed: the
    // space stays and the message has two spaces after the colon.
    expect_refused([&] { align(two, " left"); }, "Unknown alignment:  left");
    expect_refused([&] { align(two, "ÉCART"); }, "Unknown alignment: écart");
    // Unlike align, distribute and same_size match case exactly and quote the name as it was
    // given.
    expect_refused([&] { distribute(three, "Horizontal"); },
                   "Unknown distribution axis: Horizontal");
    expect_refused([&] { same_size(two, "Width"); }, "Unknown size dimension: Width");
    expect_refused([&] { same_size(two, "area"); }, "Unknown size dimension: area");
    expect_unchanged(two, before2);
    expect_unchanged(three, before3);
}

TEST(Alignment, EdgesUseTheOutermostEdgeOfTheSelection) {
    struct Case {
        // The mixed spellings are part of the test: case is ignored, and both the centre and
        // center forms are accepted, alone and after "vertical-".
        const char* edge;
        Geometry first, second;
    };
    // A at (0.1, 0.2) size 0.2 x 0.1; B at (0.4, 0.5) size 0.3 x 0.3.
    const Case cases[] = {
        {"Left", {0.1, 0.2, 0.2, 0.1}, {0.1, 0.5, 0.3, 0.3}},
        {"right", {0.5, 0.2, 0.2, 0.1}, {0.4, 0.5, 0.3, 0.3}},
        {"TOP", {0.1, 0.2, 0.2, 0.1}, {0.4, 0.2, 0.3, 0.3}},
        {"bottom", {0.1, 0.7, 0.2, 0.1}, {0.4, 0.5, 0.3, 0.3}},
        // Mean of the centres 0.2 and 0.55 is 0.375.
        {"CENTRE", {0.275, 0.2, 0.2, 0.1}, {0.225, 0.5, 0.3, 0.3}},
        {"center", {0.275, 0.2, 0.2, 0.1}, {0.225, 0.5, 0.3, 0.3}},
        // Mean of the centres 0.25 and 0.65 is 0.45.
        {"middle", {0.1, 0.4, 0.2, 0.1}, {0.4, 0.3, 0.3, 0.3}},
        {"Vertical-Centre", {0.1, 0.4, 0.2, 0.1}, {0.4, 0.3, 0.3, 0.3}},
        {"vertical-center", {0.1, 0.4, 0.2, 0.1}, {0.4, 0.3, 0.3, 0.3}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.edge);
        // Built anew for each case, since align moves the boxes in place and the next edge would
        // otherwise start from moved ones.
        const std::vector<ComponentPtr> list{box(0.1, 0.2, 0.2, 0.1), box(0.4, 0.5, 0.3, 0.3)};
        align(list, k.edge);
        const Geometry want[] = {k.first, k.second};
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_NEAR(list[i]->x, want[i].x, 1e-12);
            EXPECT_NEAR(list[i]->y, want[i].y, 1e-12);
            // Aligning only moves boxes, so the sizes must come through bit for bit.
            EXPECT_EQ(list[i]->width, want[i].width);
            EXPECT_EQ(list[i]->height, want[i].height);
        }
    }
}

TEST(Alignment, CentringOnTheMeanCanPushABoxBackOntoTheBoard) {
    const std::vector<ComponentPtr> list{box(0.0, 0.1, 0.9, 0.2), box(0.05, 0.5, 0.1, 0.2)};
    // The centres are 0.45 and 0.1, with mean 0.275. The narrow box goes to 0.275 - 0.05 = 0.225,
    // the wide one would go to 0.275 - 0.45 = -0.175.
    align(list, "centre");
    EXPECT_NEAR(list[1]->x, 0.225, 1e-12);
    EXPECT_EQ(list[0]->x, 0.0);  // -0.175, clamped, and stays off the common line
}

TEST(Alignment, SameSizeCopiesTheFirstAndNormalisesEachLaterOne) {
    const std::vector<ComponentPtr> list{box(0.1, 0.1, 0.3, 0.4), box(0.5, 0.2, 0.1, 0.1),
                                         box(0.8, 0.7, 0.1, 0.1)};
    same_size(list, "width");
    EXPECT_EQ(list[0]->width, 0.3);
    EXPECT_EQ(list[1]->width, 0.3);
    EXPECT_EQ(list[1]->x, 0.5);
    EXPECT_EQ(list[2]->width, 0.3);
    // At 0.8 a width of 0.3 would end at 1.1, so the box is moved left to 0.7 rather than
    // narrowed. The second box ends at 0.8 and keeps its place.
    EXPECT_NEAR(list[2]->x, 0.7, 1e-12);
    EXPECT_EQ(list[1]->height, 0.1);
    EXPECT_EQ(list[2]->height, 0.1);

    same_size(list, "height");
    EXPECT_EQ(list[1]->height, 0.4);
    // The same on the other axis: 0.7 + 0.4 passes the lower edge, so y drops to 0.6.
    EXPECT_NEAR(list[2]->y, 0.6, 1e-12);

    // The reference is never normalised.
    const std::vector<ComponentPtr> odd{box(0.9, 0.1, 0.5, 0.02), box(0.1, 0.1, 0.1, 0.1)};
    // The first box overhangs the board (0.9 + 0.5) and is too low, yet it stays so. Its height of
    // 0.02 is raised to MIN_SIZE only in the box that receives it.
    same_size(odd, "both");
    EXPECT_EQ(odd[0]->x, 0.9);
    EXPECT_EQ(odd[0]->height, 0.02);
    EXPECT_EQ(odd[1]->width, 0.5);
    EXPECT_EQ(odd[1]->height, MIN_SIZE);
}

TEST(Alignment, DistributeSpacesTheMiddleOnesAndKeepsTheOuterTwo) {
    const std::vector<ComponentPtr> list{box(0.7, 0.0, 0.2, 0.1), box(0.1, 0.0, 0.2, 0.1),
                                         box(0.5, 0.0, 0.1, 0.1)};
    // Sorted by x the order is second, third, first. The span from 0.1 to 0.9 less widths of 0.5
    // leaves 0.3, so each of the two gaps is 0.15 and the middle box starts at 0.3 + 0.15 = 0.45.
    distribute(list, "horizontal");
    EXPECT_NEAR(list[1]->x, 0.1, 1e-12);
    EXPECT_NEAR(list[2]->x, 0.45, 1e-12);
    EXPECT_NEAR(list[0]->x, 0.7, 1e-12);
    EXPECT_EQ(list[0]->width, 0.2);  // the given list keeps its order
    EXPECT_EQ(list[2]->width, 0.1);

    // Widths that do not fit the span give a negative gap, applied alike.
    const std::vector<ComponentPtr> crowded{box(0.1, 0.0, 0.5, 0.1), box(0.15, 0.0, 0.1, 0.1),
                                            box(0.3, 0.0, 0.2, 0.1)};
    // The span ends where the last box by position ends, 0.5, not at the furthest edge, 0.6. So
    // the gap is (0.4 - 0.8) / 2 = -0.2 and the middle box starts at 0.6 - 0.2 = 0.4.
    distribute(crowded, "horizontal");
    EXPECT_NEAR(crowded[0]->x, 0.1, 1e-12);
    EXPECT_NEAR(crowded[1]->x, 0.4, 1e-12);
    EXPECT_NEAR(crowded[2]->x, 0.3, 1e-12);

    const std::vector<ComponentPtr> column{box(0.0, 0.1, 0.1, 0.2), box(0.0, 0.5, 0.1, 0.1),
                                           box(0.0, 0.7, 0.1, 0.2)};
    distribute(column, "vertical");
    EXPECT_NEAR(column[1]->y, 0.45, 1e-12);
    EXPECT_EQ(column[1]->x, 0.0);
}

TEST(Alignment, DistributeKeepsTiesInTheGivenOrder) {
    auto a = box(0.2, 0.0, 0.1, 0.1);
    auto b = box(0.2, 0.0, 0.3, 0.1);
    auto c = box(0.6, 0.0, 0.2, 0.1);
    // The widths fill the span from 0.2 to 0.8 exactly, so the gap is 0 and the boxes touch.
    // Whichever of the two tied boxes is placed first then shows in the result: b starts at 0.3,
    // where a ends.
    distribute(std::vector<ComponentPtr>{a, b, c}, "horizontal");
    EXPECT_NEAR(a->x, 0.2, 1e-12);
    EXPECT_NEAR(b->x, 0.3, 1e-12);
    EXPECT_NEAR(c->x, 0.6, 1e-12);

    // Fresh boxes, because the first call has already moved b off the tie.
    a = box(0.2, 0.0, 0.1, 0.1);
    b = box(0.2, 0.0, 0.3, 0.1);
    c = box(0.6, 0.0, 0.2, 0.1);
    distribute(std::vector<ComponentPtr>{b, a, c}, "horizontal");
    EXPECT_NEAR(b->x, 0.2, 1e-12);
    EXPECT_NEAR(a->x, 0.5, 1e-12);
    EXPECT_NEAR(c->x, 0.6, 1e-12);
}

TEST(Alignment, BoardStackingOrderIsNeverChanged) {
    Board board;
    board.add(box(0.7, 0.1, 0.1, 0.1));
    board.add(box(0.1, 0.2, 0.1, 0.1));
    board.add(box(0.4, 0.3, 0.1, 0.1));
    // A copy of the list of pointers: the final comparison is about which component stands where,
    // not about its geometry. The x order differs from the stacking order, so sorting the board's
    // own list would show.
    const auto order = board.components;
    distribute(board.components, "horizontal");
    align(board.components, "top");
    same_size(board.components, "both");
    EXPECT_EQ(board.components, order);
}

}  // namespace
}  // namespace lumora
