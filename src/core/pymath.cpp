/*
 * Brings doubles into integer range and carries numbers to and from text by Python's rules. The
 * rounding functions settle the fraction first and then pass through one saturating cast. Both
 * parsers strip the text, take off the sign, copy the rest without underscores, leave the digits
 * to std::from_chars and put the sign back last. Their out argument is written only when a value
 * was obtained, so callers must look at the results first.
 */
#include "core/pymath.h"

#include <charconv>
#include <cstdlib>

#include "core/pytext.h"

namespace lumora {

namespace {

template <typename I>
I saturate(double v) {
    if (std::isnan(v)) {
        return 0;
    }
    constexpr double hi = static_cast<double>(std::numeric_limits<I>::max());
    constexpr double lo = static_cast<double>(std::numeric_limits<I>::min());
    // Casting a double outside the target range is undefined behaviour, so both ends are caught
    // first. For 64 bits hi is 2^63, one above the real maximum, because 2^63 - 1 has no exact
    // double; equality must therefore saturate too.
    if (v >= hi) {
        return std::numeric_limits<I>::max();
    }
    if (v <= lo) {
        return std::numeric_limits<I>::min();
    }
    return static_cast<I>(v);
}

}  // namespace

std::int64_t round_half_even(double v) { return saturate<std::int64_t>(std::nearbyint(v)); }

int trunc_px(double v) { return saturate<int>(std::trunc(v)); }

std::int64_t trunc_i64(double v) { return saturate<std::int64_t>(std::trunc(v)); }

std::string float_repr(double v) {
    if (std::isnan(v)) {
        return "nan";
    }
    if (std::isinf(v)) {
        return v > 0 ? "inf" : "-inf";
    }
    // -0.0 equals 0.0 in a comparison, so only the sign bit tells them apart.
    if (v == 0.0) {
        return std::signbit(v) ? "-0.0" : "0.0";
    }
    // Shortest round-trip digits in scientific form, then Python's layout rule: positional when
    // -4 <= exponent < 16, exponent form otherwise.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    // 1234.5 arrives as 1.2345e+03: the digits become 12345 and the exponent 3, so the point goes
    // after exp + 1 = 4 digits.
    const auto epos = sci.find('e');
    std::string mant = sci.substr(0, epos);
    const int exp = std::atoi(sci.c_str() + epos + 1);
    bool neg = false;
    if (!mant.empty() && mant[0] == '-') {
        neg = true;
        mant.erase(0, 1);
    }
    std::string digits;
    for (char c : mant) {
        if (c != '.') {
            digits.push_back(c);
        }
    }
    std::string out = neg ? "-" : "";
    if (exp >= -4 && exp < 16) {
        if (exp < 0) {
            out += "0.";
            // 0.00012 has digits 12 and exponent -4, so three zeros come between the point and the
            // digits.
            out.append(static_cast<std::size_t>(-exp - 1), '0');
            out += digits;
        } else {
            const auto int_len = static_cast<std::size_t>(exp) + 1;
            if (digits.size() <= int_len) {
                out += digits;
                out.append(int_len - digits.size(), '0');
                out += ".0";
            } else {
                out += digits.substr(0, int_len);
                out += '.';
                out += digits.substr(int_len);
            }
        }
        return out;
    }
    out += digits.substr(0, 1);
    if (digits.size() > 1) {
        out += '.';
        out += digits.substr(1);
    }
    out += 'e';
    out += exp < 0 ? '-' : '+';
    const int aexp = exp < 0 ? -exp : exp;
    // The exponent has at least two digits, as in 1e-05.
    if (aexp < 10) {
        out += '0';
    }
    out += std::to_string(aexp);
    return out;
}

// True with overflow set means a well-formed whole number that does not fit in 64 bits; out then
// keeps its old value.
bool parse_int_text(std::string_view s, std::int64_t& out, bool& overflow) {
    overflow = false;
    const std::string t = text::strip(s);
    std::string_view v = t;
    bool neg = false;
    if (!v.empty() && (v[0] == '+' || v[0] == '-')) {
        neg = v[0] == '-';
        v.remove_prefix(1);
    }
    if (v.empty()) {
        return false;
    }
    // Python allows single underscores between digits.
    std::string digits;
    // 1_000 passes as 1000, while _1, 1_ and 1__0 are refused. A neighbour that is neither digit
    // nor underscore is refused at its own turn.
    for (std::size_t i = 0; i < v.size(); ++i) {
        const char c = v[i];
        if (c >= '0' && c <= '9') {
            digits.push_back(c);
        } else if (c == '_' && i > 0 && i + 1 < v.size() && v[i - 1] != '_' && v[i + 1] != '_') {
            continue;
        } else {
            return false;
        }
    }
    std::uint64_t mag = 0;
    auto r = std::from_chars(digits.data(), digits.data() + digits.size(), mag);
    if (r.ec == std::errc::result_out_of_range) {
        overflow = true;
        return true;
    }
    if (r.ec != std::errc() || r.ptr != digits.data() + digits.size()) {
        return false;
    }
    constexpr auto max_pos = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (neg) {
        if (mag > max_pos + 1) {
            overflow = true;
            return true;
        }
        // The magnitude 2^63 has no positive signed counterpart to negate, so the smallest value
        // needs its own case.
        out = mag == max_pos + 1 ? std::numeric_limits<std::int64_t>::min()
                                 : -static_cast<std::int64_t>(mag);
    } else {
        if (mag > max_pos) {
            overflow = true;
            return true;
        }
        out = static_cast<std::int64_t>(mag);
    }
    return true;
}

bool parse_float_text(std::string_view s, double& out) {
    const std::string t = text::strip(s);
    std::string_view v = t;
    bool neg = false;
    if (!v.empty() && (v[0] == '+' || v[0] == '-')) {
        neg = v[0] == '-';
        v.remove_prefix(1);
    }
    // A second sign must be refused here: the loop below lets signs through for the exponent, and
    // from_chars would read a leading minus, turning --5 into 5.
    if (v.empty() || v[0] == '+' || v[0] == '-') {
        return false;
    }
    const std::string lower = text::ascii_lower(v);
    if (lower == "inf" || lower == "infinity") {
        out = neg ? -HUGE_VAL : HUGE_VAL;
        return true;
    }
    if (lower == "nan") {
        out = neg ? -std::numeric_limits<double>::quiet_NaN()
                  : std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    std::string clean;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const char c = v[i];
        const bool digit = c >= '0' && c <= '9';
        if (digit || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-') {
            clean.push_back(c);
        } else if (c == '_' && i > 0 && i + 1 < v.size() && v[i - 1] >= '0' && v[i - 1] <= '9' &&
                   v[i + 1] >= '0' && v[i + 1] <= '9') {
            continue;
        } else {
            return false;
        }
    }
    double value = 0;
    auto r = std::from_chars(clean.data(), clean.data() + clean.size(), value,
                             std::chars_format::general);
    // The loop above checks characters, not their order: 1.2.3 gets through it and is refused here
    // because reading stops after 1.2.
    if (r.ptr != clean.data() + clean.size()) {
        return false;
    }
    if (r.ec == std::errc::result_out_of_range) {
        // from_chars leaves the value alone on range errors; Python gives inf or 0.
        const auto epos = clean.find_first_of("eE");
        const bool tiny = epos != std::string::npos && clean.find('-', epos) != std::string::npos;
        value = tiny ? 0.0 : HUGE_VAL;
    } else if (r.ec != std::errc()) {
        return false;
    }
    // Applied last, the sign also reaches zero and infinity: -0 gives -0.0.
    out = neg ? -value : value;
    return true;
}

}  // namespace lumora
