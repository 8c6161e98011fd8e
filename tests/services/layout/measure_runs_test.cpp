// The pieces of measured text and their visual order, on code point texts that no UTF-8
// decoder of ours makes but a caller of the pieces can hand over.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/pytext.h"
#include "services/layout/layout.h"
#include "services/layout/measure_runs.h"

namespace lumora {
namespace {

// The pieces from the start, each a whole cluster or more; a fault stops the walk.
std::vector<std::u32string> pieces_of(std::u32string_view text) {
    const TextPieces pieces(text, [](std::size_t) { return false; });
    std::vector<std::u32string> out;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t end = pieces.end_of(i);
        const std::size_t cluster = pieces.cluster_end(i);
        EXPECT_GT(cluster, i);
        EXPECT_LE(cluster, end);
        EXPECT_LE(end, text.size());
        if (end <= i || end > text.size()) {
            break;
        }
        out.emplace_back(text.substr(i, end - i));
        i = end;
    }
    return out;
}

// Code points past U+10FFFF (compilers refuse them in literals).
const std::u32string PAST(1, char32_t{0x110000});
const std::u32string FAR_PAST(1, char32_t{0xFFFFFFFF});

TEST(TextPieces, CodePointsBeyondUnicodeArePiecesOfTheirOwnLength) {
    const struct {
        std::u32string text;
        std::vector<std::u32string> pieces;
    } cases[] = {
        // Inside a word of a joining script it is part of the shaped word.
        {PAST + U"\u0627\u0628", {PAST + U"\u0627\u0628"}},
        {U"\u0627" + PAST + U"\u0628 \u05d0", {U"\u0627" + PAST + U"\u0628", U" ", U"\u05d0"}},
        {U"\u0627" + FAR_PAST + U"\u0301 ", {U"\u0627" + FAR_PAST + U"\u0301", U" "}},
        // Between blanks, and before a mark, it is a cluster like any other character.
        {U"\u05d0 " + PAST + U" \u05d1", {U"\u05d0", U" ", PAST, U" ", U"\u05d1"}},
        {U"\u0301" + PAST + U"\u0301\u05d0", {U"\u0301" + PAST + U"\u0301\u05d0"}},
        // Lone surrogates, which a UTF-16 text would pair.
        {std::u32string{U'\u05d0', char32_t{0xD800}, char32_t{0xDC00}, U' '},
         {std::u32string{U'\u05d0', char32_t{0xD800}, char32_t{0xDC00}}, U" "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(text::to_utf8(c.text));
        EXPECT_EQ(pieces_of(c.text), c.pieces);
    }
}

// A right-to-left line holding such a code point is still turned round whole.
TEST(TextPieces, CodePointsBeyondUnicodeKeepTheVisualOrder) {
    const std::u32string text = U"\u05d0\u05d1 " + PAST + U" \u05d2";
    std::vector<GlyphLayout> glyphs;
    int x = 8;
    for (const auto& piece : pieces_of(text)) {
        const std::int64_t at = glyphs.empty() ? 0 : glyphs.back().position + glyphs.back().length;
        glyphs.push_back(GlyphLayout{at, text::to_utf8(piece), x, 0, 10, 20, 0, std::nullopt,
                                     static_cast<std::int64_t>(piece.size())});
        x += 10;
    }
    ASSERT_EQ(glyphs.size(), 5u);
    order_lines_visually(text, glyphs);
    std::vector<int> xs;
    for (const auto& g : glyphs) {
        xs.push_back(g.x);
    }
    EXPECT_EQ(xs, (std::vector<int>{48, 38, 28, 18, 8}));
}

}  // namespace
}  // namespace lumora
