// Layout on real drawing contexts (DejaVu Sans under Xvfb): properties, never absolute widths.
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>

#include "core/pytext.h"
#include "services/layout/autofit.h"
#include "services/layout/layout.h"
#include "services/layout/measure_runs.h"
#include "services/layout/overflow_guard.h"
#include "support/wx_printers.h"

namespace lumora {
namespace {

class LayoutOnDc : public ::testing::Test {
protected:
    wxBitmap bitmap{16, 16};
    wxMemoryDC dc{bitmap};
};

std::unique_ptr<TextComponent> styled_text() {
    auto c = std::make_unique<TextComponent>(
        "Wavy lines, quiet fjords: AVAT.\nSecond paragraph with more words in it",
        Fields{{"font_size", 28}});
    c->spans = {TextStyleSpan(5, 10, true, false, false, {}, {}, 40),
                TextStyleSpan(12, 20, false, true, true)};
    return c;
}

TEST_F(LayoutOnDc, GlyphPositionsAreRunningSumsOfSingleCharacterExtents) {
    const auto owned = styled_text();
    const TextComponent& c = *owned;
    const auto layout = layout_text(dc, c, wxRect(0, 0, 4000, 400));
    ASSERT_FALSE(layout.glyphs.empty());
    int expected_x = TEXT_PADDING;
    int line = 0;
    for (const auto& g : layout.glyphs) {
        if (g.line_index != line) {
            line = g.line_index;
            expected_x = TEXT_PADDING;
        }
        const TextStyleSpan* span = c.style_at(g.position);
        dc.SetFont(font_for_text(c, span));
        wxCoord w = 0;
        wxCoord h = 0;
        dc.GetTextExtent(wxString::FromUTF8(g.character), &w, &h);
        EXPECT_EQ(g.x, expected_x) << g.position;
        EXPECT_EQ(g.width, std::max(1, w)) << g.position;
        EXPECT_EQ(g.height, std::max(1, h)) << g.position;
        expected_x += g.width;
    }
    EXPECT_EQ(layout.line_count, 2);
}

TEST_F(LayoutOnDc, LeavesTheFontOfTheLastCharacterSelectedOnTheContext) {
    const auto owned = styled_text();
    TextComponent& c = *owned;
    c.text = text::substr(c.text, 0, 15) + "\n";  // the last character lies in the italic run
    layout_text(dc, c, wxRect(0, 0, 400, 400));
    EXPECT_EQ(dc.GetFont(), font_for_text(c, &c.spans[1]));
    EXPECT_TRUE(dc.GetFont().GetUnderlined());

    c.text = "";
    layout_text(dc, c, wxRect(0, 0, 400, 400));
    EXPECT_EQ(dc.GetFont(), font_for_text(c));
}

TEST_F(LayoutOnDc, CachedAndUncachedMeasurementsAgree) {
    const auto owned = styled_text();
    const TextComponent& c = *owned;
    const wxRect rect(10, 20, 300, 200);
    DcMeasurer cached(dc);
    DcMeasurer direct(dc, false);
    const auto a = layout_text(cached, c, rect);
    const auto b = layout_text(direct, c, rect);
    ASSERT_EQ(a.glyphs.size(), b.glyphs.size());
    for (std::size_t i = 0; i < a.glyphs.size(); ++i) {
        EXPECT_EQ(a.glyphs[i].x, b.glyphs[i].x);
        EXPECT_EQ(a.glyphs[i].y, b.glyphs[i].y);
        EXPECT_EQ(a.glyphs[i].width, b.glyphs[i].width);
        EXPECT_EQ(a.glyphs[i].height, b.glyphs[i].height);
        EXPECT_EQ(a.glyphs[i].line_index, b.glyphs[i].line_index);
    }
    EXPECT_EQ(a.line_count, b.line_count);
    EXPECT_EQ(a.visible_line_count, b.visible_line_count);
    EXPECT_EQ(a.required_width, b.required_width);
    EXPECT_EQ(a.required_height, b.required_height);
    EXPECT_EQ(a.clipped_line_index, b.clipped_line_index);
    EXPECT_DOUBLE_EQ(a.clipped_line_visible_fraction, b.clipped_line_visible_fraction);
    // The layout asks once per distinct character of a run, and the cache once per distinct
    // (font, text): never more than the context alone; the second layout not at all.
    EXPECT_LE(cached.context_measurements(), direct.context_measurements());
    const auto before = cached.context_measurements();
    layout_text(cached, c, rect);
    EXPECT_EQ(cached.context_measurements(), before);
}

TEST_F(LayoutOnDc, LargerSizesMeasureTaller) {
    int previous = 0;
    for (int size : {8, 12, 24, 48, 96}) {
        dc.SetFont(plain_font(size));
        const int h = dc.GetTextExtent("Ag").GetHeight();
        EXPECT_GT(h, previous) << size;
        previous = h;
    }
}

TEST_F(LayoutOnDc, AMemoryContextAndAClientContextMeasureAlike) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "measure", wxDefaultPosition, wxSize(400, 300));
    frame->Show();
    {
        wxClientDC client(frame);
        const auto owned = styled_text();
        const TextComponent& c = *owned;
        const wxRect rect(0, 0, 300, 120);
        const auto a = layout_text(dc, c, rect);
        const auto b = layout_text(client, c, rect);
        ASSERT_EQ(a.glyphs.size(), b.glyphs.size());
        for (std::size_t i = 0; i < a.glyphs.size(); ++i) {
            EXPECT_EQ(a.glyphs[i].x, b.glyphs[i].x) << i;
            EXPECT_EQ(a.glyphs[i].y, b.glyphs[i].y) << i;
            EXPECT_EQ(a.glyphs[i].width, b.glyphs[i].width) << i;
        }
        EXPECT_EQ(a.visible_line_count, b.visible_line_count);
        EXPECT_EQ(a.clipped_vertically, b.clipped_vertically);
    }
    frame->Destroy();
}

TEST_F(LayoutOnDc, AutoFitAndTheOverflowCheckAgreeOnTheContext) {
    TextComponent c(
        "Plants take in water through their roots and give it off through their leaves.",
        Fields{{"x", 0.05}, {"y", 0.05}, {"width", 0.3}, {"height", 0.2}});
    const wxSize surface(1600, 900);
    const wxRect rect = component_rect(c, surface.x, surface.y);
    const auto size = apply_maximum_fit(dc, c, rect);
    EXPECT_GT(size, 8);
    EXPECT_LT(size, 120);
    EXPECT_TRUE(text_overflow(dc, c, surface).fits());
    c.font_size = size + 1;
    EXPECT_FALSE(text_overflow(dc, c, surface).fits());
}

TEST_F(LayoutOnDc, TableCellsAreMeasuredInThePlainFont) {
    const TableComponent table(TableRows{{"Planet", "Moons"}, {"Jupiter and Saturn", "many"}},
                               Fields{{"font_size", 30}});
    const auto layout = layout_table(dc, table, wxRect(0, 0, 300, 400));
    EXPECT_EQ(dc.GetFont(), plain_font(30));
    for (const auto& cell : layout.cells) {
        int widest = 0;
        for (const auto& line : cell.wrapped_lines) {
            widest = std::max(widest, dc.GetTextExtent(wxString::FromUTF8(line)).GetWidth());
        }
        EXPECT_EQ(cell.text_width, widest) << cell.text;
        EXPECT_LE(cell.text_width, 150 - 2 * TABLE_CELL_PADDING_X) << cell.text;
    }
    EXPECT_GT(layout.cells[2].wrapped_lines.size(), 1u);
    EXPECT_EQ(layout.row_height, dc.GetTextExtent("Ag").GetHeight() + 2 * TABLE_CELL_PADDING_Y);
}

std::string repeated(const std::string& s, std::size_t times) {
    std::string out;
    out.reserve(s.size() * times);
    for (std::size_t i = 0; i < times; ++i) {
        out += s;
    }
    return out;
}

// The first way in which the glyphs fail to be the text's pieces in order, each whole and
// drawn as measured; empty when they are.
std::string tiling_fault(const TextLayout& layout, const std::string& utf8) {
    const std::u32string text = text::to_u32(utf8);
    std::size_t at = 0;
    for (const auto& g : layout.glyphs) {
        while (at < text.size() && line_break_length(text, at) != 0) {
            at += line_break_length(text, at);
        }
        if (g.position != static_cast<std::int64_t>(at) || g.length < 1 ||
            at + static_cast<std::size_t>(g.length) > text.size()) {
            return "glyph at " + std::to_string(g.position) + " of length " +
                   std::to_string(g.length) + ", expected at " + std::to_string(at);
        }
        if (g.character != text::to_utf8(std::u32string_view(text).substr(at, g.length))) {
            return "glyph at " + std::to_string(at) + " is not its text";
        }
        at += static_cast<std::size_t>(g.length);
    }
    while (at < text.size() && line_break_length(text, at) != 0) {
        at += line_break_length(text, at);
    }
    return at == text.size() ? "" : "text from " + std::to_string(at) + " has no glyph";
}

// A prefix (a sign that takes the next character into its cluster) before a blank, then a
// word of a joining script too wide for its line: the word is broken between its clusters and
// every piece is measured whole.
TEST_F(LayoutOnDc, PrefixesAndMarksBeforeAWordBrokenAcrossLinesKeepEveryPieceWhole) {
    const std::string word = repeated("\u0628\u0633\u0645", 11);  // 33 Arabic letters
    const std::string devanagari = repeated("\u0928\u092e\u0938\u094d\u0924\u0947", 8);
    const std::string texts[] = {
        "\u0600\u00a0" + word,  // the Arabic number sign and a no-break space
        "\u0600 " + word,
        "\u0600\u00a0" + word + " " + word + "\n\u0600\u00a0" + word,
        "\u0605\u00a0" + word,
        "\u06dd\u00a0" + word,
        "\u070f\u00a0" + word,
        "\U000110bd\u00a0" + devanagari,
        "\u0d4e\u00a0" + devanagari,
        "\u0600\u00a0\u0301" + word,
        "\u00a0\u0301" + word,
        word + "\u200d\u00a0" + word,
        "\u0627\u200d\u200c " + word + " \u0600",
        "ab \u0600\u00a0" + word + " cd",
    };
    const wxRect box(0, 0, 400, 400);
    for (const auto& t : texts) {
        for (const char* mode : {"wrap", "clip"}) {
            SCOPED_TRACE(t + " " + mode);
            const TextComponent c(t, Fields{{"font_size", 40}, {"wrap_mode", mode}});
            // Tall enough to keep the glyphs of every line, and for unwrapped lines wide enough.
            const bool wrap = std::string(mode) == "wrap";
            const wxRect whole(0, 0, wrap ? box.width : 1 << 30, 1 << 30);
            TextLayout layout;
            ASSERT_NO_THROW(layout = layout_text(dc, c, whole));
            EXPECT_EQ(tiling_fault(layout, t), "");
        }
    }
    // The reported text: the prefix's cluster stays one glyph and the word goes on below it.
    const std::string reported = "\u0600\u00a0" + word;
    const auto layout = layout_text(
        dc, TextComponent(reported, Fields{{"font_size", 40}, {"wrap_mode", "wrap"}}), box);
    ASSERT_FALSE(layout.glyphs.empty());
    EXPECT_EQ(layout.glyphs.front().character, "\u0600\u00a0");
    EXPECT_GT(layout.line_count, 1);
    for (const auto& g : layout.glyphs) {
        EXPECT_LE(g.x + g.width, box.width - TEXT_PADDING) << g.position;
    }
}

// A right-to-left line wider than the int range (600,000 letters at 4000 points): its pieces
// are laid from the line's start in visual order, the first word rightmost, and none wraps
// round to the left.
TEST_F(LayoutOnDc, AVeryLongRightToLeftLineSaturatesInsteadOfWrapping) {
    const std::string word = repeated("\u05e9", 100);  // a Hebrew word of 100 letters
    const std::string line = repeated(word + " ", 6000);
    const TextComponent c(line, Fields{{"font_size", MAX_FONT_POINTS}, {"wrap_mode", "clip"}});
    // As wide as the int range, so every glyph can reach the box and is kept.
    const auto layout = layout_text(dc, c, wxRect(0, 0, std::numeric_limits<int>::max(), 400));
    ASSERT_EQ(tiling_fault(layout, line), "");
    std::int64_t total = 0;
    for (const auto& g : layout.glyphs) {
        total += g.width;
    }
    ASSERT_GT(total, std::numeric_limits<int>::max());
    for (std::size_t k = 0; k < layout.glyphs.size(); ++k) {
        EXPECT_GE(layout.glyphs[k].x, TEXT_PADDING) << k;
        if (k > 0) {
            EXPECT_LE(layout.glyphs[k].x, layout.glyphs[k - 1].x) << k;
        }
        if (HasFailure()) {
            break;
        }
    }
    EXPECT_EQ(layout.glyphs.back().x, TEXT_PADDING);
}

}  // namespace
}  // namespace lumora
