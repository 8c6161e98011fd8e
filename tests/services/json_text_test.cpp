#include "core/json_text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "support/test_env.h"

namespace lumora {
namespace {

struct Where {
    std::size_t line;
    std::size_t column;
};

Where syntax_error_at(std::string_view text) {
    try {
        json::parse(text);
    } catch (const json::JsonSyntaxError& e) {
        return {e.line, e.column};
    }
    ADD_FAILURE() << "parsed: " << text;
    return {0, 0};
}

TEST(JsonRead, KeepsMemberOrderAndTheLaterDuplicateWins) {
    const Fields v = json::parse(R"({"b": 1, "a": [true, null, "x"], "b": 2.5})");
    ASSERT_TRUE(v.is_object());
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v.begin().key(), "b");
    EXPECT_EQ(v["b"], 2.5);
    EXPECT_EQ(v["a"], Fields::parse(R"([true, null, "x"])"));
}

TEST(JsonRead, DuplicatesInLargeObjectsStayInFirstPlace) {
    std::string text = "{";
    for (int i = 0; i < 40; ++i) {
        text += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ",";
    }
    text += "\"k3\": \"again\", \"k39\": 0}";
    const Fields v = json::parse(text);
    ASSERT_EQ(v.size(), 40u);
    EXPECT_EQ(v["k3"], "again");
    EXPECT_EQ(std::next(v.begin(), 3).key(), "k3");
    EXPECT_EQ(v["k39"], 0);
}

TEST(JsonRead, NumbersKeepTheirKind) {
    const Fields v = json::parse(
        "[0, -0, 7, -7, 9223372036854775807, 18446744073709551615, 0.1, 1e-05, -0.0, 1.8e308, "
        "-2e-400, 0.0000000001e-330, 123456789012345678901234567890]");
    EXPECT_TRUE(v[0].is_number_integer());
    EXPECT_EQ(v[1], 0);
    EXPECT_EQ(v[3], -7);
    EXPECT_EQ(v[4].get<std::int64_t>(), 9223372036854775807LL);
    EXPECT_EQ(v[5].get<std::uint64_t>(), 18446744073709551615ULL);
    EXPECT_TRUE(v[6].is_number_float());
    EXPECT_EQ(v[6].get<double>(), 0.1);
    EXPECT_EQ(v[7].get<double>(), 1e-05);
    EXPECT_TRUE(std::signbit(v[8].get<double>()));
    // Beyond the double range: infinity or zero, as float() gives.
    EXPECT_EQ(v[9].get<double>(), INFINITY);
    EXPECT_EQ(v[10].get<double>(), 0.0);
    EXPECT_TRUE(std::signbit(v[10].get<double>()));
    EXPECT_EQ(v[11].get<double>(), 0.0);
    EXPECT_EQ(v[12].get<double>(), 1.2345678901234568e29);
}

TEST(JsonRead, AcceptsOnlyTheThreeNonFiniteLiterals) {
    const Fields v = json::parse("[NaN, Infinity, -Infinity]");
    EXPECT_TRUE(std::isnan(v[0].get<double>()));
    EXPECT_EQ(v[1].get<double>(), INFINITY);
    EXPECT_EQ(v[2].get<double>(), -INFINITY);
    for (const char* bad : {"[Inf]", "[-Inf]", "[-NaN]", "[nan]", "[infinity]"}) {
        EXPECT_THROW(json::parse(bad), json::JsonSyntaxError) << bad;
    }
    const Where w = syntax_error_at("[1, -Inf]");
    EXPECT_EQ(w.column, 5u);
}

TEST(JsonRead, ErrorPositionsCountLinesAndCharacters) {
    struct Case {
        std::string text;
        std::size_t line;
        std::size_t column;
    };
    const Case cases[] = {
        {"", 1, 1},
        {"   ", 1, 4},
        {"\xEF\xBB\xBF{}", 1, 1},
        {"{\r\n  \"a\": 1,\r\n  ]\r\n}", 3, 3},
        {"{\n  \"a\": 1,\n  ]\n}", 3, 3},
        {"{\r  \"a\": 1,\r  ]\r}", 3, 3},
        {"{\"\xC3\xA9\xF0\x9F\x98\x80\": x}", 1, 8},
        {"{\"a\": 1", 1, 8},
        {"[1, 2] 3", 1, 8},
        {std::string("{}\0", 3), 1, 3},
        // Counted in the text as written, not as its escapes decode.
        {"{\"a\": \"\\u00e9\\n\\\"\", \"b\": ]}", 1, 26},
        {"[\"\\n\\n\",\n \"\\ud83d\\ude00\", x]", 2, 18},
    };
    for (const Case& c : cases) {
        const Where w = syntax_error_at(c.text);
        EXPECT_EQ(w.line, c.line) << c.text;
        EXPECT_EQ(w.column, c.column) << c.text;
    }
}

// Placed where python3's json (3.11, the lesson reader's reference) places them, on the text as
// read with universal newlines; the figures were taken from it.
TEST(JsonRead, ErrorPositionsAreThoseOfTheReference) {
    struct Case {
        std::string text;
        std::size_t line;
        std::size_t column;
    };
    const Case cases[] = {
        // Unterminated strings: at the opening quote.
        {"{\r\n  \"name\": \"Fractions\",\r\n  \"boards\": [{\"name\": \"Sta", 3, 23},
        {"[\"caf\xC3\xA9\", \"\xF0\x9F\x98\x80 ok", 1, 10},
        {"[\"ab\\", 1, 2},
        // Missing comma or colon: at what stands in its place.
        {"{\"a\": 1 \"b\": 2}", 1, 9},
        {"[1\n 2]", 2, 2},
        {"{\"a\" 1}", 1, 6},
        // Bad escapes: at the backslash, or at the u of a \u escape.
        {"[\"a\\qb\"]", 1, 4},
        {"[\"\\u12G4\"]", 1, 4},
        {"[\"ab\\u12", 1, 6},
        {"[\"\\ud83d\\uDE0x\"]", 1, 10},
        // Trailing commas: at the bracket.
        {"[1, 2, ]", 1, 8},
        {"{\"a\": 1,\n}", 2, 1},
        // Truncated numbers: the number ends at its last complete part.
        {"[1.", 1, 3},
        {"[-", 1, 2},
        {"{\"x\": 2e", 1, 8},
        {"[1.e5]", 1, 3},
        {"[01]", 1, 3},
        {"[\"a\tb\"]", 1, 4},
        {"{} x", 1, 4},
        {"[tru]", 1, 2},
        {"[-Inf]", 1, 2},
        {"[NaNa]", 1, 5},
    };
    for (const Case& c : cases) {
        const Where w = syntax_error_at(c.text);
        EXPECT_EQ(std::pair(w.line, w.column), std::pair(c.line, c.column)) << c.text;
    }
}

// The whole message a teacher reads: the reader's reason at the reference's place, or at the
// reader's own where the reference reads the text (a lone surrogate escape) or is not asked.
TEST(JsonRead, ErrorMessagesJoinThePlaceAndTheReason) {
    struct Case {
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {"", "JSON error at line 1, column 1: The document is empty."},
        {"\xEF\xBB\xBF{}", "JSON error at line 1, column 1: A byte-order mark is not JSON."},
        {std::string(300, '['), "JSON error at line 1, column 257: Nesting is deeper than 256 levels."},
        {std::string("{}\0", 3),
         "JSON error at line 1, column 3: The document root must not be followed by other values."},
        {"[1, 2, ]", "JSON error at line 1, column 8: Invalid value."},
        {"{\"a\" 1}", "JSON error at line 1, column 6: Missing a colon after a name of object member."},
        {"{\"a\": 1,\n}", "JSON error at line 2, column 1: Missing a name for object member."},
        {"[tru]", "JSON error at line 1, column 2: Invalid value."},
        {"[1.", "JSON error at line 1, column 3: Miss fraction part in number."},
        {"[-Inf]", "JSON error at line 1, column 2: Invalid value."},
        {"[\"ab\\", "JSON error at line 1, column 2: Invalid escape character in string."},
        {"[\"\\u1234", "JSON error at line 1, column 4: Missing a closing quotation mark in string."},
        {std::string("[\"a\0b\"]", 7),
         "JSON error at line 1, column 4: Missing a closing quotation mark in string."},
        // The reference reads a lone surrogate and places an error after it where there is one.
        {"[\"\\ud800\"]", "JSON error at line 1, column 3: The surrogate pair in string is invalid."},
        {"[\"\\ud800\", x]",
         "JSON error at line 1, column 12: The surrogate pair in string is invalid."},
        {"[\"\\ud800\\u0041\", x]",
         "JSON error at line 1, column 18: The surrogate pair in string is invalid."},
        {"[\"\\udc00\"]", "JSON error at line 1, column 2: The text is not UTF-8."},
        {"[\"\\udc00\", x]", "JSON error at line 1, column 12: The text is not UTF-8."},
    };
    for (const Case& c : cases) {
        try {
            json::parse(c.text);
            ADD_FAILURE() << "parsed: " << c.text;
        } catch (const json::JsonSyntaxError& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.text;
        }
    }
}

// A text read in place is placed in the text as it was, given again; without it (none, or it
// fails) in the text as decoded, where the escapes before the error have moved it.
TEST(JsonRead, TextReadInPlaceIsPlacedInTheTextAsItWas) {
    const std::string text = "[\"\\n\\n\",\n \"\\u00e9\", x]";
    const auto message = [&](const json::OriginalText& original) {
        try {
            json::parse_owned(ByteBuffer(text, json::PARSE_SPARE), original);
        } catch (const json::JsonSyntaxError& e) {
            return std::string(e.what());
        }
        return std::string("parsed");
    };
    EXPECT_EQ(message([&] { return text; }), "JSON error at line 2, column 12: Invalid value.");
    const std::string decoded = "JSON error at line 1, column 3: Invalid value.";
    EXPECT_EQ(message(nullptr), decoded);
    EXPECT_EQ(message([]() -> std::string { throw std::runtime_error("gone"); }), decoded);
}

// A text of many megabytes (a lesson with images) is read in a buffer of its own, and its
// strings from memory made ready for them: values and error places are those of a small text.
TEST(JsonRead, LargeTextsReadAsSmallOnes) {
    std::string image(9 << 20, 'Q');
    for (std::size_t i = 0; i < image.size(); i += 4099) {
        image[i] = "AZaz09+/"[(i / 4099) % 8];
    }
    Fields document = {
        {"name", "Big \u00e9"}, {"images", Fields::array()}, {"numbers", Fields::array()}};
    for (int i = 0; i < 3; ++i) {
        document["images"].push_back({{"data_base64", image}, {"n", i}});
    }
    for (int i = 0; i < 20000; ++i) {
        document["numbers"].push_back(i % 7 == 0 ? Fields(i * 0.5) : Fields(i));
    }
    const std::string text = json::dump_ascii(document);
    ASSERT_GE(text.size(), std::size_t{27} << 20);
    EXPECT_EQ(json::parse(text), document);
    // Twice: the second reading takes the buffer the first one gave back.
    EXPECT_EQ(json::parse(text), document);

    const std::string broken = text.substr(0, text.size() - 1) + ",\n  ]";
    const Where w = syntax_error_at(broken);
    const auto lines = static_cast<std::size_t>(std::count(broken.begin(), broken.end(), '\n'));
    EXPECT_EQ(w.line, lines + 1);
    EXPECT_EQ(w.column, 3u);
}

TEST(JsonRead, RefusesNestingDeeperThanTheLimitWhereItStarts) {
    const std::string ok = std::string(json::MAX_DEPTH, '[') + std::string(json::MAX_DEPTH, ']');
    EXPECT_TRUE(json::parse(ok).is_array());
    const std::string deep(100000, '[');
    try {
        json::parse(deep);
        FAIL();
    } catch (const json::JsonDepthError& e) {
        EXPECT_EQ(std::pair(e.line, e.column), std::pair(std::size_t{1}, json::MAX_DEPTH + 1));
    }
}

TEST(JsonRead, RefusesBytesThatAreNotUtf8) {
    // Anywhere in the text, also past the point where it stops being JSON, and in a key.
    const std::string cases[] = {"\"\xFF\"", "\"\xC3\"", "\"\xED\xA0\x80\"", "\"\xC0\xAF\"",
                                 "\"\xF4\x90\x80\x80\"", "[1, ] \"\xFF\"", "\xFF",
                                 std::string("{}\0\xFF", 4), "{\"\xC3\x28\": 1}",
                                 "\xEF\xBB\xBF\"\xFF\""};
    for (const std::string& text : cases) {
        EXPECT_THROW(json::parse(text), json::TextDecodeError) << text;
    }
    try {
        json::parse("{\n  \"n\": \"\xC3\xA9\xFF\"}");
        FAIL();
    } catch (const json::TextDecodeError& e) {
        EXPECT_EQ(e.line, 2u);
        EXPECT_EQ(e.column, 10u);
        EXPECT_STREQ(e.what(), "the text is not valid UTF-8 at line 2, column 10");
    }
}

TEST(JsonRead, LoneSurrogateEscapesAreRefused) {
    EXPECT_THROW(json::parse(R"(["\ud800"])"), json::JsonSyntaxError);
    EXPECT_EQ(json::parse(R"(["\ud83d\ude00"])")[0], "\xF0\x9F\x98\x80");
}

// ---- Writers ----------------------------------------------------------------------------------

const char* const SAMPLE = R"({
"name": "Caf\u00e9 \ud83d\ude00 \"q\" back\\slash \u2028 tab\t nl\n cr\r bs\b ff\f nul\u0000 del\u007f",
"floats": [300.0, 0.05, 1e-05, 1e16, 1e15, -0.0, 0.1, 123456789.125, 2.5e-300, 1.7976931348623157e308],
"odd": [NaN, Infinity, -Infinity],
"ints": [0, -5, 9223372036854775807, 18446744073709551615],
"empty": {"list": [], "map": {}, "text": ""},
"nested": [[1, [2, {"deep": [true, false, null]}]]]
})";

TEST(JsonWrite, LessonFormIsIndentedPureAsciiWithoutFinalBreak) {
    const std::string out = json::dump_ascii(json::parse(R"({"a": [1, {}], "b": {"c": "\u00e9"}})"), "\n");
    EXPECT_EQ(out, "{\n  \"a\": [\n    1,\n    {}\n  ],\n  \"b\": {\n    \"c\": \"\\u00e9\"\n  }\n}");
    const std::string full = json::dump_ascii(json::parse(SAMPLE));
    for (char c : full) {
        ASSERT_TRUE(static_cast<unsigned char>(c) < 0x80);
    }
    EXPECT_NE(full.find(R"(\ud83d\ude00)"), std::string::npos);
    EXPECT_NE(full.find(R"(\u007f)"), std::string::npos);
    EXPECT_NE(full.find("300.0,"), std::string::npos);
    EXPECT_NE(full.find("1e-05,"), std::string::npos);
    EXPECT_NE(full.find("1e+16,"), std::string::npos);
    EXPECT_NE(full.find("1000000000000000.0,"), std::string::npos);
}

TEST(JsonWrite, LineEndsFollowTheGivenNewline) {
    const Fields v = json::parse(R"({"a": [1, 2]})");
    EXPECT_EQ(json::dump_ascii(v, "\r\n"), "{\r\n  \"a\": [\r\n    1,\r\n    2\r\n  ]\r\n}");
    EXPECT_EQ(json::dump_ascii(Fields(3)), "3");
}

TEST(JsonWrite, Utf8FormKeepsCharactersAndEscapesOnlyControls) {
    const Fields v = json::parse(R"(["\u00e9\ud83d\ude00", "\u007f\u0001\"\\"])");
    EXPECT_EQ(json::dump_utf8(v, "\n"),
              "[\n  \"\xC3\xA9\xF0\x9F\x98\x80\",\n  \"\x7F\\u0001\\\"\\\\\"\n]");
}

TEST(JsonWrite, RoundTripsThroughTheReader) {
    const Fields v = json::parse(SAMPLE);
    for (const std::string& text : {json::dump_ascii(v), json::dump_utf8(v)}) {
        const Fields back = json::parse(text);
        EXPECT_EQ(json::dump_ascii(back), json::dump_ascii(v));
    }
}

TEST(JsonWrite, RefusesTextThatIsNotUtf8) {
    EXPECT_THROW(json::dump_ascii(Fields("\xFF")), ValueError);
    EXPECT_THROW(json::dump_utf8(Fields::array({"ok", "\xC3"})), ValueError);
}

// Long plain runs are skipped in blocks; a character needing an escape must be caught at every
// place in and around a block, in both forms.
TEST(JsonWrite, EscapesAreFoundAtEveryPlaceOfALongText) {
    struct Case {
        std::string raw;
        std::string ascii;
        std::string utf8;
    };
    const Case cases[] = {
        {"\"", "\\\"", "\\\""},
        {"\\", "\\\\", "\\\\"},
        {"\n", "\\n", "\\n"},
        {"\x01", "\\u0001", "\\u0001"},
        {"\x1F", "\\u001f", "\\u001f"},
        {"\x7F", "\\u007f", "\x7F"},
        {"\xC3\xA9", "\\u00e9", "\xC3\xA9"},
        {"\xF0\x9F\x98\x80", "\\ud83d\\ude00", "\xF0\x9F\x98\x80"},
    };
    for (const Case& c : cases) {
        for (std::size_t at = 0; at <= 40; ++at) {
            const std::string before(at, 'a');
            const std::string after(40 - at, ' ');
            const Fields text(before + c.raw + after);
            EXPECT_EQ(json::dump_ascii(text), "\"" + before + c.ascii + after + "\"") << at;
            EXPECT_EQ(json::dump_utf8(text), "\"" + before + c.utf8 + after + "\"") << at;
        }
    }
}

// The streamed form is the same text, handed over in pieces well below its size.
TEST(JsonWrite, StreamedFormIsTheSameText) {
    Fields v = json::parse(SAMPLE);
    v["big"] = Fields::array();
    for (int i = 0; i < 5; ++i) {
        v["big"].push_back(std::string(700 * 1024, 'x') + "\xC3\xA9\"");
    }
    std::string streamed;
    std::size_t pieces = 0;
    std::size_t largest = 0;
    json::dump_ascii_to(v, [&](std::string_view piece) {
        streamed += piece;
        ++pieces;
        largest = std::max(largest, piece.size());
    });
    const std::string whole = json::dump_ascii(v);
    EXPECT_EQ(streamed, whole);
    EXPECT_GT(pieces, 1u);
    EXPECT_LT(largest, whole.size() / 2);
    EXPECT_THROW(json::dump_ascii_to(Fields("\xFF"), [](std::string_view) {}), ValueError);
}

// Text held beside the form is written in place of the value it belongs to, escapes and all,
// and a run too long to copy (image text) is handed over as it lies.
TEST(JsonWrite, HeldTextIsWrittenInItsPlace) {
    const std::string image(3 << 20, 'Q');
    const std::string named = "Caf\xC3\xA9 \"q\"";
    Fields v = json::parse(R"({"a": "", "b": ["", "own"], "c": ""})");
    const std::map<const Fields*, const std::string*> held = {{&v["a"], &image},
                                                              {&v["b"][0], &named}};
    std::string streamed;
    bool image_as_it_lies = false;
    json::dump_ascii_to(
        v,
        [&](const Fields& place) {
            const auto it = held.find(&place);
            return it == held.end() ? nullptr : it->second;
        },
        [&](std::string_view piece) {
            image_as_it_lies = image_as_it_lies || piece.data() == image.data();
            streamed += piece;
        });
    Fields full = v;
    full["a"] = image;
    full["b"][0] = named;
    EXPECT_EQ(streamed, json::dump_ascii(full));
    EXPECT_TRUE(image_as_it_lies);
}

// python3's json module is the reference for both text forms: one run writes both.
bool python_dumps(const std::string& input, std::string& ascii, std::string& utf8) {
    const auto dir = testing::make_temp_dir("json");
    std::ofstream(dir / "in.json", std::ios::binary) << input;
    const std::string cmd =
        "cd '" + dir.string() + "' && python3 -c \"import json; d=json.load(open('in.json', "
        "encoding='utf-8')); [open(n,'w',encoding='utf-8',newline='').write(json.dumps(d, "
        "indent=2, ensure_ascii=a)) for n, a in (('a.json', True), ('u.json', False))]\"";
    if (std::system(cmd.c_str()) != 0) {
        return false;
    }
    auto slurp = [&](const char* name) {
        std::ifstream f(dir / name, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    };
    ascii = slurp("a.json");
    utf8 = slurp("u.json");
    return true;
}

TEST(JsonWrite, MatchesPythonJsonDumps) {
    std::string ascii, utf8;
    ASSERT_TRUE(python_dumps(SAMPLE, ascii, utf8))
        << "python3's json could not run: its error output is above";
    const Fields v = json::parse(SAMPLE);
    EXPECT_EQ(json::dump_ascii(v, "\n"), ascii);
    EXPECT_EQ(json::dump_utf8(v, "\n"), utf8);
}

}  // namespace
}  // namespace lumora
