#include <gtest/gtest.h>

#include "core/pytext.h"

namespace lumora::text {
namespace {

TEST(PyText, WhiteSpaceIsPythonsSet) {
    for (char32_t c : {U' ', U'\t', U'\n', U'\r', U'\v', U'\f', U'\x1c', U'\x85', U'\xa0',
                       U'\u2003', U'\u2028', U'\u3000'}) {
        EXPECT_TRUE(is_space(c)) << static_cast<unsigned>(c);
    }
    for (char32_t c : {U'a', U'\u200b', U'\ufeff', U'_', U'\0'}) {
        EXPECT_FALSE(is_space(c)) << static_cast<unsigned>(c);
    }
    EXPECT_EQ(strip("\u3000 hi there\t\n"), "hi there");
}

TEST(PyText, SplitKeepsEmptyPieces) {
    EXPECT_EQ(split("a,,b,", ","), (std::vector<std::string>{"a", "", "b", ""}));
    EXPECT_EQ(split("", ","), (std::vector<std::string>{""}));
    EXPECT_EQ(split("one\n\ntwo", "\n"), (std::vector<std::string>{"one", "", "two"}));
    EXPECT_EQ(split_whitespace("  a \t b  "), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(splitlines("a\r\nb\rc\n\nd\n"),
              (std::vector<std::string>{"a", "b", "c", "", "d"}));
}

TEST(PyText, CodePointsCount) {
    const std::string emoji = "\U0001F600\U0001F601\U0001F602";
    EXPECT_EQ(length(emoji), 3u);
    EXPECT_EQ(substr(emoji, 1, 1), "\U0001F601");
    EXPECT_EQ(substr("héllo", 1, 3), "éll");
    EXPECT_EQ(substr("abc", 5), "");
    EXPECT_EQ(to_utf8(to_u32("Straße \U0001F600")), "Straße \U0001F600");
}

TEST(PyText, Utf8Validity) {
    EXPECT_TRUE(is_valid_utf8("plain \xEF\xBF\xBD ok \xF0\x9F\x98\x80"));
    EXPECT_FALSE(is_valid_utf8("\xC3"));
    EXPECT_FALSE(is_valid_utf8("\xC0\xAF"));        // overlong
    EXPECT_FALSE(is_valid_utf8("\xED\xA0\x80"));    // surrogate
    EXPECT_FALSE(is_valid_utf8("\xFF"));
}

TEST(PyText, CaseHelpers) {
    EXPECT_EQ(ascii_lower("CLIP Ä"), "clip Ä");
    EXPECT_EQ(title_case("traffic_light"), "Traffic_Light");
    EXPECT_EQ(title_case("random picker"), "Random Picker");
}

}  // namespace
}  // namespace lumora::text
