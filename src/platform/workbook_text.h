#pragma once
// The text of workbook values as python3 prints what openpyxl reads: whole numbers without a
// fraction, other numbers in repr form, dates and times from serial day numbers.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lumora::workbook {

// Whole numbers below 2^53 in magnitude as digits ("5", "-3", "0" for -0.0); every other
// number in Python's repr ("2.5", "1e+20").
std::string number_text(double value);

// openpyxl's test of a number format code: the first section, without quoted literals and
// bracketed parts other than [h], [hh], [m], [mm], [s], [ss], holds d, m, h, y or s (either
// case) after some character other than a backslash.
bool is_date_format(std::string_view code);
// The built-in number formats that openpyxl reads as dates (ids 14 to 22 and 45 to 47).
bool is_builtin_date_format(std::size_t id);

// The text without the white space XML allows around a value (space, tab, CR, LF).
std::string_view xml_trimmed(std::string_view text);

// A number's stored text read as the double nearest to it (Python's float() of the text, after
// the white space XML allows around it): no value when it is not a decimal number as a whole.
std::optional<double> stored_number(std::string_view text);

// The workbook format's escapes of characters in text: "_xHHHH_" stands for the UTF-16 code
// unit HHHH (pairs for characters past U+FFFF), and "_x005F_" for an underscore, which keeps
// a literal "_xHHHH_" as it is.
std::string decoded_escapes(std::string_view text);
// The text with every literal "_xHHHH_" kept by "_x005F_" and every character XML 1.0 cannot
// hold as its escape, so that it reads back as it is.
std::string escaped_for_workbook(std::string_view text);

// A serial day number of a date-formatted cell as python3 prints openpyxl's value:
// "2026-03-05 00:00:00" (with ".ffffff" when there are milliseconds), or "12:30:00" for a
// time of the first day; "#VALUE!" for a serial outside the years 1 to 9999, and for what is
// no finite number (a text, or a number past a double's range).
std::string serial_date_text(double serial, bool date1904);

// The ISO 8601 text of a date cell (t="d") in serial_date_text's form: "2026-03-05 10:30:00"
// (with ".ffffff" for a fraction of a second), a date alone at midnight, "10:30:00" for a time
// alone. As openpyxl reads it: the forms YYYY-MM-DD, hh:mm, hh:mm:ss and hh:mm:ss.fff, joined
// by T, with an optional Z, and anything after them unread. No value when the text is no such
// date or time.
std::optional<std::string> iso_date_text(std::string_view text);

}  // namespace lumora::workbook
