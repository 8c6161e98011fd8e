#include "services/layout/measure_runs.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <numeric>

#include <unicode/brkiter.h>
#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/unistr.h>

#include "core/pytext.h"
#include "services/layout/layout.h"

namespace lumora {

namespace {

// Scripts whose letters are drawn right one by one; a word of any other script is shaped whole.
bool simple_script(UScriptCode script) {
    switch (script) {
        case USCRIPT_COMMON:
        case USCRIPT_INHERITED:
        case USCRIPT_LATIN:
        case USCRIPT_GREEK:
        case USCRIPT_CYRILLIC:
        case USCRIPT_ARMENIAN:
        case USCRIPT_GEORGIAN:
        case USCRIPT_HAN:
        case USCRIPT_HIRAGANA:
        case USCRIPT_KATAKANA:
        case USCRIPT_HANGUL:
        case USCRIPT_BOPOMOFO:
        case USCRIPT_CHEROKEE:
            return true;
        default:
            return false;
    }
}

UScriptCode script_of(char32_t cp) {
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(static_cast<UChar32>(cp), &status);
    return U_SUCCESS(status) ? script : USCRIPT_COMMON;
}

bool right_to_left(char32_t cp) {
    switch (u_charDirection(static_cast<UChar32>(cp))) {
        case U_RIGHT_TO_LEFT:
        case U_RIGHT_TO_LEFT_ARABIC:
        case U_ARABIC_NUMBER:
        case U_RIGHT_TO_LEFT_EMBEDDING:
        case U_RIGHT_TO_LEFT_OVERRIDE:
        case U_RIGHT_TO_LEFT_ISOLATE:
            return true;
        default:
            return false;
    }
}

}  // namespace

bool lone(char32_t cp) {
    if (cp < 0x300) {
        return true;
    }
    return u_getIntPropertyValue(static_cast<UChar32>(cp), UCHAR_GRAPHEME_CLUSTER_BREAK) ==
               U_GCB_OTHER &&
           simple_script(script_of(cp)) && !right_to_left(cp);
}

namespace {

// The text in UTF-16, with the UTF-16 offset of every code point (and of the end).
struct Utf16 {
    icu::UnicodeString text;
    std::vector<std::int32_t> offset;
};

// ICU drops a value past U+10FFFF and pairs two surrogates into one character; as U+FFFD each
// keeps a place of its own, so every code point is one character to the break iterator.
UChar32 scalar(char32_t cp) {
    return cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) ? 0xFFFD : static_cast<UChar32>(cp);
}

Utf16 utf16(std::u32string_view text) {
    Utf16 out;
    out.offset.reserve(text.size() + 1);
    for (char32_t cp : text) {
        out.offset.push_back(out.text.length());
        out.text.append(scalar(cp));
    }
    out.offset.push_back(out.text.length());
    return out;
}

// The boundaries of the grapheme clusters, as code point indices.
std::vector<std::size_t> cluster_boundaries(std::u32string_view text) {
    const Utf16 u = utf16(text);
    std::vector<std::size_t> cp_at(static_cast<std::size_t>(u.text.length()) + 1, 0);
    for (std::size_t i = 0; i < u.offset.size(); ++i) {
        cp_at[static_cast<std::size_t>(u.offset[i])] = i;
    }
    // A break iterator is costly to make; each thread keeps one.
    thread_local std::unique_ptr<icu::BreakIterator> iterator;
    if (!iterator) {
        UErrorCode status = U_ZERO_ERROR;
        iterator.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) {
            iterator.reset();
        }
    }
    std::vector<std::size_t> out;
    if (!iterator) {
        out.resize(text.size() + 1);
        std::iota(out.begin(), out.end(), std::size_t{0});
        return out;
    }
    iterator->setText(u.text);
    for (std::int32_t at = iterator->first(); at != icu::BreakIterator::DONE;
         at = iterator->next()) {
        out.push_back(cp_at[static_cast<std::size_t>(at)]);
    }
    iterator->setText(icu::UnicodeString());
    return out;
}

}  // namespace

TextPieces::TextPieces(std::u32string_view text,
                       const std::function<bool(std::size_t)>& style_changes)
    : text_(text) {
    simple_ = std::all_of(text.begin(), text.end(), lone);
    if (simple_) {
        return;
    }
    bidirectional_ = std::any_of(text.begin(), text.end(), right_to_left);
    const std::size_t n = text.size();
    piece_end_.assign(n, 0);
    cluster_end_.assign(n, 0);
    word_start_.assign(n, false);
    const std::vector<std::size_t> bounds = cluster_boundaries(text);
    // Every code point of a cluster or a piece holds its end.
    auto mark = [](std::vector<std::size_t>& ends, std::size_t start, std::size_t end) {
        std::fill(ends.begin() + static_cast<std::ptrdiff_t>(start),
                  ends.begin() + static_cast<std::ptrdiff_t>(end), end);
    };
    for (std::size_t k = 0; k + 1 < bounds.size(); ++k) {
        mark(cluster_end_, bounds[k], bounds[k + 1]);
    }
    // A cluster is a word's part unless it is a blank or a line break. A word of one style
    // with a character of a script that is not simple is one piece; any other cluster is one.
    auto in_word = [&](std::size_t at) {
        return !text::is_space(text[at]) && line_break_length(text, at) == 0;
    };
    std::size_t k = 0;
    while (k + 1 < bounds.size()) {
        const std::size_t start = bounds[k];
        if (!in_word(start)) {
            mark(piece_end_, start, bounds[k + 1]);
            ++k;
            continue;
        }
        word_start_[start] = k == 0 || !in_word(bounds[k - 1]);
        std::size_t last = k + 1;
        while (last + 1 < bounds.size() && in_word(bounds[last]) && !style_changes(bounds[last])) {
            ++last;
        }
        const std::size_t end = bounds[last];
        const bool shaped = std::any_of(text.begin() + static_cast<std::ptrdiff_t>(start),
                                        text.begin() + static_cast<std::ptrdiff_t>(end),
                                        [](char32_t cp) { return !simple_script(script_of(cp)); });
        if (shaped) {
            mark(piece_end_, start, end);
        } else {
            for (std::size_t j = k; j < last; ++j) {
                mark(piece_end_, bounds[j], bounds[j + 1]);
            }
        }
        k = last;
    }
}

void order_lines_visually(std::u32string_view text, std::vector<GlyphLayout>& glyphs) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UBiDi, void (*)(UBiDi*)> paragraph(ubidi_open(), ubidi_close);
    std::unique_ptr<UBiDi, void (*)(UBiDi*)> line(ubidi_open(), ubidi_close);
    if (!paragraph || !line) {
        return;
    }
    std::size_t first = 0;
    std::size_t paragraph_start = 0;
    while (paragraph_start <= text.size()) {
        std::size_t paragraph_end = paragraph_start;
        while (paragraph_end < text.size() && line_break_length(text, paragraph_end) == 0) {
            ++paragraph_end;
        }
        const std::u32string_view part = text.substr(paragraph_start, paragraph_end - paragraph_start);
        // The glyphs of the paragraph, and their lines.
        std::size_t last = first;
        while (last < glyphs.size() &&
               static_cast<std::size_t>(glyphs[last].position) < paragraph_end) {
            ++last;
        }
        if (last > first && std::any_of(part.begin(), part.end(), right_to_left)) {
            Utf16 u = utf16(part);
            // Only line breaks end a paragraph of board text. The other separators that ICU
            // takes for paragraph ends (U+001C to U+001E, U+0085, U+2029) are blanks on the
            // line: as ends, ICU would refuse every line that holds one, and leave it unordered.
            for (std::int32_t k = 0; k < u.text.length(); ++k) {
                if (u_charDirection(u.text.charAt(k)) == U_BLOCK_SEPARATOR) {
                    u.text.setCharAt(k, u' ');
                }
            }
            status = U_ZERO_ERROR;
            ubidi_setPara(paragraph.get(), u.text.getBuffer(), u.text.length(), UBIDI_DEFAULT_LTR,
                          nullptr, &status);
            for (std::size_t begin = first; U_SUCCESS(status) && begin < last;) {
                std::size_t end = begin;
                while (end < last && glyphs[end].line_index == glyphs[begin].line_index) {
                    ++end;
                }
                const auto local = [&](const GlyphLayout& g, std::int64_t extra) {
                    return u.offset[static_cast<std::size_t>(g.position + extra) - paragraph_start];
                };
                const std::int32_t line_start = local(glyphs[begin], 0);
                ubidi_setLine(paragraph.get(), line_start,
                              local(glyphs[end - 1], glyphs[end - 1].length), line.get(),
                              &status);
                if (U_FAILURE(status)) {
                    break;
                }
                std::vector<std::pair<std::int32_t, std::size_t>> order;
                // Summed in 64 bits and kept at the int range, as the layout keeps its lines.
                std::int64_t x = glyphs[begin].x;
                for (std::size_t g = begin; g < end; ++g) {
                    order.emplace_back(
                        ubidi_getVisualIndex(line.get(), local(glyphs[g], 0) - line_start, &status),
                        g);
                    x = std::min<std::int64_t>(x, glyphs[g].x);
                }
                std::sort(order.begin(), order.end());
                for (const auto& [visual, g] : order) {
                    glyphs[g].x = static_cast<int>(
                        std::min<std::int64_t>(x, std::numeric_limits<int>::max()));
                    x += glyphs[g].width;
                }
                begin = end;
            }
        }
        first = last;
        if (paragraph_end >= text.size()) {
            break;
        }
        paragraph_start = paragraph_end + line_break_length(text, paragraph_end);
    }
}

}  // namespace lumora
