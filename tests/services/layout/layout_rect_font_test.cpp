// Pixel rectangles and the fonts of board text.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "services/layout/layout.h"
#include "support/wx_printers.h"

namespace lumora {
namespace {

// The four numbers are fractions of the surface, not pixels: x 0.05 on a surface 1600 wide lands
// at pixel 80.
TextComponent text_at(double x, double y, double w, double h) {
    return TextComponent(Fields{{"x", x}, {"y", y}, {"width", w}, {"height", h}});
}

// Each fraction is multiplied by its surface side and the product cut toward zero, so 0.22 of 900
// gives 198. Only width and height have the floor of 1: a height of -0.5 on 900 comes to -450 and
// becomes 1, while x and y may be zero or negative.
TEST(ComponentRect, TruncatesTowardZeroWithAOnePixelFloor) {
    struct Case {
        double x, y, w, h;
        int surface_w, surface_h;
        wxRect expected;
    };
    const Case cases[] = {
        {0.05, 0.05, 0.9, 0.22, 1600, 900, {80, 45, 1440, 198}},
        {0.29, 0.57, 0.29, 0.57, 100, 100, {28, 56, 28, 56}},  // 28.999999999999996 loses the pixel
        {-0.01, 0.0, 0.5, 0.5, 1601, 100, {-16, 0, 800, 50}},  // toward zero, not -17
        {0.1, 0.1, 0.0, -0.5, 1600, 900, {160, 90, 1, 1}},
        {0.5, 0.5, 0.5, 0.5, 0, 0, {0, 0, 1, 1}},
        {1.5, 2.0, 3.0, 1.0, 100, 100, {150, 200, 300, 100}},  // not clamped to the surface
    };
    for (const auto& c : cases) {
        const auto rect = component_rect(text_at(c.x, c.y, c.w, c.h), c.surface_w, c.surface_h);
        EXPECT_EQ(rect, c.expected) << c.x << "," << c.y << " " << c.w << "x" << c.h;
    }
}

// Converting a NaN or an out-of-range double to int is undefined in C++, so such values must be
// settled before the cast. NaN becomes 0, which the one-pixel floor then raises to 1 for width and
// height; huge values stop at the int limits.
TEST(ComponentRect, HugeOrNanGeometryStaysDefined) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(component_rect(text_at(nan, nan, nan, nan), 1600, 900), wxRect(0, 0, 1, 1));
    const auto huge = component_rect(text_at(1e300, -1e300, 1e300, 1e300), 1600, 900);
    EXPECT_EQ(huge.x, std::numeric_limits<int>::max());
    EXPECT_EQ(huge.y, std::numeric_limits<int>::min());
    EXPECT_EQ(huge.width, std::numeric_limits<int>::max());
    EXPECT_FALSE(component_is_on_canvas(huge, 1600, 900));
}

TEST(ComponentIsOnCanvas, EndingOnTheEdgeIsOnOnePixelMoreIsNot) {
    struct Case {
        wxRect rect;
        bool on;
    };
    // A rectangle is on the canvas when x and y are not negative and its far edges do not pass the
    // surface: 1500 + 100 = 1600 is on, 1501 + 100 = 1601 is off. The last row needs a sum wider
    // than int, since two int maxima added in 32 bits would wrap to -2 and seem to fit.
    const Case cases[] = {
        {{80, 45, 1440, 198}, true},
        {{1500, 0, 100, 10}, true},
        {{1501, 0, 100, 10}, false},
        {{0, 800, 10, 100}, true},
        {{0, 801, 10, 100}, false},
        {{-1, 0, 10, 10}, false},
        {{0, -1, 10, 10}, false},
        {{1600, 0, 1, 1}, false},
        {{std::numeric_limits<int>::max(), 0, std::numeric_limits<int>::max(), 1}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(component_is_on_canvas(c.rect, 1600, 900), c.on)
            << c.rect.x << "," << c.rect.y << " " << c.rect.width << "x" << c.rect.height;
    }
    // A fraction of 1.0 gives x = 1600, one past the last pixel column, 1599.
    EXPECT_FALSE(
        component_is_on_canvas(component_rect(text_at(1.0, 0, 0.1, 0.1), 1600, 900), 1600, 900));
}

struct FontLook {
    int points;
    bool bold;
    bool italic;
    bool underline;
};

FontLook look(const wxFont& f) {
    return {f.GetPointSize(), f.GetWeight() == wxFONTWEIGHT_BOLD,
            f.GetStyle() == wxFONTSTYLE_ITALIC, f.GetUnderlined()};
}

// The family is checked here for every font, so both font_for_text and plain_font must return a
// Swiss one.
void expect_look(const wxFont& f, FontLook want) {
    const FontLook got = look(f);
    EXPECT_EQ(f.GetFamily(), wxFONTFAMILY_SWISS);
    EXPECT_EQ(got.points, want.points);
    EXPECT_EQ(got.bold, want.bold);
    EXPECT_EQ(got.italic, want.italic);
    EXPECT_EQ(got.underline, want.underline);
}

TEST(FontForText, SizeComesFromTheSpanUnlessItsSizeIsZeroOrUnset) {
    TextComponent c("Hello", Fields{{"font_size", 20}});
    expect_look(font_for_text(c), {20, false, false, false});
    expect_look(font_for_text(c, nullptr), {20, false, false, false});
    const TextStyleSpan zero(0, 1, false, false, false, {}, {}, 0);
    expect_look(font_for_text(c, &zero), {20, false, false, false});
    // A span built without a size falls back to the component's 20, just as the explicit 0 above
    // does.
    const TextStyleSpan unset(0, 1);
    expect_look(font_for_text(c, &unset), {20, false, false, false});
    const TextStyleSpan own(0, 1, false, false, false, {}, {}, 40);
    expect_look(font_for_text(c, &own), {40, false, false, false});
    // The minimum of 8 applies after the size is chosen: a span of 3 gives 8, not the component's
    // 20.
    const TextStyleSpan tiny(0, 1, false, false, false, {}, {}, 3);
    expect_look(font_for_text(c, &tiny), {8, false, false, false});
    c.font_size = 6;
    expect_look(font_for_text(c), {8, false, false, false});
    c.font_size = -5;
    expect_look(font_for_text(c), {8, false, false, false});
}

TEST(FontForText, SpansAddStylesButCannotTakeAwayTheComponentsBoldOrUnderline) {
    TextComponent c("Hello", Fields{{"font_size", 20}, {"bold", true}, {"underline", true}});
    expect_look(font_for_text(c), {20, true, false, true});
    // This span's style flags are all false, yet bold and underline stay on, because flags are
    // combined rather than replaced.
    const TextStyleSpan plain(0, 1);
    expect_look(font_for_text(c, &plain), {20, true, false, true});
    const TextStyleSpan italic(0, 1, false, true);
    expect_look(font_for_text(c, &italic), {20, true, true, true});

    TextComponent base("Hello", Fields{{"font_size", 20}});
    const TextStyleSpan all(0, 1, true, true, true);
    expect_look(font_for_text(base, &all), {20, true, true, true});
}

TEST(PlainFont, IsUprightAtLeastEightPoints) {
    expect_look(plain_font(5), {8, false, false, false});
    expect_look(plain_font(24, true), {24, true, false, false});
    // The third argument is underline, not italic.
    expect_look(plain_font(24, false, true), {24, false, false, true});
    // Beyond any board the toolkit gets a capped size instead of overflowing its arithmetic.
    expect_look(plain_font(std::numeric_limits<std::int64_t>::max()),
                {MAX_FONT_POINTS, false, false, false});
}

}  // namespace
}  // namespace lumora
