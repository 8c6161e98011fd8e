#pragma once
// Number helpers whose results the stored and spoken figures depend on.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace lumora {

// Round half to even, as spoken and stored whole numbers do. NaN gives 0; saturates.
std::int64_t round_half_even(double v);

// Float to pixel: truncate toward zero, saturate to int, NaN gives 0.
int trunc_px(double v);

// Saturating truncation to 64 bits; NaN gives 0.
std::int64_t trunc_i64(double v);

// max(lo, min(hi, v)) with std::min/std::max argument order, so NaN behaves as the layout
// arithmetic assumes (a NaN v gives hi).
template <typename T>
constexpr T clamp_value(T v, T lo, T hi) {
    return std::max(lo, std::min(hi, v));
}

// Python's a // b for integers (floors toward negative infinity). b must not be 0.
constexpr std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) {
        --q;
    }
    return q;
}

// Python's a % b for integers (result takes the sign of b).
constexpr std::int64_t floor_mod(std::int64_t a, std::int64_t b) {
    return a - floor_div(a, b) * b;
}

// Python's repr of a float: 2.0, 0.1, 1e-05, 1e+16, 1000000000000000.0, inf, nan, -0.0.
std::string float_repr(double v);

// Python's int() of a text: optional sign, blanks around. Returns false when it is not one.
bool parse_int_text(std::string_view s, std::int64_t& out, bool& overflow);
// Python's float() of a text: decimal or exponent notation, inf, nan, blanks around.
bool parse_float_text(std::string_view s, double& out);

}  // namespace lumora
