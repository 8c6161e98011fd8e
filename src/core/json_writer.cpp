// The two text forms we write: pure ASCII (the lesson file, the recovery copy, the preset
// library) and UTF-8.
#include "core/json_text.h"
#include "core/pytext.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "core/pymath.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace lumora::json {

namespace {

// Turns a Fields tree into indented JSON text by walking it recursively with one Writer per call.
// Writer::value picks the form of each node; arrays and objects call it again one level deeper,
// and strings are checked as UTF-8, then copied in plain runs with escapes between them. All
// output gathers in the Writer's buffer. Without a sink that buffer becomes the result; with one
// it is handed over in pieces during the walk, and a last flush(true) must follow to deliver the
// rest.
const char HEX[] = "0123456789abcdef";

void append_u_escape(std::string& out, unsigned v) {
    out += "\\u";
    out.push_back(HEX[(v >> 12) & 0xF]);
    out.push_back(HEX[(v >> 8) & 0xF]);
    out.push_back(HEX[(v >> 4) & 0xF]);
    out.push_back(HEX[v & 0xF]);
}

// Appends the escape of an ASCII byte that needs one; false when it needs none.
bool append_short_escape(std::string& out, unsigned char c) {
    switch (c) {
        case '"': out += "\\\""; return true;
        case '\\': out += "\\\\"; return true;
        case '\b': out += "\\b"; return true;
        case '\f': out += "\\f"; return true;
        case '\n': out += "\\n"; return true;
        case '\r': out += "\\r"; return true;
        case '\t': out += "\\t"; return true;
        default:
            if (c < 0x20) {
                append_u_escape(out, c);
                return true;
            }
            return false;
    }
}

// Decodes the character starting at i and sets len to its byte count. The lead byte alone decides
// the length and nothing is checked, so s must have passed the UTF-8 check and i must be at the
// lead byte of a non-ASCII character. For the bytes C3 A9 it gives (0x03 << 6) | 0x29 = 0xE9 with
// len 2.
char32_t decode_at(std::string_view s, std::size_t i, std::size_t& len) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0xF0) {
        len = 4;
        return (char32_t(c & 0x07) << 18) | (char32_t(s[i + 1] & 0x3F) << 12) |
               (char32_t(s[i + 2] & 0x3F) << 6) | char32_t(s[i + 3] & 0x3F);
    }
    if (c >= 0xE0) {
        len = 3;
        return (char32_t(c & 0x0F) << 12) | (char32_t(s[i + 1] & 0x3F) << 6) |
               char32_t(s[i + 2] & 0x3F);
    }
    len = 2;
    return (char32_t(c & 0x1F) << 6) | char32_t(s[i + 1] & 0x3F);
}

// Whether a byte can be copied into a string literal unchanged.
inline bool plain_byte(unsigned char c, bool ascii) {
    // DEL and the bytes from 0x80 are plain in the UTF-8 form but not in the ASCII form. The
    // vector tests in skip_plain must give the same answer, or the output would depend on where a
    // byte falls in a block.
    return c >= 0x20 && c != '"' && c != '\\' && (c < 0x7F || !ascii);
}

// The first position from i on whose byte needs an escape, or the end. Embedded images are
// megabytes of plain base64, so the scan takes 16 bytes at a time where it can.
std::size_t skip_plain(std::string_view s, std::size_t i, bool ascii) {
    const std::size_t n = s.size();
#ifdef __SSE2__
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i del = _mm_set1_epi8(0x7F);
    const __m128i below_space = _mm_set1_epi8(0x1F);
    const __m128i space = _mm_set1_epi8(0x20);
    while (i + 16 <= n) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i));
        __m128i special = _mm_or_si128(_mm_cmpeq_epi8(x, quote), _mm_cmpeq_epi8(x, backslash));
        if (ascii) {
            // Signed: bytes from 0x80 count as negative, so below space as well.
            special = _mm_or_si128(special, _mm_or_si128(_mm_cmplt_epi8(x, space),
                                                         _mm_cmpeq_epi8(x, del)));
        } else {
            // The minimum with 0x1F equals the byte only when the byte is at most 0x1F. The
            // comparison is unsigned, so bytes from 0x80 pass as plain here and whole UTF-8
            // characters are copied through.
            special = _mm_or_si128(special,
                                   _mm_cmpeq_epi8(_mm_min_epu8(x, below_space), x));
        }
        const int mask = _mm_movemask_epi8(special);
        if (mask != 0) {
            // Bit k of the mask stands for byte k of the block, so the lowest set bit is the first
            // special byte: a mask of 0b101000 gives i + 3.
            return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
        }
        i += 16;
    }
#endif
    // Handles the last bytes, fewer than 16, or the whole text where SSE2 is missing.
    while (i < n && plain_byte(static_cast<unsigned char>(s[i]), ascii)) {
        ++i;
    }
    return i;
}

// Holds pointers to the sink and the held-text function and a view of the newline, so all three
// must outlive it.
class Writer {
public:
    Writer(bool ascii, std::string_view newline, const TextSink* sink = nullptr,
           const HeldText* held = nullptr)
        : ascii_(ascii), newline_(newline), sink_(sink), held_(held) {}

    std::string out;

    // With a sink, hands over what is written so far once it passes the chunk size, so the
    // buffer is reused instead of growing to the size of the whole text.
    void flush(bool all) {
        if (sink_ && !out.empty() && (all || out.size() >= CHUNK)) {
            (*sink_)(out);
            out.clear();
        }
    }

    // Reserves about the written size, so megabyte texts are not copied again and again as
    // the output grows; escapes may still make it grow.
    void reserve_for(const Fields& v) { out.reserve(estimate(v, 0)); }

    void value(const Fields& v, std::size_t depth) {
        switch (v.type()) {
            case Fields::value_t::null: out += "null"; break;
            case Fields::value_t::boolean: out += v.get<bool>() ? "true" : "false"; break;
            case Fields::value_t::number_integer: integer(v.get<std::int64_t>()); break;
            case Fields::value_t::number_unsigned: integer(v.get<std::uint64_t>()); break;
            case Fields::value_t::number_float: number(v.get<double>()); break;
            case Fields::value_t::string: {
                // Both tests are needed: the pointer is null in the forms that return a string,
                // and the function may be empty, which would throw if called. Replacement text is
                // still checked and escaped like the node's own; member names are not offered for
                // replacement.
                const std::string* held = held_ && *held_ ? (*held_)(v) : nullptr;
                string(held ? *held : v.get_ref<const std::string&>());
                break;
            }
            case Fields::value_t::array: array(v, depth); break;
            case Fields::value_t::object: object(v, depth); break;
            default: throw TypeError(std::string("a value of type ") + type_name(v) +
                                     " cannot be written as JSON");
        }
    }

private:
    static constexpr std::size_t CHUNK = 1 << 20;

    bool ascii_;
    std::string_view newline_;
    const TextSink* sink_;
    const HeldText* held_;

    std::size_t estimate(const Fields& v, std::size_t depth) const {
        // Line break, indentation of the children and a comma: with LF at depth 0 that is 1 + 2 +
        // 1 = 4.
        const std::size_t line = newline_.size() + 2 * (depth + 1) + 1;
        switch (v.type()) {
            case Fields::value_t::string: return v.get_ref<const std::string&>().size() + 2;
            case Fields::value_t::array: {
                std::size_t total = 2 + line;
                for (const auto& element : v) {
                    total += line + estimate(element, depth + 1);
                }
                return total;
            }
            case Fields::value_t::object: {
                std::size_t total = 2 + line;
                for (const auto& [key, member] : v.get_ref<const Fields::object_t&>()) {
                    // The 4 covers the two quotation marks around the name and the ": " after it.
                    total += line + key.size() + 4 + estimate(member, depth + 1);
                }
                return total;
            }
            default: return 24;
        }
    }

    template <typename Int>
    void integer(Int i) {
        // A 64-bit integer takes at most 20 characters, sign included, so the conversion cannot
        // run out of room.
        char buf[32];
        auto res = std::to_chars(buf, buf + sizeof buf, i);
        out.append(buf, res.ptr);
    }

    void number(double d) {
        if (std::isnan(d)) {
            out += "NaN";
        } else if (std::isinf(d)) {
            out += d > 0 ? "Infinity" : "-Infinity";
        } else {
            out += float_repr(d);
        }
    }

    void indent(std::size_t depth) {
        out += newline_;
        out.append(depth * 2, ' ');
    }

    void array(const Fields& v, std::size_t depth) {
        if (v.empty()) {
            out += "[]";
            return;
        }
        out.push_back('[');
        bool first = true;
        for (const auto& element : v) {
            if (!first) {
                out.push_back(',');
            }
            first = false;
            indent(depth + 1);
            value(element, depth + 1);
            // Flushing after each element keeps the buffer bounded by about a chunk plus what one
            // element adds; with no sink it does nothing.
            flush(false);
        }
        indent(depth);
        out.push_back(']');
    }

    void object(const Fields& v, std::size_t depth) {
        if (v.empty()) {
            out += "{}";
            return;
        }
        out.push_back('{');
        bool first = true;
        for (const auto& [key, member] : v.get_ref<const Fields::object_t&>()) {
            if (!first) {
                out.push_back(',');
            }
            first = false;
            indent(depth + 1);
            string(key);
            out += ": ";
            value(member, depth + 1);
            flush(false);
        }
        indent(depth);
        out.push_back('}');
    }

    void string(std::string_view s) {
        // Must come before any escaping, because decode_at reads continuation bytes without
        // checking that they are there. With a sink, earlier pieces may already have been
        // delivered when this throws.
        if (text::utf8_error_offset(s) != std::string_view::npos) {
            throw ValueError("a text to be written is not valid UTF-8");
        }
        out.push_back('"');
        std::size_t run = 0;  // start of the pending run of bytes copied unchanged
        for (std::size_t i = skip_plain(s, 0, ascii_); i < s.size(); i = skip_plain(s, i, ascii_)) {
            const auto c = static_cast<unsigned char>(s[i]);
            out.append(s.data() + run, i - run);
            if (c < 0x80) {
                if (!append_short_escape(out, c)) {
                    append_u_escape(out, c);  // DEL in the ASCII form
                }
                ++i;
            } else {
                // Reached in the ASCII form only, since skip_plain passes over these bytes in the
                // other.
                std::size_t len = 0;
                const char32_t cp = decode_at(s, i, len);
                if (cp >= 0x10000) {
                    const char32_t v = cp - 0x10000;
                    append_u_escape(out, 0xD800 + static_cast<unsigned>(v >> 10));
                    append_u_escape(out, 0xDC00 + static_cast<unsigned>(v & 0x3FF));
                } else {
                    append_u_escape(out, static_cast<unsigned>(cp));
                }
                i += len;
            }
            run = i;
        }
        plain(s.substr(run));
        out.push_back('"');
    }

    // A long run that needs no escape (image text) goes to the sink as it lies, not copied.
    void plain(std::string_view run) {
        if (sink_ && run.size() >= CHUNK) {
            // What is buffered, the opening quotation mark included, comes before this run and has
            // to reach the sink first.
            flush(true);
            (*sink_)(run);
        } else {
            out.append(run);
        }
    }
};

}  // namespace

std::string dump_ascii(const Fields& value, std::string_view newline) {
    Writer w(true, newline);
    w.reserve_for(value);
    w.value(value, 0);
    // A member is not moved out on return by itself; without std::move the whole text would be
    // copied.
    return std::move(w.out);
}

void dump_ascii_to(const Fields& value, const TextSink& sink, std::string_view newline) {
    dump_ascii_to(value, HeldText(), sink, newline);
}

void dump_ascii_to(const Fields& value, const HeldText& held, const TextSink& sink,
                   std::string_view newline) {
    // No reserve here: the buffer is emptied as it fills, so room for the whole text would defeat
    // the sink.
    Writer w(true, newline, &sink, &held);
    w.value(value, 0);
    // Delivers the tail that never reached the chunk size; a short text arrives entirely through
    // this call.
    w.flush(true);
}

std::string dump_utf8(const Fields& value, std::string_view newline) {
    Writer w(false, newline);
    w.reserve_for(value);
    w.value(value, 0);
    return std::move(w.out);
}

}  // namespace lumora::json
