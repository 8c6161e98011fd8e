#include "platform/workbook_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "core/pymath.h"
#include "core/pytext.h"

namespace lumora::workbook {

namespace {

constexpr double TWO_TO_53 = 9007199254740992.0;
constexpr std::int64_t MS_PER_DAY = 86'400'000;

// Python's divmod(value, 1.0) for floats.
std::pair<double, double> python_divmod_one(double v) {
    double mod = std::fmod(v, 1.0);
    double div = v - mod;
    if (mod != 0.0) {
        if (mod < 0) {
            mod += 1.0;
            div -= 1.0;
        }
    } else {
        mod = 0.0;
    }
    double floordiv = 0.0;
    if (div != 0.0) {
        floordiv = std::floor(div);
        if (div - floordiv > 0.5) floordiv += 1.0;
    } else {
        floordiv = std::copysign(0.0, v);
    }
    return {floordiv, mod};
}

// Days from 0001-01-01 (day 0) to the given date, proleptic Gregorian.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468 + 719162;
}

struct Civil {
    std::int64_t year;
    unsigned month;
    unsigned day;
};

Civil civil_from_days(std::int64_t days) {
    const std::int64_t z = days - 719162 + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

std::string clock_text(std::int64_t ms) {
    char buffer[32];
    const auto seconds = ms / 1000;
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", static_cast<int>(seconds / 3600),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    std::string out = buffer;
    if (ms % 1000 != 0) {
        std::snprintf(buffer, sizeof buffer, ".%06d", static_cast<int>(ms % 1000 * 1000));
        out += buffer;
    }
    return out;
}

// Strips what openpyxl's STRIP_RE removes: "..." literals (not across a line break) and
// [...] groups other than the elapsed-time ones.
std::string without_literals(std::string_view f) {
    static constexpr std::string_view KEPT[] = {"h]", "hh]", "m]", "mm]", "s]", "ss]"};
    std::string out;
    std::size_t i = 0;
    while (i < f.size()) {
        if (f[i] == '"') {
            const std::size_t close = f.find_first_of("\"\n", i + 1);
            if (close != std::string_view::npos && f[close] == '"') {
                i = close + 1;
                continue;
            }
        } else if (f[i] == '[') {
            bool kept = false;
            for (const auto k : KEPT) {
                kept = kept || f.substr(i + 1).starts_with(k);
            }
            const std::size_t close = f.find(']', i + 1);
            if (!kept && close != std::string_view::npos) {
                i = close + 1;
                continue;
            }
        }
        out += f[i++];
    }
    return out;
}


// The code unit HHHH of "_xHHHH" at pos, the escape without its closing underscore.
std::optional<unsigned> escape_head_at(std::string_view text, std::size_t pos) {
    if (text.size() - pos < 6 || text[pos] != '_' || text[pos + 1] != 'x') return std::nullopt;
    unsigned unit = 0;
    const char* first = text.data() + pos + 2;
    const auto [end, ec] = std::from_chars(first, first + 4, unit, 16);
    if (ec != std::errc() || end != first + 4) return std::nullopt;
    return unit;
}

// The code unit of the escape "_xHHHH_" at pos, if one stands there.
std::optional<unsigned> escape_at(std::string_view text, std::size_t pos) {
    if (text.size() - pos < 7 || text[pos + 6] != '_') return std::nullopt;
    return escape_head_at(text, pos);
}

// The UTF-8 sequence at pos stands for a character XML 1.0 cannot hold and the writer library
// writes raw: NUL (which would end its C text), U+FFFE or U+FFFF.
std::optional<unsigned> unwritable_at(std::string_view text, std::size_t pos) {
    if (text[pos] == '\0') return 0u;
    if (text.substr(pos, 3) == "\xEF\xBF\xBE") return 0xFFFEu;
    if (text.substr(pos, 3) == "\xEF\xBF\xBF") return 0xFFFFu;
    return std::nullopt;
}

// What the library writes as an escape of its own: the C0 controls other than tab and line feed.
bool library_escapes(char c) { return c > 0 && c < 0x20 && c != '\t' && c != '\n'; }

// A decimal number whose magnitude lies past a double's: Python's float() gives an infinity for
// one too large and a zero for one too small. digits is a whole decimal number text.
double out_of_range(std::string_view digits) {
    const bool negative = digits.starts_with('-');
    if (negative) digits.remove_prefix(1);
    const std::size_t e = digits.find_first_of("eE");
    const std::string_view mantissa = digits.substr(0, e);
    std::int64_t exponent = 0;
    if (e != std::string_view::npos) {
        std::string_view power = digits.substr(e + 1);
        const bool down = power.starts_with('-');
        if (power.starts_with('-') || power.starts_with('+')) power.remove_prefix(1);
        const auto [end, ec] = std::from_chars(power.data(), power.data() + power.size(), exponent);
        // Far past any double either way, and room left to add the place of the first digit
        // (a text's length) without overflow.
        constexpr std::int64_t FAR = INT64_MAX / 4;
        if (ec == std::errc::result_out_of_range || exponent > FAR) exponent = FAR;
        if (down) exponent = -exponent;
    }
    // The power of ten of the first significant digit.
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t first = mantissa.find_first_of("123456789");
    const std::int64_t place = first == std::string_view::npos ? 0
                               : first < point ? static_cast<std::int64_t>(point - first) - 1
                                               : -static_cast<std::int64_t>(first - point);
    const double magnitude = exponent + place > 0 ? HUGE_VAL : 0.0;
    return negative ? -magnitude : magnitude;
}

// The digits of a fixed count at pos as a number.
std::optional<unsigned> digits_at(std::string_view text, std::size_t pos, std::size_t count) {
    if (text.size() < pos + count) return std::nullopt;
    unsigned value = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
    }
    return value;
}

bool is_leap(unsigned year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

unsigned days_in_month(unsigned year, unsigned month) {
    static constexpr unsigned DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap(year) ? 29 : DAYS[month - 1];
}

}  // namespace

std::string_view xml_trimmed(std::string_view text) {
    constexpr std::string_view BLANKS = " \t\r\n";
    const std::size_t first = text.find_first_not_of(BLANKS);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(BLANKS) - first + 1);
}

std::string number_text(double value) {
    if (std::isfinite(value) && std::trunc(value) == value && std::fabs(value) < TWO_TO_53) {
        return std::to_string(static_cast<std::int64_t>(value));
    }
    return float_repr(value);
}

std::optional<double> stored_number(std::string_view text) {
    std::string_view digits = xml_trimmed(text);
    if (digits.starts_with('+')) digits.remove_prefix(1);
    const std::size_t lead = digits.starts_with('-') ? 1 : 0;
    // Digits or a point first: infinities and NaNs are no stored numbers.
    if (digits.size() <= lead || !(std::isdigit(static_cast<unsigned char>(digits[lead])) || digits[lead] == '.')) {
        return std::nullopt;
    }
    double value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (end != digits.data() + digits.size()) return std::nullopt;
    if (ec == std::errc::result_out_of_range) return out_of_range(digits);
    if (ec != std::errc()) return std::nullopt;
    return value;
}

std::string decoded_escapes(std::string_view text) {
    if (text.find("_x") == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto unit = escape_at(text, i);
        if (!unit) {
            out += text[i++];
            continue;
        }
        if (*unit >= 0xD800 && *unit < 0xDC00) {
            const auto low = escape_at(text, i + 7);
            if (low && *low >= 0xDC00 && *low < 0xE000) {
                out += text::to_utf8(static_cast<char32_t>(0x10000 + ((*unit - 0xD800) << 10) + (*low - 0xDC00)));
                i += 14;
                continue;
            }
        }
        if (*unit >= 0xD800 && *unit < 0xE000) {
            // Half of a pair has no character of its own: the text stays as written.
            out.append(text.substr(i, 7));
        } else {
            out += text::to_utf8(static_cast<char32_t>(*unit));
        }
        i += 7;
    }
    return out;
}

std::string escaped_for_workbook(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An underscore that would begin an escape when read back, counting the escapes that
        // follow it once written.
        if (text.size() - i >= 7 && escape_head_at(text, i) &&
            (text[i + 6] == '_' || library_escapes(text[i + 6]) || unwritable_at(text, i + 6))) {
            out += "_x005F_";
            continue;
        }
        if (const auto unit = unwritable_at(text, i)) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "_x%04X_", *unit);
            out += escape;
            i += *unit == 0 ? 0 : 2;
            continue;
        }
        out += text[i];
    }
    return out;
}

bool is_date_format(std::string_view code) {
    const std::string f = without_literals(code.substr(0, code.find(';')));
    for (std::size_t i = 1; i < f.size(); ++i) {
        if (f[i - 1] != '\\' && std::string_view("dmhysDMHYS").find(f[i]) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

bool is_builtin_date_format(std::size_t id) { return (id >= 14 && id <= 22) || (id >= 45 && id <= 47); }

std::string serial_date_text(double serial, bool date1904) {
    if (!std::isfinite(serial)) {
        return "#VALUE!";
    }
    auto [day, fraction] = python_divmod_one(serial);
    // timedelta(milliseconds=round(fraction * SECS_PER_DAY * 1000))
    const auto ms = static_cast<std::int64_t>(std::nearbyint(fraction * 86400 * 1000));
    if (serial >= 0 && serial < 1 && ms < MS_PER_DAY) {
        return clock_text(ms);
    }
    if (!date1904 && serial > 0 && serial < 60) {
        day += 1;
    }
    const std::int64_t epoch = date1904 ? days_from_civil(1904, 1, 1) : days_from_civil(1899, 12, 30);
    constexpr double MAX_TIMEDELTA_DAYS = 999999999;
    if (!(std::fabs(day) <= MAX_TIMEDELTA_DAYS)) {
        return "#VALUE!";
    }
    // epoch + timedelta(days=day), then + the time of day: either step may leave the years.
    const std::int64_t midnight = epoch + static_cast<std::int64_t>(day);
    const Civil date = civil_from_days(midnight + ms / MS_PER_DAY);
    const std::int64_t first_year = civil_from_days(midnight).year;
    if (first_year < 1 || first_year > 9999 || date.year > 9999) {
        return "#VALUE!";
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u ", static_cast<int>(date.year), date.month,
                  date.day);
    return buffer + clock_text(ms % MS_PER_DAY);
}


std::optional<std::string> iso_date_text(std::string_view text) {
    const auto is = [&](std::size_t pos, char c) { return pos < text.size() && text[pos] == c; };
    std::size_t at = 0;
    std::optional<unsigned> year;
    std::optional<unsigned> month;
    std::optional<unsigned> day;
    if (const auto y = digits_at(text, 0, 4); y && is(4, '-') && is(7, '-')) {
        month = digits_at(text, 5, 2);
        day = digits_at(text, 8, 2);
        if (month && day) year = y;
    }
    if (year) at = 10;
    if (is(at, 'T')) ++at;
    std::optional<unsigned> hour = digits_at(text, at, 2);
    const std::optional<unsigned> minute = hour && is(at + 2, ':') ? digits_at(text, at + 3, 2) : std::nullopt;
    unsigned second = 0;
    unsigned microsecond = 0;
    if (minute) {
        at += 5;
        if (const auto s = is(at, ':') ? digits_at(text, at + 1, 2) : std::nullopt) {
            second = *s;
            at += 3;
            std::size_t digits = 0;
            while (digits < 3 && digits_at(text, at + 1 + digits, 1)) ++digits;
            if (is(at, '.') && digits > 0) {
                // int(float(".fff") * 1_000_000), as openpyxl computes it.
                double fraction = 0;
                std::string number = "0";
                number += text.substr(at, digits + 1);
                std::from_chars(number.data(), number.data() + number.size(), fraction);
                microsecond = static_cast<unsigned>(fraction * 1'000'000);
            }
        }
    } else {
        hour.reset();
    }
    if (!year && !hour) return std::nullopt;
    if (year && (*year < 1 || *month < 1 || *month > 12 || *day < 1 || *day > days_in_month(*year, *month))) {
        return std::nullopt;
    }
    // A time has both its hour and its minute (the hour was dropped above otherwise); value_or
    // says so to the optimiser, which cannot see it across the branches.
    const unsigned h = hour.value_or(0);
    const unsigned m = minute.value_or(0);
    if (hour && (h > 23 || m > 59 || second > 59)) return std::nullopt;
    const std::int64_t ms = hour ? ((h * 60 + m) * 60 + second) * std::int64_t{1000} : 0;
    std::string clock = clock_text(ms);
    if (microsecond != 0) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, ".%06u", microsecond);
        clock += buffer;
    }
    if (!year) return clock;
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04u-%02u-%02u ", *year, *month, *day);
    return buffer + clock;
}

}  // namespace lumora::workbook
