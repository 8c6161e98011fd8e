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
    // Bytes that are not UTF-8 read as U+FFFD, one for each place they break the sequence.
    EXPECT_EQ(to_u32("a\xC3" "b\xFF\xE2\x82"), U"a\uFFFDb\uFFFD\uFFFD");
}

// The one-line preview of a text reads the start of it only, and says what stripping the whole
// flattened text and cutting it would: white space before, after and around the cut, line
// feeds inside, other white space kept inside, bytes that are not UTF-8, the cut in the middle
// of a run of blanks that text follows or does not.
TEST(PyText, LinePreviewIsTheCutOfTheStrippedFlatText) {
    const std::string long_tail = "abc" + std::string(100000, ' ') + "z";
    const std::string cases[] = {
        "",
        " \n\t ",
        "plain",
        "  lead and trail \n ",
        "one\ntwo\r\nthree\n\n",
        "\u3000wide\u2003space\u3000",
        "abcd    ",
        "abcd    e",
        "ab  \n",
        "ab\xC3",
        "\xFF\xFE text \xE2\x82",
        "\U0001F600\U0001F601\U0001F602\U0001F603\U0001F604 ",
        long_tail,
        std::string(100000, ' ') + "x",
        "abcd" + std::string(100000, '\n'),
    };
    for (const std::string& s : cases) {
        for (std::size_t count : {0u, 1u, 3u, 4u, 5u, 45u}) {
            EXPECT_EQ(line_preview(s, count), substr(strip(replace_all(s, "\n", " ")), 0, count))
                << "\"" << s.substr(0, 40) << "\" cut at " << count;
        }
    }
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
