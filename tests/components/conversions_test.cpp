/*
 * Pins down how loosely typed field values become integers, floats, text, truth values, choices
 * and geometry, and how the numeric helpers round and saturate. The strict conversions separate
 * two failures: ValueError for a number or text that cannot be read, TypeError for null and
 * containers. Truth, choice and geometry conversions give an answer for every input tried here
 * instead of throwing. Most tests walk a table and print the input with dump(), so a failure names
 * its case.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "core/convert.h"
#include "core/errors.h"
#include "core/pymath.h"

namespace lumora {
namespace {

// NaN never equals itself, so results that should be NaN are checked with std::isnan and not with
// EXPECT_EQ.
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

// Floats are cut toward zero, not floored: -2.9 gives -2. Text may have blanks around it, a sign,
// and underscores between digits, so "1_000" gives 1000.
TEST(IntegerConversion, AcceptsWholeNumbersTextAndCutsFloats) {
    struct Case {
        Fields in;
        std::int64_t out;
    } cases[] = {
        {12, 12}, {" 12 ", 12}, {"+7", 7}, {"-3", -3}, {"\t42\n", 42}, {12.5, 12},
        {-2.9, -2}, {2.9, 2}, {true, 1}, {false, 0}, {"1_000", 1000},
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(to_int(c.in), c.out) << c.in.dump();
    }
}

TEST(IntegerConversion, RefusesWhatIsNotAWholeNumber) {
    // The text "12.5" is refused although the number 12.5 is cut to 12. The large values do not
    // fit a signed 64-bit integer: 18446744073709551615 is twice the maximum plus one. An
    // underscore with no digit before it is refused too.
    for (const Fields& bad : {Fields("12.5"), Fields("twelve"), Fields(""), Fields("1 2"),
                              Fields(NaN), Fields(Inf), Fields(-Inf), Fields(1e300),
                              Fields("99999999999999999999"), Fields(18446744073709551615ull),
                              Fields("_1")}) {
        EXPECT_THROW(to_int(bad), ValueError) << bad.dump();
    }
    for (const Fields& bad : {Fields(nullptr), Fields::array(), Fields::object()}) {
        EXPECT_THROW(to_int(bad), TypeError) << bad.dump();
    }
}

TEST(FloatConversion, ReadsNumbersAndNumberText) {
    EXPECT_EQ(to_float(3), 3.0);
    EXPECT_EQ(to_float(true), 1.0);
    EXPECT_EQ(to_float(" 1.5e3 "), 1500.0);
    EXPECT_EQ(to_float("-.25"), -0.25);
    EXPECT_TRUE(std::isinf(to_float("Infinity")));
    EXPECT_TRUE(std::isnan(to_float("nan")));
    // Text too large for a double becomes infinity and is not an error, unlike the integer
    // conversion, which refuses what does not fit.
    EXPECT_EQ(to_float("1e999"), Inf);
    EXPECT_THROW(to_float("0x10"), ValueError);
    EXPECT_THROW(to_float("1.5 cm"), ValueError);
    EXPECT_THROW(to_float("--1"), ValueError);
    EXPECT_THROW(to_float(nullptr), TypeError);
    EXPECT_THROW(to_float(Fields::array()), TypeError);
}

TEST(Truth, FollowsPython) {
    for (const Fields& f : {Fields(nullptr), Fields(false), Fields(0), Fields(0.0), Fields(""),
                            Fields::array(), Fields::object()}) {
        EXPECT_FALSE(truth(f)) << f.dump();
    }
    // Non-empty text is true whatever it says, so "False" and "0" count as true. An array is
    // judged by its length, so one holding a single 0 is true, and NaN is true because it is not
    // zero.
    for (const Fields& t : {Fields(NaN), Fields("False"), Fields("0"), Fields(-1),
                            Fields::array({0})}) {
        EXPECT_TRUE(truth(t)) << t.dump();
    }
}

// Whole floats keep ".0", and the exponent form starts at 1e16 and below 0.0001. Digits are the
// fewest that read back to the same double, which is why 0.1 stays short but 0.1 + 0.2 needs
// seventeen.
TEST(TextConversion, MatchesPythonStr) {
    struct Case {
        Fields in;
        const char* out;
    } cases[] = {
        {"abc", "abc"}, {12, "12"}, {-5, "-5"}, {2.0, "2.0"}, {0.1, "0.1"},
        {1e15, "1000000000000000.0"}, {1e16, "1e+16"}, {1e-5, "1e-05"}, {0.0001, "0.0001"},
        {1.5e300, "1.5e+300"}, {-0.0, "-0.0"}, {Inf, "inf"}, {-Inf, "-inf"}, {NaN, "nan"},
        {true, "True"}, {false, "False"}, {nullptr, "None"}, {123456.789, "123456.789"},
        {0.1 + 0.2, "0.30000000000000004"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(to_text(c.in), c.out) << c.in.dump();
    }
    // Null becomes "None" through to_text, but a text field refuses it, so a missing value cannot
    // turn into that word on a board.
    EXPECT_THROW(to_text_field(nullptr, "text"), TypeError);
    EXPECT_THROW(to_text_field(Fields::array(), "text"), TypeError);
}

TEST(ChoiceConversion, LowerCasesAndFallsBack) {
    EXPECT_EQ(to_choice("WRAP", {"clip", "wrap"}, "wrap"), "wrap");
    EXPECT_EQ(to_choice("CLIP", {"clip", "wrap"}, "wrap"), "clip");
    // Case is ignored but blanks are not: "clip " matches no choice and falls back to "wrap".
    EXPECT_EQ(to_choice("clip ", {"clip", "wrap"}, "wrap"), "wrap");
    EXPECT_EQ(to_choice(nullptr, {"clip", "wrap"}, "wrap"), "wrap");
    EXPECT_EQ(to_choice(3, {"clip", "wrap"}, "clip"), "clip");
}

// NaN stands for geometry that could not be read, so callers get a double in every case here and
// no exception.
TEST(Geometry, NumbersConvertAndEverythingElseIsNaN) {
    EXPECT_EQ(to_geometry(1), 1.0);
    EXPECT_EQ(to_geometry(" 0.25"), 0.25);
    EXPECT_EQ(to_geometry(true), 1.0);
    EXPECT_TRUE(std::isnan(to_geometry("left")));
    EXPECT_TRUE(std::isnan(to_geometry(nullptr)));
    EXPECT_TRUE(std::isnan(to_geometry(Fields::array({1}))));
}

TEST(Rounding, HalfToEvenAndSaturatingPixels) {
    // A tie goes to the even neighbour: 2.5 goes down to 2 while 3.5 goes up to 4.
    EXPECT_EQ(round_half_even(2.5), 2);
    EXPECT_EQ(round_half_even(3.5), 4);
    EXPECT_EQ(round_half_even(-0.5), 0);
    EXPECT_EQ(round_half_even(NaN), 0);
    EXPECT_EQ(trunc_px(28.9), 28);
    EXPECT_EQ(trunc_px(-16.01), -16);
    EXPECT_EQ(trunc_px(NaN), 0);
    // Values beyond the int range stop at its ends, and NaN gives 0, because a plain cast of
    // either would be undefined in C++.
    EXPECT_EQ(trunc_px(1e300), std::numeric_limits<int>::max());
    EXPECT_EQ(trunc_px(-1e300), std::numeric_limits<int>::min());
    EXPECT_EQ(clamp_value(NaN, 0.0, 1.0), 1.0);  // as max(0, min(1, nan)) in the original arithmetic
    // Division rounds down and not toward zero: -7 / 2 is -3.5, which gives -4. The remainder
    // takes the divisor's sign: -7 = -3 * 3 + 2.
    EXPECT_EQ(floor_div(-7, 2), -4);
    EXPECT_EQ(floor_div(7, 2), 3);
    EXPECT_EQ(floor_mod(-7, 3), 2);
}

}  // namespace
}  // namespace lumora
