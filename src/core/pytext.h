#pragma once
// Text helpers with the semantics the stored and spoken texts rely on: code points count,
// white space is Python's str.isspace set, split keeps empty pieces.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::text {

std::u32string to_u32(std::string_view utf8);
// The code point starting at byte i, i moved past it; invalid bytes read as U+FFFD, as to_u32.
char32_t next_code_point(std::string_view utf8, std::size_t& i);
std::string to_utf8(std::u32string_view cps);
std::string to_utf8(char32_t cp);
// The offset of the first byte that breaks UTF-8 (an overlong form, a surrogate, a code point
// past U+10FFFF, a cut or stray byte), or npos when the bytes are valid UTF-8.
std::size_t utf8_error_offset(std::string_view bytes);
inline bool is_valid_utf8(std::string_view bytes) {
    return utf8_error_offset(bytes) == std::string_view::npos;
}

// The 29 code points of Python's str.isspace.
bool is_space(char32_t cp);

std::string strip(std::string_view s);
std::string lstrip(std::string_view s);
std::string rstrip(std::string_view s);
std::u32string strip(std::u32string_view s);
// substr(strip(replace_all(s, "\n", " ")), 0, count), reading only the start of a long text.
std::string line_preview(std::string_view s, std::size_t count);
// The text between double quotes, as the spoken descriptions quote what a component shows.
std::string double_quoted(std::string_view s);

// Python's s.split(sep): empty pieces are kept; sep must not be empty.
std::vector<std::string> split(std::string_view s, std::string_view sep);
// Python's s.split(): runs of white space separate, no empty pieces.
std::vector<std::string> split_whitespace(std::string_view s);
// Python's s.splitlines() (without keepends).
std::vector<std::string> splitlines(std::string_view s);

std::string join(const std::vector<std::string>& parts, std::string_view sep);
std::string replace_all(std::string_view s, std::string_view from, std::string_view to);

// Length and cutting in code points; a character above U+FFFF counts as one.
std::size_t length(std::string_view utf8);
std::string substr(std::string_view utf8, std::size_t start, std::size_t count = std::string::npos);

std::string ascii_lower(std::string_view s);
// Python's str.lower(): full Unicode lower-casing (one character may become two).
std::string lower(std::string_view s);
std::string ascii_upper(std::string_view s);

// Python's str.title() restricted to what labels need: in every run of letters the first is
// upper case and the rest lower case.
std::string title_case(std::string_view s);

bool starts_with(std::string_view s, std::string_view prefix);
bool ends_with(std::string_view s, std::string_view suffix);

}  // namespace lumora::text
