// Text laid out past its box: every count and clipping figure is of the whole text, while only
// the glyphs that can reach the box are kept. Fixed metrics: every code point 10 px wide, every
// text 20 px high, lines 25 px apart (font size 10).
#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "core/pytext.h"
#include "services/access/visibility.h"
#include "services/layout/layout.h"
#include "services/layout/overflow_guard.h"
#include "support/fake_measurer.h"
#include "support/wx_printers.h"

namespace lumora {
namespace {

using testing::FakeMeasurer;

// What every analysis reads of a layout.
struct Figures {
    int line_count;
    int visible_line_count;
    int required_width;
    int required_height;
    bool clipped_vertically;
    bool clipped_horizontally;
    int vertical_overflow_pixels;
    int horizontal_overflow_pixels;
    std::optional<int> clipped_line_index;
    double clipped_line_visible_fraction;
    bool operator==(const Figures&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Figures& f) {
    return os << "lines " << f.line_count << " visible " << f.visible_line_count << " need "
              << f.required_width << "x" << f.required_height << " clipped "
              << f.clipped_vertically << f.clipped_horizontally << " overflow "
              << f.vertical_overflow_pixels << "/" << f.horizontal_overflow_pixels << " line "
              << f.clipped_line_index.value_or(-1) << " fraction "
              << f.clipped_line_visible_fraction;
}

Figures figures_of(const TextLayout& l) {
    return {l.line_count,
            l.visible_line_count,
            l.required_width,
            l.required_height,
            l.clipped_vertically,
            l.clipped_horizontally,
            l.vertical_overflow_pixels,
            l.horizontal_overflow_pixels,
            l.clipped_line_index,
            l.clipped_line_visible_fraction};
}

// The size a layout asks for does not depend on its box's size.
wxSize layout_needs(const TextLayout& l) { return {l.required_width, l.required_height}; }

// The figures for a box of the given height, judged from every glyph of the text: its layout in
// a box of the same width and place but tall enough to keep them all (glyph positions do not
// depend on the height). Line tops without glyphs come from the line height.
Figures judged_from_every_glyph(const TextLayout& full, const wxRect& rect, int line_height) {
    const wxSize need = layout_needs(full);
    const std::int64_t right = std::int64_t(rect.x) + rect.width;
    const std::int64_t bottom = std::int64_t(rect.y) + rect.height;
    Figures f{full.line_count, 0, need.GetWidth(), need.GetHeight(), false, false, 0, 0,
              std::nullopt, 1.0};
    std::int64_t horizontal = 0;
    std::map<int, std::pair<std::int64_t, std::int64_t>> lines;
    for (const auto& g : full.glyphs) {
        horizontal = std::max(horizontal, std::int64_t(g.x) + g.width - right);
        auto [it, added] = lines.try_emplace(g.line_index, g.y, std::int64_t(g.y) + g.height);
        it->second.first = std::min<std::int64_t>(it->second.first, g.y);
        it->second.second = std::max<std::int64_t>(it->second.second, std::int64_t(g.y) + g.height);
    }
    if (full.glyphs.empty()) {
        lines[0] = {rect.y + 8, rect.y + 8 + 20};
    }
    f.horizontal_overflow_pixels = static_cast<int>(horizontal);
    f.clipped_horizontally = horizontal > 2;
    std::int64_t top = rect.y + 8;
    for (int index = 0; index < full.line_count; ++index, top += line_height) {
        const auto found = lines.find(index);
        if ((found != lines.end() ? found->second.second : top) <= bottom) {
            ++f.visible_line_count;
        }
    }
    std::int64_t vertical = 0;
    for (const auto& [index, extent] : lines) {
        vertical = std::max(vertical, extent.second - bottom);
        if (!f.clipped_line_index && extent.second - bottom > 2) {
            f.clipped_line_index = index;
            const std::int64_t total = std::max<std::int64_t>(1, extent.second - extent.first);
            const std::int64_t seen =
                std::max<std::int64_t>(0, std::min(total, bottom - extent.first));
            f.clipped_line_visible_fraction = double(seen) / double(total);
        }
    }
    f.vertical_overflow_pixels = static_cast<int>(vertical);
    f.clipped_vertically = f.clipped_line_index.has_value();
    return f;
}

TextComponent bounded_text(const std::string& s, const std::string& wrap = "wrap") {
    return TextComponent(s, Fields{{"font_size", 10}, {"wrap_mode", wrap}});
}

// Every box height from a line's bottom 4 px above the edge to 4 px below it, for texts whose
// lines have glyphs, none, or are far too wide; the sentences the analyses build from the
// figures are compared too.
TEST(BoundedTextLayout, FiguresAtTheClipEdgeAreThoseOfEveryGlyph) {
    const std::string alef_ba = "\u0627\u0628";
    struct Case {
        const char* name;
        std::string text;
        std::string wrap;
        int width;
    };
    const Case cases[] = {
        {"wrapped words", "one two three four five six seven eight nine ten", "wrap", 80},
        {"blank lines between", "ab\n\n\ncd\n\nef\n", "wrap", 100},
        {"only line breaks", "\n\r\n\n", "wrap", 100},
        {"empty", "", "wrap", 100},
        {"too wide to wrap", "abcdefghijklmnopqrstuvwxyz\nab\nabcdefghijklmnop", "clip", 60},
        {"right to left", alef_ba + " " + alef_ba + " ok " + alef_ba + "\nab " + alef_ba, "wrap",
         60},
        {"clusters", "Cafe\u0301 Cafe\u0301 Cafe\u0301\nCafe\u0301", "wrap", 70},
    };
    for (const Case& k : cases) {
        FakeMeasurer m;
        const auto c = bounded_text(k.text, k.wrap);
        // Unwrapped lines are placed alike in any width, so their whole layout is taken in a
        // box wide enough to keep every glyph.
        const int full_width = k.wrap == "clip" ? 100000 : k.width;
        const TextLayout full = layout_text(m, c, wxRect(5, 7, full_width, 100000));
        ASSERT_FALSE(full.clipped_vertically) << k.name;
        std::int64_t laid_out = 0;
        for (const auto& g : full.glyphs) {
            laid_out += g.length;
        }
        ASSERT_EQ(laid_out, static_cast<std::int64_t>(text::to_u32(text::replace_all(
                                text::replace_all(k.text, "\r", ""), "\n", "")).size()))
            << k.name;
        for (int line = 0; line < 5; ++line) {
            // Line n's glyphs reach from 7 + 8 + 25 n down 20 px.
            const int line_bottom = 8 + 25 * line + 20;
            for (int height = line_bottom - 4; height <= line_bottom + 4; ++height) {
                SCOPED_TRACE(std::string(k.name) + ", height " + std::to_string(height));
                const wxRect box(5, 7, k.width, height);
                const TextLayout bounded = layout_text(m, c, box);
                const Figures expected = judged_from_every_glyph(full, box, 25);
                EXPECT_EQ(figures_of(bounded), expected);
                EXPECT_EQ(detail::text_layout_issues("t", bounded),
                          detail::text_layout_issues("t", [&] {
                              TextLayout same = full;
                              same.rect = box;
                              same.visible_line_count = expected.visible_line_count;
                              same.clipped_vertically = expected.clipped_vertically;
                              same.vertical_overflow_pixels = expected.vertical_overflow_pixels;
                              same.clipped_line_index = expected.clipped_line_index;
                              same.clipped_line_visible_fraction =
                                  expected.clipped_line_visible_fraction;
                              same.horizontal_overflow_pixels = expected.horizontal_overflow_pixels;
                              same.clipped_horizontally = expected.clipped_horizontally;
                              return same;
                          }()));
                // The glyphs kept are those of the whole layout whose box, grown by its height
                // as the drawing grows it, reaches the box: in the same order, at the same place.
                std::vector<std::pair<std::int64_t, int>> kept;
                for (const auto& g : full.glyphs) {
                    if (g.x - g.height < box.GetRight() + 1 && g.y - g.height < box.GetBottom() + 1) {
                        kept.emplace_back(g.position, g.x);
                    }
                }
                std::vector<std::pair<std::int64_t, int>> got;
                for (const auto& g : bounded.glyphs) {
                    got.emplace_back(g.position, g.x);
                }
                EXPECT_EQ(got, kept);
            }
        }
    }
}

// A long text in a small box: its glyphs are those of the lines in sight, and each distinct
// character of a run is measured once, however often it occurs.
TEST(BoundedTextLayout, ALongTextKeepsOnlyTheGlyphsOfItsVisibleLines) {
    std::string long_text;
    for (int i = 0; i < 20000; ++i) {
        long_text += "abc de\n";
    }
    for (const char* wrap : {"wrap", "clip"}) {
        SCOPED_TRACE(wrap);
        FakeMeasurer m;
        auto c = bounded_text(long_text, wrap);
        c.spans = {TextStyleSpan(3, 5, true)};
        // Lines 0 and 1 (bottoms 28 and 53) fit; line 2 (top 58) is cut, line 3 starts below.
        const TextLayout layout = layout_text(m, c, wxRect(0, 0, 200, 70));
        EXPECT_EQ(layout.line_count, 20001);
        EXPECT_EQ(layout.visible_line_count, 2);
        EXPECT_EQ(layout.clipped_line_index, 2);
        EXPECT_EQ(layout.vertical_overflow_pixels, 8 + 25 * 19999 + 20 - 70);
        EXPECT_EQ(layout.required_height, 8 + 25 * 20000 + 8);
        // Lines 0 to 3 reach the box (line 3's top, 83, less a glyph's height is above 70).
        ASSERT_EQ(layout.glyphs.size(), 4u * 6u);
        EXPECT_EQ(layout.glyphs.back().line_index, 3);
        ASSERT_TRUE(layout.glyphs[3].span.has_value());
        EXPECT_TRUE(layout.glyphs[3].span->bold);
        EXPECT_FALSE(layout.glyphs[10].span.has_value());
        // "Ag", then a, b, c, blank, d and e once in the plain run, blank and d in the bold one.
        EXPECT_EQ(m.measured.size(), 9u);
    }
    // Far past the right edge of a box too, in one unwrapped line.
    FakeMeasurer m;
    const TextLayout wide = layout_text(m, bounded_text(std::string(100000, 'x'), "clip"),
                                        wxRect(0, 0, 200, 70));
    EXPECT_EQ(wide.horizontal_overflow_pixels, 8 + 10 * 100000 - 200);
    EXPECT_EQ(wide.required_width, 8 + 10 * 100000 + 8);
    // Glyphs start every 10 px from 8; the last kept starts less than its height (20) past 200.
    ASSERT_FALSE(wide.glyphs.empty());
    EXPECT_EQ(wide.glyphs.back().x, 218);
    EXPECT_EQ(wide.glyphs.size(), 22u);
}

// What the drawing takes of a text, which stops laying it out once nothing further can reach the
// box, is what the whole layout keeps, glyph for glyph, and leaves the same font selected:
// texts far longer than the first part laid out, line breaks of both kinds at every offset, a
// word across that part's end, a tall run far below the box whose ink reaches back into it, a
// last run of its own style, texts that need shaping, and boxes no glyph reaches.
TEST(BoundedTextLayout, TheDrawnGlyphsAreThoseTheWholeLayoutKeeps) {
    std::string prose;
    for (int i = 0; prose.size() < 70000; ++i) {
        prose += (i % 7 == 6) ? "water\n" : (i % 11 == 10) ? "cycle\r\n" : "rain ";
    }
    std::string long_word = std::string(20000, 'x') + " " + std::string(30000, 'y') + "\nend";
    struct Case {
        const char* name;
        std::string text;
        std::vector<TextStyleSpan> spans;
        wxRect box;
    };
    std::string rain;
    for (int i = 0; i < 20000; ++i) {
        rain += "rain ";
    }
    // 8000 px high at the measurer's scale, about 100 lines below the box and past the first
    // part laid out: it reaches back into the box, and so do the lines that follow it.
    TextStyleSpan tall(20000, 20010, false);
    tall.font_size = 4000;
    TextStyleSpan last(static_cast<std::int64_t>(prose.size()) - 3,
                       static_cast<std::int64_t>(prose.size()), true, true);
    const Case cases[] = {
        {"prose", prose, {}, wxRect(5, 7, 300, 200)},
        {"prose, bold start and last run", prose, {TextStyleSpan(0, 4, true), last},
         wxRect(0, 0, 120, 60)},
        {"a tall run far below", rain, {tall}, wxRect(0, 0, 2000, 300)},
        {"line breaks", [] {
             std::string t;
             while (t.size() < 50000) t += "abc\r\nd\re\n\n";
             return t;
         }(), {}, wxRect(0, 0, 200, 90)},
        {"a word across the first part", long_word, {}, wxRect(0, 0, 200, 120)},
        {"no glyph reaches the box", prose, {}, wxRect(0, 0, 200, 1)},
        {"shaped", "\u0627\u0628 ok \u0627\u0628\n" + prose, {}, wxRect(0, 0, 150, 100)},
        {"empty", "", {}, wxRect(0, 0, 100, 100)},
        {"only line breaks", std::string(40000, '\n'), {}, wxRect(0, 0, 100, 100)},
    };
    for (const Case& k : cases) {
        for (const char* wrap : {"wrap", "clip"}) {
            SCOPED_TRACE(std::string(k.name) + ", " + wrap);
            auto c = bounded_text(k.text, wrap);
            c.spans = k.spans;
            FakeMeasurer whole(10, 20, 10);
            const TextLayout expected = layout_text(whole, c, k.box);
            FakeMeasurer shown(10, 20, 10);
            const std::vector<GlyphLayout> got = shown_glyphs(shown, c, k.box);
            ASSERT_EQ(got.size(), expected.glyphs.size());
            for (std::size_t i = 0; i < got.size(); ++i) {
                const GlyphLayout& a = got[i];
                const GlyphLayout& b = expected.glyphs[i];
                ASSERT_EQ(std::tie(a.position, a.character, a.x, a.y, a.width, a.height,
                                   a.line_index, a.length),
                          std::tie(b.position, b.character, b.x, b.y, b.width, b.height,
                                   b.line_index, b.length))
                    << "glyph " << i;
                ASSERT_EQ(a.span.has_value(), b.span.has_value()) << "glyph " << i;
                if (a.span) {
                    EXPECT_EQ(a.span->to_dict(), b.span->to_dict()) << "glyph " << i;
                }
            }
            EXPECT_EQ(shown.font(), whole.font());
        }
    }
}

// The sentences of the analyses that read a long text's layout are those of its whole text.
TEST(BoundedTextLayout, TheOverflowSentenceCountsEveryLine) {
    std::string long_text;
    for (int i = 0; i < 5000; ++i) {
        long_text += "line\n";
    }
    FakeMeasurer m;
    auto c = bounded_text(long_text);
    c.x = 0.0;
    c.y = 0.0;
    c.width = 0.5;
    c.height = 0.1;
    const OverflowResult result = text_overflow(m, c, wxSize(400, 700));
    EXPECT_FALSE(result.fits());
    EXPECT_EQ(result.message(), "More text will not fit in this text box. About 2 of 5001 lines fit.");
}

}  // namespace
}  // namespace lumora
