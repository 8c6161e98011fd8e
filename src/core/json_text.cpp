#include "core/json_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

#include "core/memory.h"
#include "core/pymath.h"
#include "core/pytext.h"

// SSE2 is part of every x86-64; it speeds up the long base64 strings of embedded images.
#if defined(__SSE2__) && !defined(RAPIDJSON_SSE2)
#define RAPIDJSON_SSE2
#endif
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace lumora::json {

TextPosition text_position(std::string_view text, std::size_t offset) {
    TextPosition p;
    const std::size_t end = std::min(offset, text.size());
    for (std::size_t i = 0; i < end; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\r' || (c == '\n' && (i == 0 || text[i - 1] != '\r'))) {
            ++p.line;
            p.column = 1;
        } else if (c == '\n') {
            // The LF of a CR LF pair: the break was counted at the CR.
        } else if ((c & 0xC0) != 0x80) {
            ++p.column;
        }
    }
    return p;
}

namespace {

// ---- Reader -----------------------------------------------------------------------------------

// Builds Fields from the reader's events. Objects keep their first key order; a repeated key
// replaces the value in place, which is what a dictionary built member by member does.
class Builder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Builder> {
public:
    explicit Builder(rapidjson::InsituStringStream& stream) : stream_(stream) {}

    // Numbers by their spelling: whole numbers stay whole (64 bits, signed or not, else a
    // double), the rest become doubles correctly rounded; a literal beyond the double range
    // becomes an infinity or zero, as float() gives. Only NaN, Infinity and -Infinity spell a
    // non-finite value.
    static bool number_value(std::string_view t, Fields& out);

    Fields root;
    // Set when we stop the reader ourselves; reason and offset replace the reader's own.
    std::string stop_reason;
    std::size_t stop_offset = 0;
    bool too_deep = false;

    bool Null() { return push(Fields(nullptr)); }
    bool Bool(bool b) { return push(Fields(b)); }
    // Numbers arrive as their text (the reader's own conversion takes Inf and -NaN too).
    bool RawNumber(const char* s, rapidjson::SizeType n, bool) {
        Fields value;
        if (!number_value(std::string_view(s, n), value)) {
            return false;  // the reader reports it at the number's start
        }
        return push(std::move(value));
    }
    // Outside strings the reader takes only ASCII, so checking each string as it arrives (still
    // in the cache) checks the whole text of a document that parses.
    bool String(const char* s, rapidjson::SizeType n, bool) {
        if (!utf8(s, n)) {
            return false;
        }
        return push(Fields(std::string(s, n)));
    }
    bool Key(const char* s, rapidjson::SizeType n, bool) {
        if (!utf8(s, n)) {
            return false;
        }
        key_.assign(s, n);
        return true;
    }
    bool StartObject() { return open(Fields::object()); }
    bool EndObject(rapidjson::SizeType) { return close(); }
    bool StartArray() { return open(Fields::array()); }
    bool EndArray(rapidjson::SizeType) { return close(); }

private:
    struct Frame {
        Fields* node;
        // Key positions of a large object, so repeated keys are found without a linear search.
        std::unique_ptr<std::unordered_map<std::string, std::size_t>> index;
    };
    static constexpr std::size_t INDEX_FROM = 16;

    rapidjson::InsituStringStream& stream_;  // where an over-deep bracket lies (Tell only)
    std::vector<Frame> stack_;
    std::string key_;

    bool utf8(const char* s, std::size_t n) {
        if (text::utf8_error_offset(std::string_view(s, n)) == std::string_view::npos) {
            return true;
        }
        stop_reason = "The text is not UTF-8.";  // the whole text is checked again to place it
        stop_offset = stream_.Tell();
        return false;
    }

    bool push(Fields&& value) {
        insert(std::move(value));
        return true;
    }

    // Places a value in the open container (or as the root) and returns where it now lives.
    Fields* insert(Fields&& value) {
        if (stack_.empty()) {
            root = std::move(value);
            return &root;
        }
        Frame& top = stack_.back();
        if (top.node->is_array()) {
            auto& arr = top.node->get_ref<Fields::array_t&>();
            arr.push_back(std::move(value));
            return &arr.back();
        }
        using Base = Fields::object_t::Container;
        Base& obj = top.node->get_ref<Fields::object_t&>();
        if (top.index) {
            auto [it, fresh] = top.index->try_emplace(key_, obj.size());
            if (!fresh) {
                obj[it->second].second = std::move(value);
                return &obj[it->second].second;
            }
        } else {
            for (auto& member : obj) {
                if (member.first == key_) {
                    member.second = std::move(value);
                    return &member.second;
                }
            }
            if (obj.size() + 1 >= INDEX_FROM) {
                top.index = std::make_unique<std::unordered_map<std::string, std::size_t>>();
                for (std::size_t i = 0; i < obj.size(); ++i) {
                    top.index->emplace(obj[i].first, i);
                }
                top.index->emplace(key_, obj.size());
            }
        }
        if (obj.size() == obj.capacity()) {
            grow(obj);
        }
        obj.emplace_back(key_, std::move(value));
        return &obj.back().second;
    }

    // A vector of pairs with const keys copies its values when it grows; this moves them, so a
    // member holding megabytes of image text is never copied.
    template <typename Members>
    static void grow(Members& members) {
        Members grown;
        grown.reserve(std::max<std::size_t>(8, members.size() * 2));
        for (auto& member : members) {
            grown.emplace_back(member.first, std::move(member.second));
        }
        members.swap(grown);
    }

    bool open(Fields&& container) {
        if (stack_.size() >= MAX_DEPTH) {
            stop_reason = "Nesting is deeper than " + std::to_string(MAX_DEPTH) + " levels.";
            too_deep = true;
            stop_offset = stream_.Tell() - 1;  // at the bracket
            return false;
        }
        Fields* node = insert(std::move(container));
        stack_.push_back(Frame{node, nullptr});
        return true;
    }

    bool close() {
        stack_.pop_back();
        return true;
    }
};

// Whether a decimal literal too large or too small for a double is beyond the top of the range
// (not below its bottom): the place of its first significant digit decides.
bool overflows(std::string_view t) {
    int exponent = 0;
    const auto epos = t.find_first_of("eE");
    if (epos != std::string_view::npos) {
        std::string_view e = t.substr(epos + 1);
        const bool negative = !e.empty() && e[0] == '-';
        if (!e.empty() && (e[0] == '-' || e[0] == '+')) {
            e.remove_prefix(1);
        }
        for (char c : e) {
            exponent = std::min(exponent * 10 + (c - '0'), 100000);
        }
        exponent = negative ? -exponent : exponent;
    }
    const std::string_view mantissa = t.substr(0, epos);
    const auto point = std::min(mantissa.find('.'), mantissa.size());
    const auto first = mantissa.find_first_of("123456789");
    if (first == std::string_view::npos) {
        return false;
    }
    const long place = first < point ? static_cast<long>(point - first) - 1
                                     : -static_cast<long>(first - point);
    return place + exponent > 0;
}

bool Builder::number_value(std::string_view t, Fields& out) {
    if (t == "NaN") {
        out = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    if (t == "Infinity" || t == "-Infinity") {
        out = t[0] == '-' ? -HUGE_VAL : HUGE_VAL;
        return true;
    }
    if (t.find_first_of("IN") != std::string_view::npos) {
        return false;
    }
    const char* b = t.data();
    const char* e = t.data() + t.size();
    if (t.find_first_of(".eE") == std::string_view::npos) {
        std::int64_t i = 0;
        if (auto r = std::from_chars(b, e, i); r.ec == std::errc() && r.ptr == e) {
            out = i;
            return true;
        }
        std::uint64_t u = 0;
        if (auto r = std::from_chars(b, e, u); r.ec == std::errc() && r.ptr == e) {
            out = u;
            return true;
        }
    }
    double d = 0;
    const auto r = std::from_chars(b, e, d);
    if (r.ec == std::errc::result_out_of_range) {
        d = overflows(t) ? HUGE_VAL : 0.0;
        if (t[0] == '-') {
            d = -d;
        }
    } else if (r.ec != std::errc() || r.ptr != e) {
        return false;
    }
    out = d;
    return true;
}

}  // namespace

TextDecodeError::TextDecodeError(std::size_t offset_, std::size_t line_, std::size_t column_)
    : ValueError("the text is not valid UTF-8 at line " + std::to_string(line_) + ", column " +
                 std::to_string(column_)),
      offset(offset_),
      line(line_),
      column(column_) {}

JsonSyntaxError::JsonSyntaxError(const std::string& reason, std::size_t offset_,
                                 std::size_t line_, std::size_t column_)
    : ValueError("JSON error at line " + std::to_string(line_) + ", column " +
                 std::to_string(column_) + ": " + reason),
      offset(offset_),
      line(line_),
      column(column_) {}

namespace {

// ---- Error positions as python3's json reports them -----------------------------------------
// A second, plain scan of a text the reader refused. Structural characters are ASCII, so bytes
// stand for characters; the caller turns the offset into a line and a column.

constexpr std::size_t NO_ERROR = std::string_view::npos;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

std::size_t skip_space(std::string_view s, std::size_t i) {
    while (i < s.size() && is_space(s[i])) {
        ++i;
    }
    return i;
}

// Four hex digits at i (the caller checked they are there), or -1.
long hex4(std::string_view s, std::size_t i) {
    long v = 0;
    for (std::size_t k = i; k < i + 4; ++k) {
        if (!is_hex(s[k])) {
            return -1;
        }
        const char c = s[k];
        v = v * 16 + (is_digit(c) ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    return v;
}

// A string whose opening quote is at quote: the offset after its closing quote, or the error's
// offset in error.
std::size_t scan_string(std::string_view s, std::size_t quote, std::size_t& error) {
    const std::size_t n = s.size();
    std::size_t next = quote + 1;
    for (;;) {
        for (; next < n && s[next] != '"' && s[next] != '\\'; ++next) {
            if (static_cast<unsigned char>(s[next]) <= 0x1F) {
                error = next;  // "Invalid control character at"
                return 0;
            }
        }
        if (next >= n) {
            error = quote;  // "Unterminated string starting at"
            return 0;
        }
        if (s[next] == '"') {
            return next + 1;
        }
        if (++next == n) {
            error = quote;
            return 0;
        }
        const char escape = s[next];
        if (escape != 'u') {
            switch (escape) {
                case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't':
                    ++next;
                    continue;
                default:
                    error = next - 1;  // "Invalid \\escape", at the backslash
                    return 0;
            }
        }
        // "Invalid \\uXXXX escape", at the u: four digits and one more character are needed.
        const std::size_t u = next;
        const std::size_t end = u + 5;
        const long code = end < n ? hex4(s, u + 1) : -1;
        if (code < 0) {
            error = u;
            return 0;
        }
        next = end;
        if (code >= 0xD800 && code <= 0xDBFF && end + 6 < n && s[end] == '\\' &&
            s[end + 1] == 'u') {
            const long low = hex4(s, end + 2);
            if (low < 0) {
                error = end + 1;
                return 0;
            }
            if (low >= 0xDC00 && low <= 0xDFFF) {
                next = end + 6;
            }
        }
    }
}

// The end of the number at i, or npos where no number starts.
std::size_t match_number(std::string_view s, std::size_t i) {
    const std::size_t n = s.size();
    std::size_t j = i;
    if (s[j] == '-' && ++j >= n) {
        return NO_ERROR;
    }
    if (s[j] >= '1' && s[j] <= '9') {
        while (++j < n && is_digit(s[j])) {
        }
    } else if (s[j] == '0') {
        ++j;
    } else {
        return NO_ERROR;
    }
    if (j + 1 < n && s[j] == '.' && is_digit(s[j + 1])) {
        j += 2;
        while (j < n && is_digit(s[j])) {
            ++j;
        }
    }
    if (j + 1 < n && (s[j] == 'e' || s[j] == 'E')) {
        const std::size_t e = j++;
        if (j + 1 < n && (s[j] == '-' || s[j] == '+')) {
            ++j;
        }
        while (j < n && is_digit(s[j])) {
            ++j;
        }
        if (!is_digit(s[j - 1])) {
            j = e;
        }
    }
    return j;
}

}  // namespace

std::size_t reference_error_offset(std::string_view s) {
    const std::size_t n = s.size();
    if (s.starts_with("\xEF\xBB\xBF")) {
        return 0;  // "Unexpected UTF-8 BOM"
    }
    std::vector<char> open;  // '[' or '{' of each container around i
    std::size_t i = skip_space(s, 0);
    std::size_t error = NO_ERROR;
    // A key, its colon and the space before its value, at i; false at an error.
    const auto member = [&]() {
        if (i >= n || s[i] != '"') {
            error = i;  // "Expecting property name enclosed in double quotes"
            return false;
        }
        i = scan_string(s, i, error);
        if (error != NO_ERROR) {
            return false;
        }
        i = skip_space(s, i);
        if (i >= n || s[i] != ':') {
            error = i;  // "Expecting ':' delimiter"
            return false;
        }
        i = skip_space(s, i + 1);
        return true;
    };
    for (;;) {
        // A value at i.
        if (i >= n) {
            return i;  // "Expecting value"
        }
        const std::string_view rest = s.substr(i);
        if (s[i] == '"') {
            i = scan_string(s, i, error);
            if (error != NO_ERROR) {
                return error;
            }
        } else if (s[i] == '[' || s[i] == '{') {
            const char bracket = s[i];
            i = skip_space(s, i + 1);
            if (i < n && s[i] == (bracket == '[' ? ']' : '}')) {
                ++i;
            } else {
                open.push_back(bracket);
                if (bracket == '{' && !member()) {
                    return error;
                }
                continue;
            }
        } else if (rest.starts_with("null") || rest.starts_with("true") ||
                   rest.starts_with("NaN")) {
            i += rest[0] == 'N' ? 3 : 4;
        } else if (rest.starts_with("false")) {
            i += 5;
        } else if (rest.starts_with("Infinity") || rest.starts_with("-Infinity")) {
            i += rest[0] == '-' ? 9 : 8;
        } else if (const std::size_t end = match_number(s, i); end != NO_ERROR) {
            i = end;
        } else {
            return i;  // "Expecting value"
        }
        // After a value: close what it ends, up to the next value.
        for (;;) {
            i = skip_space(s, i);
            if (open.empty()) {
                return i == n ? NO_ERROR : i;  // "Extra data"
            }
            const char close = open.back() == '[' ? ']' : '}';
            if (i < n && s[i] == close) {
                ++i;
                open.pop_back();
                continue;
            }
            if (i >= n || s[i] != ',') {
                return i;  // "Expecting ',' delimiter"
            }
            i = skip_space(s, i + 1);
            if (open.back() == '{' && !member()) {
                return error;
            }
            break;
        }
    }
}

Fields parse(std::string_view bytes) {
    return parse_owned(ByteBuffer(bytes, PARSE_SPARE), [bytes] { return std::string(bytes); });
}

namespace {

// The refusal of a text that did not parse, placed in the text as it was before the reader
// decoded its strings in place. Bytes that are not UTF-8 anywhere come first, whatever the
// reader stopped at.
[[noreturn]] void refuse(std::string_view changed, const OriginalText& original,
                         std::size_t offset, const std::string& reason, bool too_deep = false) {
    std::string before;
    try {
        before = original ? original() : std::string();
    } catch (const std::exception&) {
    }
    // Only when the text cannot be had again is the changed one counted.
    const std::string_view text = before.size() >= changed.size() ? before : changed;
    if (const auto bad = text::utf8_error_offset(text); bad != std::string_view::npos) {
        const TextPosition p = text_position(text, bad);
        throw TextDecodeError(bad, p.line, p.column);
    }
    if (text.starts_with("\xEF\xBB\xBF")) {
        throw JsonSyntaxError("A byte-order mark is not JSON.", 0, 1, 1);
    }
    if (too_deep) {
        const TextPosition p = text_position(text, offset);
        throw JsonDepthError(reason, offset, p.line, p.column);
    }
    // Placed where the reference places it; where it reads the text, where our reader stopped.
    if (const std::size_t at = reference_error_offset(text); at != NO_ERROR) {
        offset = at;
    }
    const TextPosition p = text_position(text, offset);
    throw JsonSyntaxError(reason, offset, p.line, p.column);
}

}  // namespace

// Each value let go here is a scalar or an empty container; the path down is kept in a fixed
// array (the reader nests no deeper).
void dismantle(Fields& root) noexcept {
    using Base = Fields::object_t::Container;
    const auto last_child = [](Fields& node) -> Fields* {
        if (node.is_array()) {
            auto& arr = node.get_ref<Fields::array_t&>();
            return arr.empty() ? nullptr : &arr.back();
        }
        if (node.is_object()) {
            Base& obj = node.get_ref<Fields::object_t&>();
            return obj.empty() ? nullptr : &obj.back().second;
        }
        return nullptr;
    };
    std::array<Fields*, MAX_DEPTH + 2> path{};
    std::size_t depth = 0;
    path[depth++] = &root;
    while (depth > 0) {
        Fields& node = *path[depth - 1];
        Fields* child = last_child(node);
        if (!child) {
            --depth;
            continue;
        }
        if (last_child(*child) && depth < path.size()) {
            path[depth++] = child;
            continue;
        }
        if (node.is_array()) {
            node.get_ref<Fields::array_t&>().pop_back();
        } else {
            node.get_ref<Fields::object_t&>().Base::pop_back();
        }
    }
}

Fields parse_owned(ByteBuffer text, const OriginalText& original) {
    const std::size_t size = text.size();
    // The reader stops at a NUL byte, so the text needs one after its end; its vector scan of
    // strings reads whole 16-byte blocks, so the text is padded by that much (in place when
    // its capacity allows: a lesson file is tens of megabytes).
    text.reserve(size + PARSE_SPARE);
    std::memset(text.end(), 0, PARSE_SPARE);
    if (size >= ByteBuffer::LARGE) {
        // Its strings (image text, mostly) will take about its size of the heap.
        prepare_heap_for(size);
    }
    // In place: strings are decoded where they lie instead of being copied out first.
    rapidjson::InsituStringStream stream(text.data());
    Builder builder(stream);
    rapidjson::Reader reader;
    constexpr unsigned FLAGS = rapidjson::kParseInsituFlag | rapidjson::kParseNanAndInfFlag |
                               rapidjson::kParseFullPrecisionFlag |
                               rapidjson::kParseNumbersAsStringsFlag;
    rapidjson::ParseResult result;
    try {
        result = reader.Parse<FLAGS>(stream, builder);
    } catch (const std::bad_alloc&) {
        dismantle(builder.root);
        throw;
    }
    const std::string_view changed(text.data(), size);
    if (!result.IsError()) {
        if (stream.Tell() < size) {
            // A NUL byte after the value: the reader took it for the end of the text.
            refuse(changed, original, stream.Tell(),
                   rapidjson::GetParseError_En(rapidjson::kParseErrorDocumentRootNotSingular));
        }
        return std::move(builder.root);
    }
    if (result.Code() != rapidjson::kParseErrorTermination) {
        refuse(changed, original, result.Offset(), rapidjson::GetParseError_En(result.Code()));
    }
    if (builder.stop_reason.empty()) {  // a number the reader took but we do not
        refuse(changed, original, result.Offset(),
               rapidjson::GetParseError_En(rapidjson::kParseErrorValueInvalid));
    }
    refuse(changed, original, builder.stop_offset, builder.stop_reason, builder.too_deep);
}

// ---- Writers ----------------------------------------------------------------------------------

namespace {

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
            special = _mm_or_si128(special,
                                   _mm_cmpeq_epi8(_mm_min_epu8(x, below_space), x));
        }
        const int mask = _mm_movemask_epi8(special);
        if (mask != 0) {
            return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
        }
        i += 16;
    }
#endif
    while (i < n && plain_byte(static_cast<unsigned char>(s[i]), ascii)) {
        ++i;
    }
    return i;
}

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
                    total += line + key.size() + 4 + estimate(member, depth + 1);
                }
                return total;
            }
            default: return 24;
        }
    }

    template <typename Int>
    void integer(Int i) {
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
    return std::move(w.out);
}

void dump_ascii_to(const Fields& value, const TextSink& sink, std::string_view newline) {
    dump_ascii_to(value, HeldText(), sink, newline);
}

void dump_ascii_to(const Fields& value, const HeldText& held, const TextSink& sink,
                   std::string_view newline) {
    Writer w(true, newline, &sink, &held);
    w.value(value, 0);
    w.flush(true);
}

std::string dump_utf8(const Fields& value, std::string_view newline) {
    Writer w(false, newline);
    w.reserve_for(value);
    w.value(value, 0);
    return std::move(w.out);
}

}  // namespace lumora::json
