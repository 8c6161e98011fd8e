/*
 * Checks the two halves of pasting into a table: splitting clipboard-like text into a matrix of
 * strings, and laying a matrix over a table from a start cell. The halves are tested apart, the
 * first as a list of text and matrix pairs, the second with matrices written out by hand. Together
 * they fix which rows and columns are added, which old cells stay, and that a bad start changes
 * nothing.
 */
#include "services/tables/tabular_import.h"

#include <gtest/gtest.h>

#include <limits>

#include "core/errors.h"

namespace lumora {
namespace {

struct ParseCase {
    const char* name;
    std::string text;
    Matrix expected;
};
// GoogleTest finds this overload through the type's namespace and prints the name in place of the
// raw bytes of the struct.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class ParseTabularTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTabularTest, GivesTheMatrix) {
    EXPECT_EQ(parse_tabular_text(GetParam().text), GetParam().expected);
}

// One tab anywhere makes tabs the delimiter for the whole text, so "b,c" stays a single cell. Line
// ends at either end are stripped, but an empty line in the middle remains a row.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseTabularTest,
    ::testing::Values(
        ParseCase{"empty", "", {}},
        ParseCase{"line_ends_only", "\r\n\r\n\n\r", {}},
        ParseCase{"crlf_pads_short_row", "a,b\r\nc", {{"a", "b"}, {"c", ""}}},
        ParseCase{"tab_anywhere_means_tabs", "a\tb,c\nd", {{"a", "b,c"}, {"d", ""}}},
        ParseCase{"empty_line_in_the_middle", "x\n\ny", {{"x"}, {""}, {"y"}}},
        ParseCase{"line_feeds_at_both_ends", "\n\nx,y\n\n", {{"x", "y"}}},
        ParseCase{"lone_cr_is_a_line_end", "a\rb", {{"a"}, {"b"}}},
        ParseCase{"line_of_blanks", "   ", {{"   "}}},
        ParseCase{"blanks_around_cells", " a , b ", {{" a ", " b "}}},
        ParseCase{"quoted_line_feed_and_comma", "\"x\ny, z\",w", {{"x\ny, z", "w"}}},
        ParseCase{"doubled_quote", "\"say \"\"hi\"\"\"", {{"say \"hi\""}}},
        ParseCase{"trailing_tab", "a\tb\t", {{"a", "b", ""}}},
        ParseCase{"quoted_cell_with_tab_delimiter", "\"a\tb\"\tc", {{"a\tb", "c"}}},
        ParseCase{"blanks_kept_at_the_ends", "  a,b  ", {{"  a", "b  "}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PasteMatrix, EmptyMatrixLeavesEvenARaggedTable) {
    TableComponent table(TableRows{{"a", "b"}, {"c"}});
    EXPECT_EQ(paste_matrix(table, 0, 0, {}), std::make_pair(std::int64_t{0}, std::int64_t{0}));
    EXPECT_EQ(table.rows, (TableRows{{"a", "b"}, {"c"}}));
}

TEST(PasteMatrix, GrowsFromAClampedStart) {
    TableComponent table(TableRows{{"a", "b"}, {"c", "d"}});
    // Row 5 is past the end, so the table grows to 5 + 1 = 6 rows; column -3 becomes 0. The pair
    // returned is the size of what was pasted, not of the table.
    EXPECT_EQ(paste_matrix(table, 5, -3, {{"x"}}), std::make_pair(std::int64_t{1}, std::int64_t{1}));
    ASSERT_EQ(table.row_count(), 6);
    EXPECT_EQ(table.column_count(), 2);
    EXPECT_EQ(table.rows[5], (std::vector<std::string>{"x", ""}));
    EXPECT_EQ(table.rows[0], (std::vector<std::string>{"a", "b"}));
}

TEST(PasteMatrix, RaggedMatrixKeepsCellsPastAShortRow) {
    TableComponent table(TableRows{{"1", "2"}, {"3", "4"}});
    EXPECT_EQ(paste_matrix(table, 0, 0, {{"a", "b"}, {"c"}}),
              std::make_pair(std::int64_t{2}, std::int64_t{2}));
    EXPECT_EQ(table.rows, (TableRows{{"a", "b"}, {"c", "4"}}));
}

TEST(PasteMatrix, GrowsColumnsAndCutsFractionalStarts) {
    TableComponent table(TableRows{{"1"}});
    // The starts are cut to 0 and 1, not rounded, so the table becomes 1 + 2 = 3 columns wide.
    EXPECT_EQ(paste_matrix(table, 0.9, 1.7, {{"a", "b"}}),
              std::make_pair(std::int64_t{1}, std::int64_t{2}));
    EXPECT_EQ(table.rows, (TableRows{{"1", "a", "b"}}));
}

TEST(PasteMatrix, StartThatIsNoWholeNumberFailsBeforeTheTableIsTouched) {
    // The text "2.5" is refused although the number 1.7 is accepted and cut. Each bad value is
    // tried as row and as column, so both must be converted before the ragged rows are padded.
    for (const Fields& bad : {Fields("two"), Fields(std::numeric_limits<double>::quiet_NaN()),
                              Fields("2.5")}) {
        TableComponent table(TableRows{{"a"}, {"b", "c"}});
        EXPECT_THROW(paste_matrix(table, bad, 0, {{"x"}}), ValueError);
        EXPECT_THROW(paste_matrix(table, 0, bad, {{"x"}}), ValueError);
        EXPECT_EQ(table.rows, (TableRows{{"a"}, {"b", "c"}})) << "not even normalised";
    }
}

}  // namespace
}  // namespace lumora
