// Overflow checks on fixed metrics: every character 10 px wide, every text 20 px high.
#include <gtest/gtest.h>

#include "services/layout/overflow_guard.h"
#include "support/fake_measurer.h"

namespace lumora {
namespace {

using testing::FakeMeasurer;

}  // namespace

void PrintTo(const OverflowResult& r, std::ostream* os) {
    *os << (r.fits() ? "fits" : "does not fit") << " \"" << r.message() << "\"";
    if (r.visible_rows()) {
        *os << " rows " << *r.visible_rows();
    }
}

namespace {

// A text box filling a 100 × 100 surface; font size 10 keeps lines 25 px apart.
TextComponent whole_board_text(const std::string& text, const std::string& wrap = "wrap") {
    return TextComponent(text, Fields{{"x", 0},
                                      {"y", 0},
                                      {"width", 1},
                                      {"height", 1},
                                      {"font_size", 10},
                                      {"wrap_mode", wrap}});
}

TEST(OverflowPolicies, AreTheThreeWordsInOrder) {
    EXPECT_EQ(POLICIES, (std::array<std::string_view, 3>{"prevent", "warn", "allow"}));
}

TEST(TextOverflow, SaysWhatDoesNotFit) {
    FakeMeasurer m;
    const wxSize surface(100, 100);
    struct Case {
        std::string text;
        std::string wrap;
        OverflowResult expected;
    };
    const Case cases[] = {
        {"fits", "wrap", OverflowResult(true)},
        // Lines end at 28, 53, 78, 103, 128: three fit, the fourth is 3 px past the edge; the
        // first line is also too wide, but only the vertical sentence is given.
        {"a long first line\nb\nc\nd\ne", "clip",
         OverflowResult(false, "More text will not fit in this text box. About 3 of 5 lines fit.")},
        {"a long first line", "clip",
         OverflowResult(false, "More text will not fit horizontally in this text box.")},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(text_overflow(m, whole_board_text(k.text, k.wrap), surface), k.expected) << k.text;
    }
    // Within the 2-pixel tolerance: the fourth line ends 103 - 101 = 2 px below.
    const auto tolerated = text_overflow(m, whole_board_text("a\nb\nc\nd"), wxSize(100, 101));
    EXPECT_TRUE(tolerated.fits());
    EXPECT_EQ(tolerated.message(), "");
    EXPECT_FALSE(tolerated.visible_rows().has_value());
}

TEST(TextOverflow, MeasuresOnTheSurfaceSize) {
    FakeMeasurer m;
    auto c = whole_board_text("a\nb\nc\nd");
    c.height = 0.5;  // 50 px of a 100 px surface, 200 px of a 400 px one
    EXPECT_FALSE(text_overflow(m, c, wxSize(100, 100)).fits());
    EXPECT_TRUE(text_overflow(m, c, wxSize(100, 400)).fits());
    EXPECT_EQ(text_overflow(m, c, wxSize(100, 100)).message(),
              "More text will not fit in this text box. About 1 of 4 lines fit.");
}

// A table filling a 200 × h surface; rows of one line are 32 px tall, columns 100 px wide.
std::unique_ptr<TableComponent> table_box(const TableRows& rows) {
    return std::make_unique<TableComponent>(
        rows, Fields{{"x", 0}, {"y", 0}, {"width", 1}, {"height", 1}});
}

TEST(TableOverflow, SaysWhichRowsFitOrThatCellTextCannotFit) {
    FakeMeasurer m;
    m.with_width(U'W', 150);
    const TableRows five = {{"a", "b"}, {"c", "d"}, {"e", "f"}, {"g", "h"}, {"i", "j"}};
    const TableRows seven = {{"1"}, {"2"}, {"3"}, {"4"}, {"5"}, {"6"}, {"7"}};
    struct Case {
        TableRows rows;
        int height;
        OverflowResult expected;
    };
    const std::string rows_0 =
        "This change makes the table too large. Rows 1 through 0 fit; row 1 "
        "onward would leave the visible table area.";
    const std::string rows_4 =
        "This change makes the table too large. Rows 1 through 4 fit; row 5 "
        "onward would leave the visible table area.";
    const std::string cells =
        "This change makes table text impossible to fit inside its visible cells.";
    const Case cases[] = {
        {five, 150, OverflowResult(false, rows_4, 4)},
        {five, 31, OverflowResult(false, rows_0, 0)},
        {{{"W", "b"}, {"c", "W"}}, 64, OverflowResult(false, cells, 2)},
        // Hidden rows win over clipped cells.
        {{{"W"}, {"W"}},
         40,
         OverflowResult(false,
                        "This change makes the table too large. Rows 1 "
                        "through 1 fit; row 2 onward would leave the "
                        "visible table area.",
                        1)},
        {seven, 224, OverflowResult(true, "", 7)},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(table_overflow(m, *table_box(k.rows), wxSize(200, k.height)), k.expected)
            << k.height;
    }
    auto empty = table_box({{"x"}});
    empty->rows.clear();
    EXPECT_EQ(table_overflow(m, *empty, wxSize(200, 10)), OverflowResult(true, "", 0));
    empty->rows = {{}, {}};
    EXPECT_EQ(table_overflow(m, *empty, wxSize(200, 10)), OverflowResult(true, "", 0));
}

}  // namespace
}  // namespace lumora
