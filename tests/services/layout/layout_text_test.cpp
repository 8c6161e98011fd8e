// Text layout on fixed metrics: every code point 10 px wide, every text 20 px high.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/layout/layout.h"
#include "support/fake_measurer.h"
#include "support/wx_printers.h"

namespace lumora {
namespace {

using testing::FakeMeasurer;

// font_size 10 keeps the base line height at "Ag" + 5 = 25.
TextComponent sized_text(const std::string& s, const std::string& wrap = "wrap", std::int64_t size = 10) {
    return TextComponent(s, Fields{{"font_size", size}, {"wrap_mode", wrap}});
}

struct Placed {
    std::string character;
    int x;
    int line;
    bool operator==(const Placed&) const = default;
};

std::vector<Placed> glyphs_placed(const TextLayout& layout) {
    std::vector<Placed> out;
    for (const auto& g : layout.glyphs) {
        out.push_back({g.character, g.x, g.line_index});
    }
    return out;
}

std::ostream& operator<<(std::ostream& os, const Placed& p) {
    return os << "'" << p.character << "'@" << p.x << "/" << p.line;
}

TEST(LayoutText, TwoLinesAgainstTheBottomEdgeWithinAndBeyondTheTolerance) {
    FakeMeasurer m;
    const auto c = sized_text("ab\ncd");
    // Line 0: text 8..28; line 1: top 8 + 25 = 33, text 33..53.
    struct Case {
        int height;
        int visible;
        bool clipped;
        int overflow;
        std::optional<int> clipped_line;
        double fraction;
    };
    const Case cases[] = {
        {53, 2, false, 0, std::nullopt, 1.0},
        {52, 1, false, 1, std::nullopt, 1.0},
        {51, 1, false, 2, std::nullopt, 1.0},
        {50, 1, true, 3, 1, 17.0 / 20.0},
        {30, 1, true, 23, 1, 0.0},
        {25, 0, true, 28, 0, 17.0 / 20.0},
    };
    for (const auto& k : cases) {
        const auto layout = layout_text(m, c, wxRect(0, 0, 100, k.height));
        SCOPED_TRACE(k.height);
        EXPECT_EQ(layout.line_count, 2);
        EXPECT_EQ(layout.visible_line_count, k.visible);
        EXPECT_EQ(layout.clipped_vertically, k.clipped);
        EXPECT_EQ(layout.vertical_overflow_pixels, k.overflow);
        EXPECT_EQ(layout.clipped_line_index, k.clipped_line);
        EXPECT_DOUBLE_EQ(layout.clipped_line_visible_fraction, k.fraction);
        EXPECT_FALSE(layout.clipped_horizontally);
        EXPECT_EQ(layout.required_width, 8 + 20 + 8);
        EXPECT_EQ(layout.required_height, 8 + 25 + 25 + 8);
    }
    const auto layout = layout_text(m, c, wxRect(0, 0, 100, 53));
    EXPECT_EQ(glyphs_placed(layout),
              (std::vector<Placed>{{"a", 8, 0}, {"b", 18, 0}, {"c", 8, 1}, {"d", 18, 1}}));
    EXPECT_EQ(layout.glyphs[2].position, 3);
    EXPECT_EQ(layout.glyphs[2].y, 33);
    EXPECT_EQ(layout.glyphs[2].height, 20);
}

TEST(LayoutText, ClippingIsJudgedAgainstTheRectanglesOwnPlace) {
    FakeMeasurer m;
    const auto layout = layout_text(m, sized_text("ab\ncd"), wxRect(300, 200, 100, 50));
    EXPECT_EQ(layout.glyphs[0].x, 308);
    EXPECT_EQ(layout.glyphs[0].y, 208);
    EXPECT_EQ(layout.clipped_line_index, 1);
    EXPECT_EQ(layout.vertical_overflow_pixels, 3);
    EXPECT_EQ(layout.required_width, 36);
    EXPECT_EQ(layout.rect, wxRect(300, 200, 100, 50));
}

TEST(LayoutText, GlyphsPastTheRightEdgeWithinAndBeyondTheTolerance) {
    FakeMeasurer m;
    // "abcde" in clip mode: the last glyph ends at 58.
    struct Case {
        int width;
        int overflow;
        bool clipped;
    };
    for (const Case& k : {Case{60, 0, false}, Case{58, 0, false}, Case{57, 1, false},
                          Case{56, 2, false}, Case{55, 3, true}, Case{20, 38, true}}) {
        const auto layout = layout_text(m, sized_text("abcde", "clip"), wxRect(0, 0, k.width, 100));
        EXPECT_EQ(layout.horizontal_overflow_pixels, k.overflow) << k.width;
        EXPECT_EQ(layout.clipped_horizontally, k.clipped) << k.width;
        EXPECT_EQ(layout.line_count, 1);
    }
    // Glyphs in the right margin, between the content edge and the rectangle's edge, fit.
    const auto margin = layout_text(m, sized_text("abcde", "clip"), wxRect(0, 0, 60, 100));
    EXPECT_EQ(margin.required_width, 66);
    EXPECT_FALSE(margin.clipped_horizontally);
}

// Pieces measured and drawn whole: a letter with its marks, a word of a script that joins or
// reorders; right-to-left words in visual order from the line's start. Latin stays one code
// point a piece.
TEST(LayoutText, ClustersAndShapedWordsArePlacedWholeInVisualOrder) {
    FakeMeasurer m;
    const std::string alef_ba = "\u0627\u0628";
    const std::string ta_tha = "\u062a\u062b";
    const std::string namaste = "\u0928\u092e\u0938\u094d\u0924\u0947";
    struct Case {
        std::string text;
        std::vector<Placed> glyphs;
    };
    const Case cases[] = {
        {"Cafe\u0301!", {{"C", 8, 0}, {"a", 18, 0}, {"f", 28, 0}, {"e\u0301", 38, 0}, {"!", 58, 0}}},
        {"a\u0301\u0327b", {{"a\u0301\u0327", 8, 0}, {"b", 38, 0}}},
        // A right-to-left paragraph: the second word is drawn first, at the left.
        {alef_ba + " " + ta_tha, {{alef_ba, 38, 0}, {" ", 28, 0}, {ta_tha, 8, 0}}},
        // Latin first: a left-to-right paragraph keeps the words in reading order; the Arabic
        // run's words turn round inside it.
        {"ok " + alef_ba + " " + ta_tha + " go",
         {{"o", 8, 0}, {"k", 18, 0}, {" ", 28, 0}, {alef_ba, 68, 0}, {" ", 58, 0},
          {ta_tha, 38, 0}, {" ", 88, 0}, {"g", 98, 0}, {"o", 108, 0}}},
        // Each paragraph takes its own direction.
        {alef_ba + " " + ta_tha + "\r\nab", {{alef_ba, 38, 0}, {" ", 28, 0}, {ta_tha, 8, 0},
                                              {"a", 8, 1}, {"b", 18, 1}}},
        {namaste + " " + namaste, {{namaste, 8, 0}, {" ", 68, 0}, {namaste, 78, 0}}},
        // Only line breaks end a paragraph: the other paragraph separators are blanks on it.
        {alef_ba + " \u2029" + ta_tha,
         {{alef_ba, 48, 0}, {" ", 38, 0}, {"\u2029", 28, 0}, {ta_tha, 8, 0}}},
        {alef_ba + "\x1c" + ta_tha + "\u0085" + alef_ba,
         {{alef_ba, 68, 0}, {"\x1c", 58, 0}, {ta_tha, 38, 0}, {"\u0085", 28, 0}, {alef_ba, 8, 0}}},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(glyphs_placed(layout_text(m, sized_text(k.text, "clip"), wxRect(0, 0, 400, 400))), k.glyphs)
            << k.text;
    }
    // A shaped word is one piece while it fits a line; wider, it breaks between its clusters.
    EXPECT_EQ(glyphs_placed(layout_text(m, sized_text(namaste), wxRect(0, 0, 96, 400))),
              (std::vector<Placed>{{namaste, 8, 0}}));
    EXPECT_EQ(glyphs_placed(layout_text(m, sized_text(namaste), wxRect(0, 0, 56, 400))),
              (std::vector<Placed>{
                  {"\u0928", 8, 0}, {"\u092e", 18, 0}, {"\u0938\u094d\u0924\u0947", 8, 1}}));
}

TEST(LayoutText, WrapsBetweenWordsAndInsideWordsWiderThanTheContent) {
    FakeMeasurer m;
    // Content runs from 8 to 48: four characters.
    const wxRect narrow(0, 0, 56, 400);
    struct Case {
        std::string text;
        std::vector<Placed> glyphs;
    };
    const Case cases[] = {
        {"ab cd", {{"a", 8, 0}, {"b", 18, 0}, {" ", 28, 0}, {"c", 8, 1}, {"d", 18, 1}}},
        {"abcd", {{"a", 8, 0}, {"b", 18, 0}, {"c", 28, 0}, {"d", 38, 0}}},
        {"abcde", {{"a", 8, 0}, {"b", 18, 0}, {"c", 28, 0}, {"d", 38, 0}, {"e", 8, 1}}},
        // A word wider than the content starts a new line, then breaks between characters.
        {"a bcdefg",
         {{"a", 8, 0},
          {" ", 18, 0},
          {"b", 8, 1},
          {"c", 18, 1},
          {"d", 28, 1},
          {"e", 38, 1},
          {"f", 8, 2},
          {"g", 18, 2}}},
        // A blank that does not fit starts the next line; a blank never starts a word.
        {"abcd efg",
         {{"a", 8, 0},
          {"b", 18, 0},
          {"c", 28, 0},
          {"d", 38, 0},
          {" ", 8, 1},
          {"e", 18, 1},
          {"f", 28, 1},
          {"g", 38, 1}}},
        // A carriage return ends a line as a line feed does, once when the two come together.
        {"a\r\nb", {{"a", 8, 0}, {"b", 8, 1}}},
        {"a\rb\n\rc", {{"a", 8, 0}, {"b", 8, 1}, {"c", 8, 3}}},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(glyphs_placed(layout_text(m, sized_text(k.text), narrow)), k.glyphs) << k.text;
    }
}

// A word starts after a cluster that is a blank (a blank carrying a mark) and never inside
// one (the Arabic number sign takes the no-break space after it into its cluster): the word
// after the sign is broken between its clusters, the sign and its blank drawn as one.
TEST(LayoutText, WordsStartAfterBlankClustersAndNeverInsideOne) {
    FakeMeasurer m;
    struct Case {
        std::string text;
        int width;
        std::vector<Placed> glyphs;
    };
    const Case cases[] = {
        {"ab \u0301cde", 76,
         {{"a", 8, 0}, {"b", 18, 0}, {" \u0301", 28, 0}, {"c", 8, 1}, {"d", 18, 1}, {"e", 28, 1}}},
        {"\u0600\u00a0\u0628\u0633\u0645\u0628\u0633", 56,
         {{"\u0600\u00a0", 28, 0}, {"\u0628", 18, 0}, {"\u0633", 8, 0},
          {"\u0645", 28, 1}, {"\u0628", 18, 1}, {"\u0633", 8, 1}}},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(glyphs_placed(layout_text(m, sized_text(k.text), wxRect(0, 0, k.width, 400))), k.glyphs)
            << k.text;
    }
}

TEST(LayoutText, AWordIsMeasuredInTheFontsOfItsOwnCharacters) {
    // Widths grow with the point size: 10 px at 10 points, 20 px in the 20-point run.
    FakeMeasurer m(10, 20, 10);
    TextComponent c = sized_text("ab cd");
    c.spans = {TextStyleSpan(3, 5, false, false, false, {}, {}, 20)};
    // Content runs from 8 to 68; "cd" would fit after "ab " at the base size but not at its own.
    const auto layout = layout_text(m, c, wxRect(0, 0, 76, 400));
    EXPECT_EQ(glyphs_placed(layout),
              (std::vector<Placed>{{"a", 8, 0}, {"b", 18, 0}, {" ", 28, 0}, {"c", 8, 1},
                                   {"d", 28, 1}}));
}

TEST(LayoutText, ClipModeBreaksOnlyAtLineFeeds) {
    FakeMeasurer m;
    const auto layout = layout_text(m, sized_text("ab cdefgh\nij", "clip"), wxRect(0, 0, 56, 400));
    EXPECT_EQ(layout.line_count, 2);
    // "h" ends at 98 on line 0; the glyphs kept are those that can reach the box, up to "f" at
    // 68 (less than its height past the edge at 56).
    ASSERT_EQ(layout.glyphs.size(), 7u + 2u);
    EXPECT_EQ(layout.glyphs[6].x, 68);
    EXPECT_EQ(layout.glyphs[6].line_index, 0);
    EXPECT_EQ(layout.glyphs[7].character, "i");
    EXPECT_EQ(layout.horizontal_overflow_pixels, 98 - 56);
    EXPECT_TRUE(layout.clipped_horizontally);
}

TEST(LayoutText, ARectangleNarrowerThanTheMarginsPutsEveryGlyphOnALineOfItsOwn) {
    FakeMeasurer m;
    const auto layout = layout_text(m, sized_text("abc de"), wxRect(0, 0, 10, 400));
    EXPECT_EQ(glyphs_placed(layout),
              (std::vector<Placed>{
                  {"a", 8, 0}, {"b", 8, 1}, {"c", 8, 2}, {" ", 8, 3}, {"d", 8, 4}, {"e", 8, 5}}));
    EXPECT_EQ(layout.line_count, 6);
}

TEST(LayoutText, EmptyTextIsOneLineOfTheBaseHeight) {
    FakeMeasurer m;
    const auto fits = layout_text(m, sized_text(""), wxRect(0, 0, 100, 28));
    EXPECT_TRUE(fits.glyphs.empty());
    EXPECT_EQ(fits.line_count, 1);
    EXPECT_EQ(fits.visible_line_count, 1);
    EXPECT_EQ(fits.required_width, 16);
    EXPECT_EQ(fits.required_height, 25 + 16);
    EXPECT_EQ(fits.horizontal_overflow_pixels, 0);
    EXPECT_FALSE(fits.clipped_vertically);

    // Line 0 reaches from 8 down by the "Ag" height, 20: 3 pixels past a bottom at 25.
    const auto clipped = layout_text(m, sized_text(""), wxRect(0, 0, 100, 25));
    EXPECT_EQ(clipped.visible_line_count, 0);
    EXPECT_TRUE(clipped.clipped_vertically);
    EXPECT_EQ(clipped.clipped_line_index, 0);
    EXPECT_DOUBLE_EQ(clipped.clipped_line_visible_fraction, 17.0 / 20.0);
}

TEST(LayoutText, LinesWithoutGlyphsAreJudgedByTheirTopAndNeverReportedClipped) {
    FakeMeasurer m;
    // "\n": line 0 by the "Ag" height (8..28), line 1 by its top (33).
    const auto lone = layout_text(m, sized_text("\n"), wxRect(0, 0, 100, 30));
    EXPECT_EQ(lone.line_count, 2);
    EXPECT_EQ(lone.visible_line_count, 1);
    EXPECT_FALSE(lone.clipped_vertically);
    EXPECT_EQ(layout_text(m, sized_text("\n"), wxRect(0, 0, 100, 33)).visible_line_count, 2);

    // A final line feed adds nothing to the required height; a blank line adds one base line.
    EXPECT_EQ(layout_text(m, sized_text("ab\n"), wxRect(0, 0, 100, 100)).required_height, 8 + 25 + 8);
    EXPECT_EQ(layout_text(m, sized_text("ab\n\ncd"), wxRect(0, 0, 100, 100)).required_height,
              8 + 3 * 25 + 8);
    const auto trailing = layout_text(m, sized_text("ab\n\n\n"), wxRect(0, 0, 100, 40));
    EXPECT_EQ(trailing.line_count, 4);
    EXPECT_EQ(trailing.visible_line_count, 2);  // tops 8, 33 on; 58, 83 below
    EXPECT_FALSE(trailing.clipped_vertically);
    EXPECT_EQ(trailing.vertical_overflow_pixels, 0);
}

TEST(LayoutText, SpanSizesMakeTheirLineTallerButNeverShorter) {
    FakeMeasurer m;
    TextComponent c("ab\ncd\nef", Fields{{"font_size", 20}});
    c.spans = {TextStyleSpan(1, 2, false, false, false, {}, {}, 40),
               TextStyleSpan(3, 4, false, false, false, {}, {}, 8)};
    const auto layout = layout_text(m, c, wxRect(0, 0, 200, 400));
    // Base line: max(20 + 5, 20 + 6) = 26; the 40-point run asks for 46.
    EXPECT_EQ(layout.glyphs[2].y, 8 + 46);
    EXPECT_EQ(layout.glyphs[4].y, 8 + 46 + 26);
    EXPECT_EQ(layout.required_height, 8 + 46 + 26 + 26 + 8);
    ASSERT_TRUE(layout.glyphs[1].span.has_value());
    EXPECT_EQ(layout.glyphs[1].span->font_size, 40);
    EXPECT_FALSE(layout.glyphs[0].span.has_value());
}

TEST(LayoutText, LeavesTheFontOfTheLastCharacterSelected) {
    TextComponent c("ab\n", Fields{{"font_size", 20}});
    c.spans = {TextStyleSpan(1, 2, false, true)};
    FakeMeasurer m;
    layout_text(m, c, wxRect(0, 0, 200, 400));
    EXPECT_EQ(m.font().GetStyle(), wxFONTSTYLE_ITALIC);

    c.text = "\n\n";
    FakeMeasurer base;
    layout_text(base, c, wxRect(0, 0, 200, 400));
    EXPECT_EQ(base.font().GetStyle(), wxFONTSTYLE_NORMAL);
    EXPECT_EQ(base.font().GetPointSize(), 20);
}

TEST(LayoutText, CodePointsAreCharacters) {
    FakeMeasurer m;
    const auto layout = layout_text(m, sized_text("é😀b"), wxRect(0, 0, 200, 100));
    ASSERT_EQ(layout.glyphs.size(), 3u);
    EXPECT_EQ(layout.glyphs[1].character, "😀");
    EXPECT_EQ(layout.glyphs[2].position, 2);
    EXPECT_EQ(layout.glyphs[2].x, 28);
}

TEST(LayoutText, HugeSizesAndRectanglesSaturateInsteadOfWrapping) {
    FakeMeasurer m;
    const auto c = sized_text("ab\ncd", "wrap", std::numeric_limits<std::int64_t>::max());
    // A box reaching to the bottom of the int range, so the saturated line is kept to be drawn.
    const auto layout = layout_text(m, c,
                                    wxRect(std::numeric_limits<int>::max() - 4, 0, 100,
                                           std::numeric_limits<int>::max()));
    EXPECT_EQ(layout.line_count, 2);
    EXPECT_TRUE(layout.clipped_vertically);
    EXPECT_EQ(layout.glyphs[2].y, std::numeric_limits<int>::max());
    EXPECT_GE(layout.required_height, 0);
    EXPECT_GE(layout.required_width, 0);
}

}  // namespace
}  // namespace lumora
