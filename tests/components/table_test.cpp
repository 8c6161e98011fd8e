#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "components/components.h"
#include "core/errors.h"

namespace lumora {
namespace {

using Indexes = std::vector<std::int64_t>;
using Cells = std::vector<CellPosition>;

TableRows default_rows() { return {{"Heading 1", "Heading 2"}, {"", ""}, {"", ""}}; }

// A rows-by-columns table whose cells name their position, e.g. "r1c0".
TableComponent grid(int row_total, int column_total, const Fields& named = Fields::object()) {
    TableRows rows;
    for (int r = 0; r < row_total; ++r) {
        rows.emplace_back();
        for (int c = 0; c < column_total; ++c) {
            rows.back().push_back("r" + std::to_string(r) + "c" + std::to_string(c));
        }
    }
    return TableComponent(rows, named);
}

Fields with_nan(Fields value) {
    if (value == "NaN!") {
        return std::numeric_limits<double>::quiet_NaN();
    }
    if (value.is_structured()) {
        for (auto& child : value) {
            child = with_nan(child);
        }
    }
    return value;
}

TEST(Table, DefaultsAndLabel) {
    TableComponent t;
    EXPECT_EQ(t.kind, "table");
    EXPECT_EQ(t.rows, default_rows());
    EXPECT_EQ(t.font_size, 24);
    EXPECT_EQ(t.heading_rows, 1);
    EXPECT_TRUE(t.highlighted_rows.empty());
    EXPECT_TRUE(t.highlighted_columns.empty());
    EXPECT_TRUE(t.highlighted_cells.empty());
    EXPECT_EQ(t.label(), "Table: 3 rows by 2 columns");
}

TEST(Table, EmptyOrMissingRowsGiveOwnDefaultTable) {
    for (const Fields& rows : {Fields::array(), Fields(nullptr), Fields(""), Fields(0)}) {
        TableComponent t(Fields{{"rows", rows}});
        EXPECT_EQ(t.rows, default_rows()) << rows.dump();
    }
    TableComponent a;
    TableComponent b(TableRows{});
    a.rows[1][0] = "changed";
    EXPECT_EQ(b.rows, default_rows());
    EXPECT_THROW(TableComponent(TableRows{{"a"}}, Fields{{"rows", Fields::array()}}), TypeError);
    EXPECT_THROW(TableComponent(Fields{{"kind", "table"}}), TypeError);
}

TEST(Table, RowsKeepTheirShapeAndCellsReadAsText) {
    TableComponent t(Fields{{"rows", {{"a"}, Fields::array(), {1, 2.5, true, nullptr, "x y"}}}});
    const TableRows expected = {{"a"}, {}, {"1", "2.5", "True", "", "x y"}};
    EXPECT_EQ(t.rows, expected);
}

TEST(Table, NamedValuesConvert) {
    TableComponent t(Fields{{"font_size", "18"},
                            {"heading_rows", -2},
                            {"highlighted_rows", {2, 2, 5}},
                            {"highlighted_columns", {1.9, "3"}},
                            {"highlighted_cells", {{1, 2, 9}, {3}, Fields::array(), {0, 1}}}});
    EXPECT_EQ(t.font_size, 18);
    EXPECT_EQ(t.heading_rows, 0);
    EXPECT_EQ(t.highlighted_rows, (Indexes{2, 2, 5}));
    EXPECT_EQ(t.highlighted_columns, (Indexes{1, 3}));
    EXPECT_EQ(t.highlighted_cells, (Cells{{1, 2}, {0, 1}}));
    // The heading count is not tied to the rows.
    EXPECT_EQ(TableComponent(Fields{{"heading_rows", 7}}).heading_rows, 7);
    TableComponent none(Fields{{"highlighted_rows", nullptr}, {"highlighted_cells", ""}});
    EXPECT_TRUE(none.highlighted_rows.empty());
    EXPECT_TRUE(none.highlighted_cells.empty());
}

TEST(Table, BadValuesFailConstruction) {
    // JSON text, so that nested lists cannot be taken for maps; the text "NaN!" stands for a
    // NaN number, which the lesson reader lets through.
    struct Case {
        const char* named;
        bool type_error;
    };
    const Case cases[] = {
        {R"({"rows": "a,b"})", true},
        {R"({"rows": {"a": 1}})", true},
        {R"({"rows": [["a", "b"], "cd"]})", true},
        {R"({"rows": [null]})", true},
        {R"({"rows": [["a", [1, 2]]]})", true},
        {R"({"rows": [[{"a": 1}]]})", true},
        {R"({"font_size": "big"})", false},
        {R"({"font_size": "NaN!"})", false},
        {R"({"heading_rows": 1e300})", false},
        {R"({"heading_rows": 9223372036854775808})", false},
        {R"({"heading_rows": null})", true},
        {R"({"highlighted_rows": "12"})", true},
        {R"({"highlighted_rows": 3})", true},
        {R"({"highlighted_rows": [1e300]})", false},
        {R"({"highlighted_columns": [null]})", true},
        {R"({"highlighted_cells": [5]})", true},
        {R"({"highlighted_cells": ["12"]})", true},
        {R"({"highlighted_cells": [{"a": 1, "b": 2}]})", true},
        {R"({"highlighted_cells": [[0, "NaN!"]]})", false},
        {R"({"highlighted_cells": [["one", 0]]})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        const Fields named = with_nan(Fields::parse(c.named));
        if (c.type_error) {
            EXPECT_THROW(TableComponent{named}, TypeError);
        } else {
            EXPECT_THROW(TableComponent{named}, ValueError);
        }
    }
}

TEST(Table, NormalisePadsWithoutChangingCells) {
    TableComponent ragged(TableRows{{"a"}, {"b", "c", "d"}});
    ragged.normalise();
    EXPECT_EQ(ragged.rows, (TableRows{{"a", "", ""}, {"b", "c", "d"}}));

    TableComponent empty;
    empty.rows.clear();
    empty.normalise();
    EXPECT_EQ(empty.rows, (TableRows{{""}}));

    TableComponent one(TableRows{{"x"}}, Fields{{"heading_rows", 3}, {"highlighted_rows", {9}}});
    one.normalise(4, 3);
    EXPECT_EQ(one.rows, (TableRows{{"x", "", ""}, {"", "", ""}, {"", "", ""}, {"", "", ""}}));
    EXPECT_EQ(one.heading_rows, 3);
    EXPECT_EQ(one.highlighted_rows, (Indexes{9}));

    // Smaller minimums never shrink the table.
    TableComponent big = grid(3, 3);
    big.normalise(1, 1);
    EXPECT_EQ(big.row_count(), 3);
    EXPECT_EQ(big.column_count(), 3);
}

TEST(Table, CountsAndLabelUseRowsAsTheyStand) {
    TableComponent t(TableRows{{"a"}, {"b", "c", "d", "e"}});
    EXPECT_EQ(t.row_count(), 2);
    EXPECT_EQ(t.column_count(), 4);
    EXPECT_EQ(t.label(), "Table: 2 rows by 4 columns");
    EXPECT_EQ(t.rows[0].size(), 1u);  // the label does not normalise
    EXPECT_EQ(TableComponent(TableRows{{"a"}}).label(), "Table: 1 rows by 1 columns");
    t.rows.clear();
    EXPECT_EQ(t.column_count(), 0);
    EXPECT_EQ(t.label(), "Table: 0 rows by 0 columns");
}

TEST(Table, CellsReadAndWriteInsideTheNormalisedTable) {
    TableComponent t(TableRows{{"a"}, {"b", "c"}});
    EXPECT_EQ(t.get_cell(0, 1), "");  // padded by the read
    EXPECT_EQ(t.rows[0].size(), 2u);
    t.set_cell(1, 0, "new");
    EXPECT_EQ(t.get_cell(1, 0), "new");
    EXPECT_EQ(t.get_cell(1, 1), "c");
}

TEST(Table, CellIndexesOutsideTheTableAreIndexErrors) {
    const std::int64_t big = std::numeric_limits<std::int64_t>::max();
    const std::int64_t small = std::numeric_limits<std::int64_t>::min();
    const std::pair<std::int64_t, std::int64_t> outside[] = {
        {3, 0}, {0, 2}, {-1, 0}, {0, -1}, {-4, -3}, {big, 0}, {0, small}};
    for (const auto& [row, column] : outside) {
        SCOPED_TRACE(std::to_string(row) + ", " + std::to_string(column));
        TableComponent t;
        EXPECT_THROW(t.get_cell(row, column), IndexError);
        EXPECT_THROW(t.set_cell(row, column, "lost"), IndexError);
        EXPECT_EQ(t.rows, default_rows());
    }
    // The normalisation done before the failed write stays.
    TableComponent ragged(TableRows{{"a"}, {"b", "c"}});
    EXPECT_THROW(ragged.set_cell(2, 0, "x"), IndexError);
    EXPECT_EQ(ragged.rows, (TableRows{{"a", ""}, {"b", "c"}}));
}

TEST(Table, DictionaryFormKeepsFieldOrderAndReadsBack) {
    TableComponent t(TableRows{{"a"}, {"b", "c"}},
                     Fields{{"id", "t1"},
                            {"heading_rows", 2},
                            {"highlighted_rows", {1}},
                            {"highlighted_cells", {{0, 1}}}});
    const Fields d = t.to_dict();
    std::vector<std::string> keys;
    for (const auto& item : d.items()) {
        keys.push_back(item.key());
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"kind", "x", "y", "width", "height", "id", "rows",
                                              "font_size", "heading_rows", "highlighted_rows",
                                              "highlighted_columns", "highlighted_cells"}));
    EXPECT_EQ(d["rows"], Fields::parse(R"([["a"],["b","c"]])"));
    EXPECT_EQ(d["highlighted_columns"], Fields::array());
    EXPECT_EQ(d["highlighted_cells"], Fields::parse("[[0,1]]"));

    Fields named = d;
    named.erase("kind");
    const ComponentPtr back = make_component("table", named);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->to_dict(), d);

    Fields written = t.to_dict();
    written["rows"][0][0] = "changed";
    written["highlighted_cells"][0][0] = 5;
    EXPECT_EQ(t.rows[0][0], "a");
    EXPECT_EQ(t.highlighted_cells, (Cells{{0, 1}}));
}

}  // namespace
}  // namespace lumora
