// Where an error lies in a text: its line and column, and the offset at which python3's json
// (the readers' reference) reports the first error of a text RapidJSON refused.
//
// The reader's own offset cannot stand in for the reference's, so this is a second, plain scan.
// RapidJSON stops elsewhere in most refusals: at the end of the text for a string left open
// (the reference: at its opening quote), after the letters it matched of a broken literal
// ("[tru]": column 5 against 2), after the point or the e of a number cut short ("[1.": 4
// against 3), at the backslash of a bad \u escape (the reference: at its u, or at the second
// u of a pair). Some of these a look around its offset could mend, but not all: it refuses a
// lone surrogate escape, which the reference reads on past to place an error it finds later
// (["\ud800", x]: column 12), and what lies past RapidJSON's stop it never looked at.
#include "core/json_text.h"

#include <algorithm>
#include <vector>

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

}  // namespace lumora::json
