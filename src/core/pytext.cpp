/*
 * Works on UTF-8 text by code point where characters or white space matter, and directly on bytes
 * where a plain search or ASCII letters suffice. The stripping and line or word splitting
 * functions widen the text to UTF-32, work on that and encode the result again, while the counting
 * and cutting ones step through the bytes with the same decoder. That decoder replaces invalid
 * input with U+FFFD, so such text comes back changed; only the validity check reports the error
 * instead. Nothing is kept between calls.
 */
#include "core/pytext.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <unicode/locid.h>
#include <unicode/unistr.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace lumora::text {

namespace {

// Decodes one code point; invalid bytes become U+FFFD so that no input can derail a caller.
char32_t decode(std::string_view s, std::size_t& i) {
    // The caller must make sure that i is below s.size(). Every path moves i forward by at least
    // one byte, which is what lets the loops over a text end.
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int extra = 0;
    char32_t cp = 0;
    char32_t min = 0;
    // The leading one bits of the first byte tell how many continuation bytes follow. min is the
    // smallest code point that needs this length; the check at the end uses it to find overlong
    // forms.
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1F;
        min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
        min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07;
        min = 0x10000;
    } else {
        ++i;
        return 0xFFFD;
    }
    // A sequence that would run past the end uses up all remaining bytes as a single U+FFFD.
    if (i + static_cast<std::size_t>(extra) >= s.size()) {
        i = s.size();
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            // The byte that breaks the sequence is not consumed, so it starts the next character:
            // E2 41 42 reads as U+FFFD, A, B.
            i += k;
            return 0xFFFD;
        }
        // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes 3 * 64 + 0x29 =
        // 0xE9.
        cp = (cp << 6) | (b & 0x3F);
    }
    i += extra + 1;
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return 0xFFFD;
    }
    return cp;
}

// The result is a view into s and lives no longer than the text behind it. When everything
// matches, the left end meets the right one and the view is empty.
template <typename Pred>
std::u32string_view trim(std::u32string_view s, bool left, bool right, Pred pred) {
    std::size_t a = 0;
    std::size_t b = s.size();
    if (left) {
        while (a < b && pred(s[a])) {
            ++a;
        }
    }
    if (right) {
        while (b > a && pred(s[b - 1])) {
            --b;
        }
    }
    return s.substr(a, b - a);
}

}  // namespace

char32_t next_code_point(std::string_view utf8, std::size_t& i) { return decode(utf8, i); }

std::u32string to_u32(std::string_view utf8) {
    // Sized once for the worst case and written in place: a long text converts in one pass
    // without growing, and its ASCII needs no decoding.
    std::u32string out(utf8.size(), U'\0');
    std::size_t n = 0;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            out[n++] = b;
            ++i;
        } else {
            out[n++] = decode(utf8, i);
        }
    }
    // A code point takes at least one byte, so n cannot pass the size set above; the unused tail
    // left by longer sequences is cut off here.
    out.resize(n);
    return out;
}

// Expects a valid code point, as decode yields, and packs it unchecked. U+20AC falls in the
// three-byte range and becomes E2 82 AC.
std::string to_utf8(char32_t cp) {
    std::string out;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
    return out;
}

std::string to_utf8(std::u32string_view cps) {
    std::string out;
    // Exact for ASCII; other characters make the string grow further.
    out.reserve(cps.size());
    for (char32_t cp : cps) {
        out += to_utf8(cp);
    }
    return out;
}

// Skips ASCII in blocks and checks one longer sequence at a time in between. The offset returned
// is that of the sequence's first byte, even when a later byte of it is the wrong one.
std::size_t utf8_error_offset(std::string_view bytes) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        // Runs of ASCII 64 bytes at a time: base64 images make up most of a large lesson.
#ifdef __SSE2__
        while (i + 64 <= n) {
            const auto* p = reinterpret_cast<const __m128i*>(s + i);
            // Only bytes outside ASCII have the top bit set. Or-ing the four vectors keeps such a
            // bit from any of the 64 bytes, so one test covers them all.
            const __m128i any = _mm_or_si128(
                _mm_or_si128(_mm_loadu_si128(p), _mm_loadu_si128(p + 1)),
                _mm_or_si128(_mm_loadu_si128(p + 2), _mm_loadu_si128(p + 3)));
            if (_mm_movemask_epi8(any) != 0) {
                break;
            }
            i += 64;
        }
#endif
        while (i + 8 <= n) {
            std::uint64_t word;
            // The copy allows any alignment, and as the mask is the same for each byte, byte order
            // does not matter.
            std::memcpy(&word, s + i, 8);
            if (word & 0x8080808080808080ULL) {
                break;
            }
            i += 8;
        }
        if (i >= n) {
            break;
        }
        const unsigned char c = s[i];
        // In a block that failed the skips, the ASCII before the first longer sequence is passed
        // here byte by byte.
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t need = 0;
        unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
        // C0 and C1 could only begin overlong forms, 80 to BF are continuation bytes without a
        // start, and F5 upwards lies past U+10FFFF; all of these end in the last branch.
        if (c >= 0xC2 && c <= 0xDF) {
            need = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            need = 2;
            if (c == 0xE0) lo = 0xA0;          // no overlong forms
            if (c == 0xED) hi = 0x9F;          // no surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            need = 3;
            if (c == 0xF0) lo = 0x90;          // no overlong forms
            if (c == 0xF4) hi = 0x8F;          // nothing above U+10FFFF
        } else {
            return i;
        }
        if (i + need >= n) {
            return i;
        }
        if (s[i + 1] < lo || s[i + 1] > hi) {
            return i;
        }
        // The second byte alone decides whether a sequence is overlong, a surrogate or too large,
        // so the later ones need only be continuation bytes.
        for (std::size_t k = 2; k <= need; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) {
                return i;
            }
        }
        i += need + 1;
    }
    return std::string_view::npos;
}

// The zero width space U+200B is not in the set, so stripping keeps it.
bool is_space(char32_t c) {
    switch (c) {
        case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D:
        case 0x1C: case 0x1D: case 0x1E: case 0x1F: case 0x20:
        case 0x85: case 0xA0: case 0x1680:
        case 0x2000: case 0x2001: case 0x2002: case 0x2003: case 0x2004: case 0x2005:
        case 0x2006: case 0x2007: case 0x2008: case 0x2009: case 0x200A:
        case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
            return true;
        default:
            return false;
    }
}

std::u32string strip(std::u32string_view s) {
    return std::u32string(trim(s, true, true, is_space));
}

std::string strip(std::string_view s) {
    // White space may take several bytes, as U+3000 does, so the ends are examined as code points.
    const auto u = to_u32(s);
    return to_utf8(trim(u, true, true, is_space));
}

std::string double_quoted(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 2);
    out += '"';
    out += s;
    out += '"';
    return out;
}

std::string line_preview(std::string_view s, std::size_t count) {
    // Read only as far as the count reaches, and past it only to the first character that is
    // not white space: that one decides whether the cut falls inside the stripped text.
    std::size_t i = 0;
    while (i < s.size()) {
        std::size_t next = i;
        // Decoding advances next rather than i, so the first visible character is still there for
        // the copy below.
        if (!is_space(decode(s, next))) {
            break;
        }
        i = next;
    }
    std::u32string out;
    while (i < s.size() && out.size() < count) {
        const char32_t cp = decode(s, i);
        out.push_back(cp == U'\n' ? U' ' : cp);
    }
    bool more = false;
    while (i < s.size() && !more) {
        more = !is_space(decode(s, i));
    }
    // Blanks at the end go only if nothing visible follows. With a count of 3, "ab cd" gives "ab "
    // with its blank, but "ab" followed by blanks gives "ab".
    if (!more) {
        while (!out.empty() && is_space(out.back())) {
            out.pop_back();
        }
    }
    return to_utf8(out);
}

std::string lstrip(std::string_view s) {
    const auto u = to_u32(s);
    return to_utf8(trim(u, true, false, is_space));
}

std::string rstrip(std::string_view s) {
    const auto u = to_u32(s);
    return to_utf8(trim(u, false, true, is_space));
}

std::vector<std::string> split(std::string_view s, std::string_view sep) {
    std::vector<std::string> out;
    // An empty separator would be found at pos again and again without moving on, so the text is
    // returned as one piece.
    if (sep.empty()) {
        out.emplace_back(s);
        return out;
    }
    std::size_t pos = 0;
    while (true) {
        const std::size_t hit = s.find(sep, pos);
        if (hit == std::string_view::npos) {
            out.emplace_back(s.substr(pos));
            return out;
        }
        // Two separators in a row give an empty piece, and one at the end leaves an empty last
        // piece: "a,,b," becomes a, empty, b, empty.
        out.emplace_back(s.substr(pos, hit - pos));
        pos = hit + sep.size();
    }
}

std::vector<std::string> split_whitespace(std::string_view s) {
    std::vector<std::string> out;
    const auto u = to_u32(s);
    std::u32string piece;
    bool in_piece = false;
    for (char32_t c : u) {
        if (is_space(c)) {
            if (in_piece) {
                out.push_back(to_utf8(piece));
                piece.clear();
                in_piece = false;
            }
        } else {
            piece.push_back(c);
            in_piece = true;
        }
    }
    // The last word has no white space after it to close it. A text that is empty or all blank
    // gives no pieces.
    if (in_piece) {
        out.push_back(to_utf8(piece));
    }
    return out;
}

std::vector<std::string> splitlines(std::string_view s) {
    std::vector<std::string> out;
    const auto u = to_u32(s);
    std::u32string line;
    for (std::size_t i = 0; i < u.size(); ++i) {
        const char32_t c = u[i];
        // This set is narrower than is_space: 0x1F, for one, is white space but does not end a
        // line.
        const bool brk = c == 0x0A || c == 0x0D || c == 0x0B || c == 0x0C || c == 0x1C ||
                         c == 0x1D || c == 0x1E || c == 0x85 || c == 0x2028 || c == 0x2029;
        if (!brk) {
            line.push_back(c);
            continue;
        }
        // CR LF is one break; without the extra step the LF would add an empty line.
        if (c == 0x0D && i + 1 < u.size() && u[i + 1] == 0x0A) {
            ++i;
        }
        out.push_back(to_utf8(line));
        line.clear();
    }
    // A break at the very end opens no further line: "a\n" gives one line, and "a\n\n" gives a and
    // an empty one.
    if (!line.empty()) {
        out.push_back(to_utf8(line));
    }
    return out;
}

// Empty pieces keep their separators, so joining what split returned with the same separator
// restores the text.
std::string join(const std::vector<std::string>& parts, std::string_view sep) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) {
            out += sep;
        }
        out += parts[i];
    }
    return out;
}

std::string replace_all(std::string_view s, std::string_view from, std::string_view to) {
    if (from.empty()) {
        return std::string(s);
    }
    std::string out;
    std::size_t pos = 0;
    while (true) {
        const std::size_t hit = s.find(from, pos);
        if (hit == std::string_view::npos) {
            out += s.substr(pos);
            return out;
        }
        out += s.substr(pos, hit - pos);
        // The search goes on after the match in s, so inserted text is never matched again:
        // replacing aa by a in aaa gives aa.
        out += to;
        pos = hit + from.size();
    }
}

std::size_t length(std::string_view utf8) {
    std::size_t n = 0;
    std::size_t i = 0;
    while (i < utf8.size()) {
        decode(utf8, i);
        ++n;
    }
    return n;
}

std::string substr(std::string_view utf8, std::size_t start, std::size_t count) {
    // Decoded only as far as the cut reaches: a few characters of a long text cost a few.
    std::size_t i = 0;
    // Start counts characters while i counts bytes: in "aéb" a start of 2 moves i to 3. A start
    // past the end leaves nothing to copy and gives an empty text.
    for (std::size_t index = 0; i < utf8.size() && index < start; ++index) {
        decode(utf8, i);
    }
    std::u32string out;
    while (i < utf8.size() && out.size() < count) {
        out.push_back(decode(utf8, i));
    }
    return to_utf8(out);
}

std::string ascii_lower(std::string_view s) {
    std::string out(s);
    // Bytes of longer UTF-8 sequences lie outside A to Z and pass through unchanged.
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

std::string lower(std::string_view s) {
    std::string out;
    icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())))
        .toLower(icu::Locale::getRoot())
        .toUTF8String(out);
    return out;
}

std::string ascii_upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

// Only ASCII letters form a run; anything else ends it, so the next letter is raised: "tap-to
// START" becomes "Tap-To Start".
std::string title_case(std::string_view s) {
    std::string out(s);
    bool prev_letter = false;
    for (char& c : out) {
        const bool upper = c >= 'A' && c <= 'Z';
        const bool lower = c >= 'a' && c <= 'z';
        if (upper || lower) {
            if (!prev_letter && lower) {
                c = static_cast<char>(c - 'a' + 'A');
            } else if (prev_letter && upper) {
                c = static_cast<char>(c - 'A' + 'a');
            }
            prev_letter = true;
        } else {
            prev_letter = false;
        }
    }
    return out;
}

bool starts_with(std::string_view s, std::string_view prefix) { return s.starts_with(prefix); }
bool ends_with(std::string_view s, std::string_view suffix) { return s.ends_with(suffix); }

}  // namespace lumora::text
