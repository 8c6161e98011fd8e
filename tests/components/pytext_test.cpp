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
    constexpr std::size_t VALID = std::string_view::npos;
    const std::string ascii_run(70, 'a');  // past the 64-byte and 8-byte ASCII strides
    const struct {
        std::string bytes;
        std::size_t error_at;
    } cases[] = {
        {"plain \xEF\xBF\xBD ok \xF0\x9F\x98\x80", VALID},  // a genuine U+FFFD
        {"\xE2\x82\xAC \xF0\x9F\x98\x80", VALID},
        {"\xF4\x8F\xBF\xBF", VALID},                       // U+10FFFF, the last
        {"\xC3", 0},                                         // cut at the end
        {"plain ascii text, long enough for words \xE2\x82", 40},
        {"\xC0\xAF", 0},                                     // overlong
        {"\xC1\xBF", 0},
        {"\xE0\x9F\xBF", 0},
        {"\xF0\x8F\xBF\xBF", 0},
        {"\xED\xA0\x80", 0},                                 // surrogate
        {"\xF4\x90\x80\x80", 0},                             // past U+10FFFF
        {"\xF5\x80\x80\x80", 0},
        {"\xFF", 0},
        {"\x80", 0},                                         // a stray continuation
        {"ab\xE2\x28\xA1", 2},                               // a continuation missing
        {ascii_run + "\xE2\x82\xAC" + ascii_run, VALID},
        {ascii_run + "\xFE" + ascii_run, 70},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(utf8_error_offset(c.bytes), c.error_at);
        EXPECT_EQ(is_valid_utf8(c.bytes), c.error_at == VALID);
    }
}

TEST(PyText, CaseHelpers) {
    EXPECT_EQ(ascii_lower("CLIP Ä"), "clip Ä");
    EXPECT_EQ(title_case("traffic_light"), "Traffic_Light");
    EXPECT_EQ(title_case("random picker"), "Random Picker");
}

}  // namespace
}  // namespace lumora::text
