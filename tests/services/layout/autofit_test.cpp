// Auto-fit on fixed metrics that grow with the point size: at p points every character is
// p pixels wide and every text 2p pixels high.
#include <vector>

#include <gtest/gtest.h>

#include "services/layout/autofit.h"
#include "services/layout/layout.h"
#include "support/fake_measurer.h"

namespace lumora {
namespace {

using testing::FakeMeasurer;

// Each call gives a new measurer, so a check does not share recorded measurements with the search
// it is checking.
FakeMeasurer scaling() {
    return FakeMeasurer(10, 20, 10);
}

// Judges one size by laying the text out directly, independently of the search. The copy takes
// over only text and wrap mode, so this is valid only for components without styled runs.
bool fits_at(const TextComponent& c, std::int64_t size, const wxRect& rect) {
    TextComponent copy(c.text, Fields{{"font_size", size}, {"wrap_mode", c.wrap_mode}});
    auto m = scaling();
    const auto layout = layout_text(m, copy, rect);
    return !layout.clipped_vertically && !layout.clipped_horizontally;
}

TEST(MaximumFittingFontSize, FindsTheLargestSizeThatFits) {
    struct Case {
        std::string text;
        std::string wrap;
        wxRect rect;
    };
    // The first two boxes both give 47: its text ends at 8 + 94 = 102, while 48 ends at 104, past
    // even the 103 that a height of 101 allows. The box at (40, 30) checks that the fit is
    // measured from the box's own corner.
    const Case cases[] = {
        {"ab", "clip", {0, 0, 1000, 100}},  // one line: 8 + 2p ends within 2 px of 100
        {"ab", "clip", {0, 0, 1000, 101}},
        {"abcdefghij", "clip", {0, 0, 200, 1000}},  // ten glyphs of p px end within 2 of 200
        {"the quick brown fox jumps over the lazy dog", "wrap", {40, 30, 300, 180}},
        {"one\ntwo\nthree", "wrap", {0, 0, 400, 250}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        TextComponent c(k.text, Fields{{"font_size", 30}, {"wrap_mode", k.wrap}});
        auto m = scaling();
        const auto size = maximum_fitting_font_size(m, c, k.rect);
        // Strictly inside the range, so the answer comes from the fit and not from a limit, and
        // size + 1 is still a size the search could have chosen.
        EXPECT_GT(size, 8);
        EXPECT_LT(size, 120);
        EXPECT_TRUE(fits_at(c, size, k.rect));
        // With the line above, this pins the result from both sides: one point more must already
        // clip.
        EXPECT_FALSE(fits_at(c, size + 1, k.rect));
        EXPECT_EQ(c.font_size, 30);
    }
    TextComponent line("ab", Fields{{"wrap_mode", "clip"}});
    auto m = scaling();
    EXPECT_EQ(maximum_fitting_font_size(m, line, wxRect(0, 0, 1000, 100)), 47);  // 8 + 94 = 102
}

TEST(MaximumFittingFontSize, TheRangeAndItsEnds) {
    TextComponent small_text("Hi");
    auto m = scaling();
    // At 120 points the text is only 240 px high, so the default upper limit decides.
    EXPECT_EQ(maximum_fitting_font_size(m, small_text, wxRect(0, 0, 1600, 900)), 120);

    TextComponent too_long("a very long text that cannot fit", Fields{{"wrap_mode", "clip"}});
    // When no size fits, the lowest one is returned rather than an error, so a result of 8 does
    // not prove that the text fits.
    EXPECT_EQ(maximum_fitting_font_size(m, too_long, wxRect(0, 0, 40, 20)), 8);
    // A minimum below 8 is raised to 8. The text is too wide at 4 points as well, so an unraised
    // minimum would have come back as 4.
    EXPECT_EQ(maximum_fitting_font_size(m, too_long, wxRect(0, 0, 40, 20), 4, 120), 8);
    // One size tried when the maximum lies below the minimum, fitting or not.
    EXPECT_EQ(maximum_fitting_font_size(m, too_long, wxRect(0, 0, 40, 20), 20, 10), 20);
    EXPECT_EQ(maximum_fitting_font_size(m, small_text, wxRect(0, 0, 1600, 900), 20, 10), 20);

    FakeMeasurer untouched;
    // The minimum 4 becomes 8, which is above the maximum of 6, so the answer is settled without
    // measuring anything.
    EXPECT_EQ(maximum_fitting_font_size(untouched, small_text, wxRect(0, 0, 40, 20), 4, 6), 8);
    EXPECT_TRUE(untouched.measured.empty());
}

TEST(MaximumFittingFontSize, LeavesTheComponentAndItsRunsUnchanged) {
    TextComponent c("Hello there", Fields{{"font_size", 32}});
    // One run has its own size and one has none; the second must stay unset, not be filled in with
    // the component's size.
    c.spans = {TextStyleSpan(0, 2, false, false, false, {}, {}, 25), TextStyleSpan(3, 5)};
    auto m = scaling();
    maximum_fitting_font_size(m, c, wxRect(0, 0, 1600, 900));
    EXPECT_EQ(c.font_size, 32);
    EXPECT_EQ(c.spans[0].font_size, 25);
    EXPECT_FALSE(c.spans[1].font_size.has_value());
}

TEST(ApplyMaximumFit, ScalesOwnSizeRunsHalfToEvenAndNeverBelowEight) {
    TextComponent c("Runs of text", Fields{{"font_size", 32}});
    c.spans = {TextStyleSpan(0, 1, false, false, false, {}, {}, 25),
               TextStyleSpan(1, 2, false, false, false, {}, {}, 27),
               TextStyleSpan(2, 3, false, false, false, {}, {}, 10), TextStyleSpan(3, 4),
               TextStyleSpan(4, 5, false, false, false, {}, {}, 0)};
    auto m = scaling();
    // Equal limits pin the new size at 16, so the runs scale by exactly 16 / 32.
    EXPECT_EQ(apply_maximum_fit(m, c, wxRect(0, 0, 1600, 900), 16, 16), 16);
    EXPECT_EQ(c.font_size, 16);
    std::vector<std::optional<std::int64_t>> sizes;
    for (const auto& s : c.spans) {
        sizes.push_back(s.font_size);
    }
    // 25 gives 12.5 and rounds to 12, 27 gives 13.5 and rounds to 14, which neither half-up nor
    // half-down would both produce. 10 gives 5 and is raised to 8. An unset size stays unset, and
    // 0 stays 0 instead of being raised.
    EXPECT_EQ(sizes, (std::vector<std::optional<std::int64_t>>{12, 14, 8, std::nullopt, 0}));

    // At the same size runs below 8 are still raised to 8.
    TextComponent same("Runs", Fields{{"font_size", 20}});
    same.spans = {TextStyleSpan(0, 1, false, false, false, {}, {}, 5),
                  TextStyleSpan(1, 2, false, false, false, {}, {}, 30)};
    apply_maximum_fit(m, same, wxRect(0, 0, 1600, 900), 20, 20);
    EXPECT_EQ(same.spans[0].font_size, 8);
    EXPECT_EQ(same.spans[1].font_size, 30);
}

TEST(ApplyMaximumFit, TheComponentEndsLikeTheCopyThatWasMeasured) {
    TextComponent c("a line that must wrap to fit inside", Fields{{"font_size", 0}});
    c.spans = {TextStyleSpan(0, 6, true, false, false, {}, {}, 3)};
    const wxRect rect(0, 0, 300, 200);
    auto m = scaling();
    const auto size = apply_maximum_fit(m, c, rect);
    EXPECT_EQ(c.font_size, size);
    // The old size 0 counts as 1: the run grows with the full new size.
    EXPECT_EQ(c.spans[0].font_size, std::max<std::int64_t>(8, 3 * size));
    auto check = scaling();
    // Lays out the changed component itself. Had the search measured the run at its old size of 3,
    // the enlarged run could overflow here.
    const auto layout = layout_text(check, c, rect);
    EXPECT_FALSE(layout.clipped_vertically || layout.clipped_horizontally);

    TextComponent stuck("nothing fits here at all", Fields{{"wrap_mode", "clip"}});
    // The fallback size is applied too, even though the text still does not fit.
    EXPECT_EQ(apply_maximum_fit(m, stuck, wxRect(0, 0, 30, 10)), 8);
    EXPECT_EQ(stuck.font_size, 8);
}

TEST(MaximumFittingFontSize, TriesEachSizeOnAnExactCopyOfTheComponent) {
    // Any wrap mode other than "wrap" keeps lines unbroken; the tried copies must keep it too,
    // or the fit is measured on a text that wraps where the pupils' one does not.
    const wxRect rect(0, 0, 300, 600);
    const std::string words = "a line of words much wider than its box";
    TextComponent clip(words, Fields{{"wrap_mode", "clip"}});
    auto m = scaling();
    // The 39 characters need 312 px even at 8 points, more than the 300 available, so the unbroken
    // text falls back to 8.
    const auto clipped_size = maximum_fitting_font_size(m, clip, rect);
    for (const std::string mode : {"Wrap", "none", ""}) {
        SCOPED_TRACE(mode);
        TextComponent c(words);
        // Set on the field after construction, so the value does not pass through the
        // constructor's Fields. "Wrap" with a capital counts as not wrapping.
        c.wrap_mode = mode;
        // Asked before apply_maximum_fit, which changes the component's font size.
        EXPECT_EQ(maximum_fitting_font_size(m, c, rect), clipped_size);
        EXPECT_EQ(apply_maximum_fit(m, c, rect), clipped_size);
        EXPECT_EQ(c.wrap_mode, mode);
    }
    TextComponent wrapping(words);
    // Wrapping must give a larger size; otherwise the equal sizes above would not show which mode
    // the copies used.
    EXPECT_GT(maximum_fitting_font_size(m, wrapping, rect), clipped_size);
}

}  // namespace
}  // namespace lumora
