/*
 * Holds the CSV reader and writer to the behaviour of Python's csv module, in two ways. Tables of
 * hand-written cases pin down single rules of quoting, delimiters and line ends. Random texts are
 * then passed through a JSON file to python3, and its answer is compared with the program's own.
 * If python3 cannot run, run_python throws and the test fails.
 */
#include "services/tables/csv.h"

#include <gtest/gtest.h>

#include <random>

#include "python_reference.h"

namespace lumora {
namespace {

using Records = std::vector<csv::Record>;

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct ReadCase {
    const char* name;
    std::string text;
    Records expected;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class CsvReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(CsvReadTest, ReadsAsPythonsReader) {
    EXPECT_EQ(csv::read_all(GetParam().text), GetParam().expected);
}

// A quote opens quoting only at the start of a field; after the closing quote, further text is
// joined on, so "a"b,c reads as ab and c. The text with a NUL is given its length, 6 bytes,
// because a string made from the bare literal would end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Cases, CsvReadTest,
    ::testing::Values(
        ReadCase{"empty", "", {}},
        ReadCase{"crlf_and_unended_last", "a,b\r\nc", {{"a", "b"}, {"c"}}},
        ReadCase{"every_line_end", "a\rb\nc\r\n", {{"a"}, {"b"}, {"c"}}},
        ReadCase{"empty_lines_are_records_without_fields", "\r\n\n\r", {{}, {}, {}}},
        ReadCase{"trailing_delimiter", "a,\r\n", {{"a", ""}}},
        ReadCase{"only_delimiters", ",,\n", {{"", "", ""}}},
        ReadCase{"quoted_delimiter", "\"a,b\",c", {{"a,b", "c"}}},
        ReadCase{"doubled_quote", "\"a\"\"b\"", {{"a\"b"}}},
        ReadCase{"line_breaks_inside_quotes", "\"a\nb\",\"c\r\nd\",\"e\rf\"",
                 {{"a\nb", "c\r\nd", "e\rf"}}},
        ReadCase{"quote_inside_bare_field", "a\"b,c", {{"a\"b", "c"}}},
        ReadCase{"text_after_closing_quote", "\"a\"b,c", {{"ab", "c"}}},
        ReadCase{"blank_after_closing_quote", "\"a\" b", {{"a b"}}},
        ReadCase{"open_quote_takes_the_rest", "x,\"open\nmore", {{"x", "open\nmore"}}},
        ReadCase{"lone_quote_at_end", "x,\"", {{"x", ""}}},
        ReadCase{"blanks_kept", " a , b ", {{" a ", " b "}}},
        ReadCase{"empty_quoted", "\"\"", {{""}}},
        ReadCase{"nul_and_utf8", std::string("a\0b,\xC3\xA9", 6), {{std::string("a\0b", 3), "\xC3\xA9"}}},
        ReadCase{"quoted_then_cr", "\"a\"\r", {{"a"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CsvRead, OtherDelimiterKeepsTheQuotingRules) {
    // With a tab as delimiter the comma is plain text, a quoted tab stays in its field, and the
    // tab at the very end still adds an empty field.
    EXPECT_EQ(csv::read_all("a\tb,c\n\"d\te\"\tf\t", '\t'),
              (Records{{"a", "b,c"}, {"d\te", "f", ""}}));
}

TEST(CsvRead, SinkStopsTheReading) {
    int seen = 0;
    EXPECT_THROW(csv::read_records("a\nb\nc\n", ',',
                                   [&](csv::Record&&) {
                                       // Throwing is how a sink ends the reading early: the
                                       // exception comes out of read_records and the third record
                                       // is never handed over.
                                       if (++seen == 2) throw std::runtime_error("stop");
                                   }),
                 std::runtime_error);
    EXPECT_EQ(seen, 2);
}

struct WriteCase {
    const char* name;
    csv::Record fields;
    std::string expected;
};
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class CsvWriteTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(CsvWriteTest, WritesAsPythonsWriter) {
    std::string out;
    csv::append_record(out, GetParam().fields);
    EXPECT_EQ(out, GetParam().expected);
}

// A lone empty cell is written as "" because a bare line end already stands for a record without
// fields. Two empty cells need no quotes, as the comma between them shows their number.
INSTANTIATE_TEST_SUITE_P(
    Cases, CsvWriteTest,
    ::testing::Values(WriteCase{"bare", {"a", "b"}, "a,b\r\n"},
                      WriteCase{"only_cell_empty", {""}, "\"\"\r\n"},
                      WriteCase{"two_empty_cells", {"", ""}, ",\r\n"},
                      WriteCase{"no_fields", {}, "\r\n"},
                      WriteCase{"quote_doubled", {"a\"b"}, "\"a\"\"b\"\r\n"},
                      WriteCase{"line_feed", {"a\nb", "c"}, "\"a\nb\",c\r\n"},
                      WriteCase{"carriage_return", {"a\rb"}, "\"a\rb\"\r\n"},
                      WriteCase{"comma", {"a,b"}, "\"a,b\"\r\n"},
                      WriteCase{"blanks_and_tabs_bare", {" a ", "\tb"}, " a ,\tb\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Texts made of the characters that matter to CSV, so that every state meets every character.
std::vector<std::string> random_texts(unsigned seed, int count) {
    // Strings instead of chars, since the accented letter takes two bytes and must not be split.
    static const std::string ALPHABET[] = {"a", ",", "\"", "\r", "\n", " ", "\xC3\xA9", "\t"};
    // A fixed seed gives the same texts on each run, so a failure can be repeated. The standard
    // fixes the output of mt19937 but not that of its distributions, hence the plain remainders
    // below.
    std::mt19937 random(seed);
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i) {
        std::string text;
        // From 0 to 13 pieces, so empty texts occur too.
        const int length = static_cast<int>(random() % 14);
        for (int k = 0; k < length; ++k) {
            text += ALPHABET[random() % std::size(ALPHABET)];
        }
        texts.push_back(text);
    }
    return texts;
}

std::string json_texts(const std::vector<std::string>& texts) {
    Fields list = Fields::array();
    for (const auto& t : texts) list.push_back(t);
    return json::dump_utf8(list);
}

TEST(CsvPython, ReaderAgreesWithPythonOnRandomTexts) {
    const auto texts = random_texts(20, 3000);
    const auto file = testing::make_temp_dir("csvr") / "texts.json";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // python3 opens it.
    std::ofstream(file, std::ios::binary) << json_texts(texts);
    // newline='' makes StringIO end a line at a bare carriage return as well, without translating
    // it; otherwise csv.reader would raise an error on one in an unquoted field. json.dumps
    // escapes all but ASCII, so the answer does not depend on the encoding of standard output.
    const auto out = testing::run_python(
        "import csv, io, json, sys\n"
        "texts = json.load(open(sys.argv[1], encoding='utf-8'))\n"
        "print(json.dumps([list(csv.reader(io.StringIO(t, newline=''))) for t in texts]))\n",
        {file.string()});
    const Fields expected = json::parse(out);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        Fields ours = Fields::array();
        for (const auto& record : csv::read_all(texts[i])) ours.push_back(record);
        // Stops at the first difference and shows the text escaped, which makes line ends and tabs
        // visible.
        ASSERT_EQ(ours, expected[i]) << "text " << json::dump_ascii(texts[i]);
    }
}

TEST(CsvPython, WriterAgreesWithPythonByteForByte) {
    const auto cells = random_texts(21, 900);
    std::vector<csv::Record> records;
    for (std::size_t i = 0; i + 3 <= cells.size(); i += 3) {
        records.push_back(csv::Record(cells.begin() + i, cells.begin() + i + 1 + i % 3));
    }
    // Puts the lone empty cell in the comparison whatever the random texts hold.
    records.push_back({""});
    Fields list = Fields::array();
    for (const auto& r : records) list.push_back(r);
    const auto file = testing::make_temp_dir("csvw") / "records.json";
    std::ofstream(file, std::ios::binary) << json::dump_utf8(list);
    const auto out = testing::run_python(
        "import csv, io, json, sys\n"
        "records = json.load(open(sys.argv[1], encoding='utf-8'))\n"
        "buffer = io.StringIO(newline='')\n"
        "csv.writer(buffer).writerows(records)\n"
        "print(json.dumps(buffer.getvalue()))\n",
        {file.string()});
    // All records go into one buffer, as with writerows, so the line ends between them are
    // compared too.
    std::string ours;
    for (const auto& r : records) csv::append_record(ours, r);
    EXPECT_EQ(ours, json::parse(out).get<std::string>());
}

}  // namespace
}  // namespace lumora
