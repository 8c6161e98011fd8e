/*
 * Pins the conversions that turn what a workbook cell stores into a number or into the text shown
 * for it: doubles, format codes, serial days, ISO dates, stored number strings and escapes. Each
 * test walks a table of inputs and expected results with EXPECT, so one wrong row is reported with
 * its input and the remaining rows still run. The tests share no state and can run in any order.
 * Failure has two forms here: a serial outside the dates gives the text "#VALUE!", while an
 * unreadable ISO date or number gives nullopt.
 */
#include "platform/workbook_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace lumora::workbook {
namespace {

TEST(WorkbookText, NumbersAsPythonPrintsOpenpyxlsValues) {
    // Whole values print without a fraction while their magnitude is below 2^53: 9007199254740991
    // stays bare, and 9007199254740992 takes ".0". From 1e16 on the exponent form takes over, and
    // negative zero loses its sign.
    const std::vector<std::pair<double, std::string>> cases = {
        {5, "5"}, {-3, "-3"}, {-0.0, "0"}, {2.5, "2.5"}, {0.1, "0.1"}, {1e20, "1e+20"},
        {1e-5, "1e-05"}, {9007199254740991.0, "9007199254740991"},
        {9007199254740992.0, "9007199254740992.0"}, {-9007199254740992.0, "-9007199254740992.0"},
        {1e16, "1e+16"}, {123456789.125, "123456789.125"}};
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(number_text(value), text) << value;
    }
}

// Expected values are what openpyxl's is_date_format says of each code.
TEST(WorkbookText, DateFormatsAsOpenpyxlTellsThem) {
    // A date letter counts only with a character before it, so "d" fails and "dd" passes. Only the
    // section before the first semicolon matters ("0;dd" against "mm;0"). Letters in quotes, after
    // a backslash or in brackets such as [Red] don't count, though [h] and [hh] do. A quoted text
    // broken by a newline is not skipped, which makes "x\"a\nd\"" a date.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"d", false},          {"dd", true},          {"yyyy", true},       {"General", false},
        {"\"days\" 0", false}, {"0 \"d\"", false},    {"[Red]0", false},    {"[h]:mm", true},
        {"[hh]", true},        {"[$-409]0", false},   {"\\d0", false},      {"0;dd", false},
        {"mm;0", true},        {"0.00E+00", false},   {"D-M", true},        {"#,##0 \"y\";", false},
        {"x\"a\nd\"", true},   {"[mmm]0", false},     {"yyyy-mm-dd h:mm", true}};
    for (const auto& [code, date] : cases) {
        EXPECT_EQ(is_date_format(code), date) << code;
    }
    for (std::size_t id = 0; id < 60; ++id) {
        EXPECT_EQ(is_builtin_date_format(id), (id >= 14 && id <= 22) || (id >= 45 && id <= 47)) << id;
    }
}

// Expected values are python3's str of openpyxl's from_excel.
TEST(WorkbookText, SerialDaysAsPythonPrintsThem) {
    // Serials from 0 up to 1 show a time alone, unless rounding fills the day: 0.999999999 becomes
    // midnight of 1900-01-01. The 1900 system counts a 29 February 1900 that never existed, so
    // 59.5 and 60 both fall on 28 February and 61 is 1 March. The last rows sit on either side of
    // years 1 and 9999.
    const std::vector<std::pair<double, std::string>> windows = {
        {0, "00:00:00"},
        {1e-9, "00:00:00"},
        {0.0000115741, "00:00:01"},
        {0.999999999, "1900-01-01 00:00:00"},
        {59.5, "1900-02-28 12:00:00"},
        {60, "1900-02-28 00:00:00"},
        {61, "1900-03-01 00:00:00"},
        {46086, "2026-03-05 00:00:00"},
        {2958465.99999, "9999-12-31 23:59:59.136000"},
        {2958466, "#VALUE!"},
        {-693593, "0001-01-01 00:00:00"},
        {-693594, "#VALUE!"},
        {1e300, "#VALUE!"}};
    for (const auto& [serial, text] : windows) {
        EXPECT_EQ(serial_date_text(serial, false), text) << serial;
    }
    // With true, days count from 1904-01-01: -1.25 goes back to 18:00 on 30 December 1903, and
    // 46086 lands 1462 days later than it does above.
    EXPECT_EQ(serial_date_text(0, true), "00:00:00");
    EXPECT_EQ(serial_date_text(-1.25, true), "1903-12-30 18:00:00");
    EXPECT_EQ(serial_date_text(46086, true), "2030-03-06 00:00:00");
    // A date cell holding a text or a number past a double's range: what openpyxl makes of a
    // serial outside the dates.
    for (const double serial : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        // NaN compares false with every bound, so a check asking only whether a serial is too low
        // or too high would let it through.
        EXPECT_EQ(serial_date_text(serial, false), "#VALUE!") << serial;
        EXPECT_EQ(serial_date_text(serial, true), "#VALUE!") << serial;
    }
}

// Expected values are python3's str of openpyxl's from_ISO8601, but that a date alone is shown
// at midnight as the serial dates are.
TEST(WorkbookText, IsoDatesInTheFormOfSerialDates) {
    // Fractions keep three digits, cut rather than rounded up, and print as six: .123456 gives
    // .123000. An incomplete trailing part is dropped when what precedes it stands alone, so
    // "12:30:4" reads as 12:30:00, but "12:3" has no complete time and is refused.
    const std::vector<std::pair<std::string, std::optional<std::string>>> texts = {
        {"2026-03-05T00:00:00", "2026-03-05 00:00:00"},
        {"2026-03-05T12:30:45Z", "2026-03-05 12:30:45"},
        {"2026-03-05T12:30", "2026-03-05 12:30:00"},
        {"2026-03-05T12:30:45.25", "2026-03-05 12:30:45.250000"},
        {"2026-03-05T12:30:45.123456", "2026-03-05 12:30:45.123000"},
        {"2026-03-05T12:30:45.000", "2026-03-05 12:30:45"},
        {"2026-03-05", "2026-03-05 00:00:00"},
        {"2024-02-29T08:00:00", "2024-02-29 08:00:00"},
        {"12:30:00", "12:30:00"},
        {"T07:05", "07:05:00"},
        {"0001-01-01T00:00:00", "0001-01-01 00:00:00"},
        {"9999-12-31T23:59:59.999", "9999-12-31 23:59:59.999000"},
        {"2023-02-29", std::nullopt},
        {"2026-13-01", std::nullopt},
        {"0000-01-01", std::nullopt},
        {"2026-03-05T24:00:00", std::nullopt},
        {"12:60", std::nullopt},
        {"12:30:60", std::nullopt},
        {"Tuesday", std::nullopt},
        {"46086", std::nullopt},
        {"2026", std::nullopt},
        {"2026-03", std::nullopt},
        {"2026-03-0", std::nullopt},
        {"12:3", std::nullopt},
        {"2026-03-05T12", "2026-03-05 00:00:00"},
        {"12:30:4", "12:30:00"},
        {"12:30:45.", "12:30:45"},
        {"", std::nullopt},
    };
    for (const auto& [text, shown] : texts) {
        EXPECT_EQ(iso_date_text(text), shown) << text;
    }
}

TEST(WorkbookText, StoredNumbersAsPythonsFloatReadsThem) {
    // Overflow is a value, not a failure: it gives infinity, while the words "INF" and "nan" are
    // refused.
    const std::vector<std::pair<std::string, std::optional<double>>> texts = {
        {"3.14158999999999999993", 3.14159},
        {"6.0200000000000000E+023", 6.02e23},
        {"6.626E-034", 6.626e-34},
        {"4.94065645841246500011e-324", 5e-324},
        {"+5", 5.0},
        {".5", 0.5},
        {"-0", -0.0},
        {"1.79769313486231599992e+308", HUGE_VAL},
        {"-1e400", -HUGE_VAL},
        {"1e-400", 0.0},
        {"0.0000001e-330", 0.0},
        // Exponents at the ends of a 64-bit integer and past them, as Python's float() reads them.
        {"10e9223372036854775807", HUGE_VAL},
        {"-10e9223372036854775807", -HUGE_VAL},
        {"0.01e9223372036854775807", HUGE_VAL},
        {"10e99999999999999999999", HUGE_VAL},
        {"10e-9223372036854775808", 0.0},
        {"1000e-99999999999999999999", 0.0},
        {"12abc", std::nullopt},
        {"INF", std::nullopt},
        {"nan", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        // The white space XML allows around a value, as pretty-printing writes it.
        {" 42 ", 42.0},
        {"42\n", 42.0},
        {"\t\r\n-2.5e1 \n", -25.0},
        {" \n ", std::nullopt},
        {"4 2", std::nullopt},
        {"\v42", std::nullopt},
    };
    for (const auto& [text, value] : texts) {
        EXPECT_EQ(stored_number(text), value) << text;
    }
    // The table can't see this, because -0.0 == 0.0: an underflow must keep the minus sign.
    EXPECT_TRUE(std::signbit(*stored_number("-1e-400")));
}

TEST(WorkbookText, EscapesDecodeAsTheFormatSays) {
    // Decoding is a single pass: _x005F_ yields an underscore that must not open a new escape with
    // the x0041_ after it. Surrogates decode only as a high one followed directly by a low one;
    // alone or reversed they stay as written.
    const std::vector<std::pair<std::string, std::string>> texts = {
        {"a_x000D__x000a_b", "a\r\nb"},
        {"_x005F_x0041_", "_x0041_"},
        {"_x00e9_", "\xC3\xA9"},
        {"_xD83D__xDE00_", "\xF0\x9F\x98\x80"},
        {"_xD83D_", "_xD83D_"},
        {"_xDE00__xD83D_", "_xDE00__xD83D_"},
        {"_x004_", "_x004_"},
        {"_x00G1_", "_x00G1_"},
        {"_x0041", "_x0041"},
        {"__x0041__", "_A_"},
    };
    for (const auto& [text, decoded] : texts) {
        EXPECT_EQ(decoded_escapes(text), decoded) << text;
    }
}

}  // namespace
}  // namespace lumora::workbook
