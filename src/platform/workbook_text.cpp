#include "platform/workbook_text.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "core/pymath.h"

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

}  // namespace

std::string number_text(double value) {
    if (std::isfinite(value) && std::trunc(value) == value && std::fabs(value) < TWO_TO_53) {
        return std::to_string(static_cast<std::int64_t>(value));
    }
    return float_repr(value);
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

}  // namespace lumora::workbook
