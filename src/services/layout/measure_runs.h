#pragma once
// The pieces in which board text is measured and drawn, and their order on a line. A piece is
// one code point for text that needs no shaping (Latin, Greek, Cyrillic, CJK without marks),
// so that text keeps its glyph-by-glyph positions; a grapheme cluster when marks or joiners
// attach to a character; a whole word of one style for the scripts that join or reorder
// (Arabic, Hebrew, the Indic scripts, Thai, ...), which only the toolkit's shaping draws right.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "core/pytext.h"

namespace lumora {

struct GlyphLayout;

// Code points that end a line in measured and drawn text: a line feed, a carriage return, or
// the pair carriage return + line feed, which breaks once. The length of the break at i (0
// when there is none).
inline std::size_t line_break_length(std::u32string_view text, std::size_t i) {
    if (text[i] == U'\n') {
        return 1;
    }
    if (text[i] == U'\r') {
        return i + 1 < text.size() && text[i + 1] == U'\n' ? 2 : 1;
    }
    return 0;
}

// A code point that is a piece of its own whatever surrounds it: nothing attaches to it, it
// attaches to nothing, and it needs neither shaping nor reordering. A text of these alone is
// simple (TextPieces::simple).
bool lone(char32_t cp);

class TextPieces {
public:
    // style_changes(i) tells whether the code point at i (i > 0) is in another style run than
    // the one before it; a word is shaped within one run only.
    TextPieces(std::u32string_view text, const std::function<bool(std::size_t)>& style_changes);

    // The end of the piece starting at i; a line break is a piece of its own. Past i for every
    // i (inside a piece, that piece's end), so no text makes a piece of no length.
    std::size_t end_of(std::size_t i) const {
        if (simple_) {
            return i + std::max<std::size_t>(1, line_break_length(text_, i));
        }
        return piece_end_[i];
    }
    // The end of the grapheme cluster starting at i, for breaking a word wider than its line;
    // past i, as end_of.
    std::size_t cluster_end(std::size_t i) const {
        if (simple_) {
            return end_of(i);
        }
        return cluster_end_[i];
    }
    // True when a word starts at i: a cluster that is no blank or line break, after one that
    // is. Words run across style runs; a blank inside a cluster (a prefix's no-break space)
    // ends none.
    bool starts_word(std::size_t i) const {
        if (simple_) {
            return !text::is_space(text_[i]) && (i == 0 || text::is_space(text_[i - 1]));
        }
        return word_start_[i];
    }
    // True when every piece is one code point (or a line break), as for plain Latin text.
    bool simple() const { return simple_; }
    // True when a right-to-left character asks for the lines to be ordered visually.
    bool bidirectional() const { return bidirectional_; }

private:
    std::u32string_view text_;
    bool simple_ = true;
    bool bidirectional_ = false;
    // Indexed by code point.
    std::vector<std::size_t> piece_end_;
    std::vector<std::size_t> cluster_end_;
    std::vector<bool> word_start_;
};

// Moves the pieces of each line to their visual order under the bidirectional algorithm,
// laid side by side from the line's first x; each paragraph (text between line breaks) takes
// its direction from its first strong character. Glyphs are in logical order, each with its
// position and length in code points of text.
void order_lines_visually(std::u32string_view text, std::vector<GlyphLayout>& glyphs);

}  // namespace lumora
