// Lays out random text in wrap and clip mode, and wraps it as a table cell, on a measurer whose
// widths the input chooses (zero-width marks, huge letters): every glyph must be one whole piece
// of the text, in order, on the line's own side of its start.
//
// Input: a byte of options (bit 0 clip mode, bit 1 a style run, bit 2 the text as raw UTF-8,
// bits 3-4 how wide letters measure), a byte of font size, a byte of box width, a byte of how
// often the text repeats (long lines); then the text. Unless raw, each byte below 0x80 is
// itself and each byte from 0x80 picks one of the code points in SPICE, which gather the
// characters that shaping, clusters and the bidirectional order treat apart.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include <wx/font.h>
#include <wx/init.h>

#include "core/pytext.h"
#include "services/layout/layout.h"
#include "services/layout/measure_runs.h"

namespace {

using namespace lumora;

constexpr char32_t SPICE[] = {
    // Combining marks, and marks of the joining scripts.
    0x0301, 0x0327, 0x0308, 0x064B, 0x0651, 0x05B8, 0x093F, 0x094D, 0x0E31, 0x20DD,
    // Prefixes, which take the next character into their cluster.
    0x0600, 0x0601, 0x0605, 0x06DD, 0x070F, 0x08E2, 0x0D4E, 0x110BD, 0x111C2,
    // Joiners, bidirectional marks, embeddings, overrides and isolates.
    0x200C, 0x200D, 0x200E, 0x200F, 0x061C, 0x202A, 0x202B, 0x202C, 0x202D, 0x202E, 0x2066,
    0x2067, 0x2068, 0x2069, 0x034F, 0xFE0F, 0x2060,
    // Blanks and line breaks beyond ASCII.
    0x00A0, 0x2007, 0x202F, 0x3000, 0x2028, 0x2029, 0x0085, 0x1680,
    // Right-to-left letters and digits.
    0x0627, 0x0628, 0x0644, 0x0645, 0x0660, 0x06F1, 0x05D0, 0x05E9, 0x05EA, 0x0710, 0x07CA,
    0xFDFD, 0xFEFB,
    // Scripts shaped as words: Devanagari, Thai, Bengali, Tamil, Myanmar, Khmer, Tibetan.
    0x0915, 0x0928, 0x0938, 0x0E01, 0x0E40, 0x0995, 0x0B95, 0x1000, 0x1780, 0x0F40,
    // Hangul jamo that join, emoji with modifiers, regional indicators, tags.
    0x1100, 0x1161, 0x11A8, 0xAC00, 0x1F600, 0x1F44D, 0x1F3FD, 0x1F1EB, 0x1F1F7, 0xE0061,
    0xE007F, 0x1F468, 0x2764,
    // Letters drawn one by one, wide and narrow, and characters outside every script.
    0x00E9, 0x03A9, 0x0416, 0x0561, 0x10D0, 0x4E2D, 0x3042, 0x30A2, 0x13A0, 0xFFFD, 0xFFFC,
    0x0000, 0x007F, 0xD7FF, 0xE000, 0xFFFF, 0x10FFFF, 0x1D11E,
};
constexpr std::size_t SPICE_COUNT = sizeof SPICE / sizeof SPICE[0];

// Widths from the code points alone, so a piece measures the same wherever it is: marks and
// joiners nothing, letters a few pixels, or - with the scale - up to a few million each, so a
// line's sum passes the int range.
class ChosenMeasurer : public TextMeasurer {
public:
    explicit ChosenMeasurer(int scale) : scale_(scale) {}
    void set_font(const wxFont&) override {}
    wxSize text_extent(std::u32string_view text) override {
        if (text.empty() && pieces_only) {
            std::abort();
        }
        std::int64_t width = 0;
        for (char32_t cp : text) {
            const std::int64_t unit = (cp * 2654435761u) >> 28;  // 0 to 15
            width += unit < 3 ? 0 : unit << scale_;
        }
        return {static_cast<int>(std::min<std::int64_t>(width, std::numeric_limits<int>::max())),
                20};
    }

    // The text layout measures pieces, never nothing; a table cell measures its empty words.
    bool pieces_only = true;

private:
    int scale_;
};

std::string text_of(const std::uint8_t* data, std::size_t size, bool raw) {
    if (raw) {
        return std::string(reinterpret_cast<const char*>(data), size);
    }
    std::u32string out;
    for (std::size_t i = 0; i < size; ++i) {
        out.push_back(data[i] < 0x80 ? data[i] : SPICE[(data[i] - 0x80u) % SPICE_COUNT]);
    }
    return text::to_utf8(out);
}

void check(const TextLayout& layout, const std::u32string& text, const wxRect& rect) {
    std::size_t at = 0;
    int line = 0;
    for (const auto& g : layout.glyphs) {
        while (at < text.size() && line_break_length(text, at) != 0) {
            at += line_break_length(text, at);
        }
        const bool whole = g.position == static_cast<std::int64_t>(at) && g.length >= 1 &&
                           at + static_cast<std::size_t>(g.length) <= text.size();
        if (!whole || g.width < 1 || g.line_index < line || g.x < rect.x + TEXT_PADDING ||
            g.character != text::to_utf8(std::u32string_view(text).substr(at, g.length))) {
            std::abort();
        }
        line = g.line_index;
        at += static_cast<std::size_t>(g.length);
    }
    while (at < text.size() && line_break_length(text, at) != 0) {
        at += line_break_length(text, at);
    }
    if (at != text.size() || layout.line_count < 1) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Fonts are made by the layout; the toolkit's base is all they need.
    static wxInitializer toolkit;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) {
        return 0;
    }
    const std::uint8_t options = data[0];
    const int scale = (options >> 3) & 3;
    const std::int64_t font_size = 8 + data[1];
    const int box_width = 16 + 4 * data[2];
    const std::size_t repeats = 1 + data[3] % 64;
    std::string once = text_of(data + 4, size - 4, options & 4);
    std::string whole;
    for (std::size_t i = 0; i < repeats; ++i) {
        whole += once;
    }

    TextComponent component(whole, Fields{{"font_size", font_size},
                                          {"wrap_mode", options & 1 ? "clip" : "wrap"}});
    const std::int64_t length = static_cast<std::int64_t>(text::to_u32(whole).size());
    if (options & 2 && length > 2) {
        component.spans = {TextStyleSpan(length / 3, length - length / 3, true, false, false, {},
                                         {}, font_size * 2)};
    }
    // Widths of 4000 points: the scale reaches millions of pixels a letter.
    ChosenMeasurer measurer(scale == 3 ? 18 : scale * 2);
    // A layout keeps only the glyphs that can reach its box: every piece is checked in a box
    // reaching to the end of the int range, as tall and, for unwrapped lines, as wide.
    const int far = std::numeric_limits<int>::max();
    const wxRect rect(3, 5, options & 1 ? far - 3 : box_width, far - 5);
    check(layout_text(measurer, component, rect), text::to_u32(component.text), rect);
    layout_text(measurer, component, wxRect(3, 5, box_width, 300));

    measurer.pieces_only = false;
    const std::size_t cell_length = text::to_u32(once).size();
    for (const auto& line : detail::wrap_plain_text(measurer, once, box_width)) {
        if (text::to_u32(line).size() > cell_length) {
            std::abort();
        }
    }
    return 0;
}
