// Workbooks as real spreadsheet programs save them (gnumeric's ssconvert and LibreOffice, made by
// fixtures/make_fixtures.sh and kept here): each reads cell for cell as openpyxl reads it with
// stored values. The expected rows are what openpyxl gave when the files were made; where
// openpyxl is installed, it is asked again.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/file_io.h"
#include "platform/workbook.h"
#include "python_reference.h"

namespace lumora {
namespace {

using workbook::Rows;

constexpr workbook::SheetLimits NO_LIMITS{1'000'000, 20'000, 100'000'000};

const char* const OPENPYXL_ROWS =
    "import json, sys, openpyxl\n"
    "book = openpyxl.load_workbook(sys.argv[1], read_only=True, data_only=True)\n"
    "rows = [['' if v is None else str(v) for v in row]\n"
    "        for row in book.active.iter_rows(values_only=True)]\n"
    "print(json.dumps(rows))\n";

std::string fixture(const std::string& name) {
    return std::string(LUMORA_TEST_SOURCE_DIR) + "/services/tables/fixtures/" + name;
}

Rows column(std::initializer_list<const char*> texts) {
    Rows rows;
    for (const char* t : texts) rows.push_back({t});
    return rows;
}

struct MadeBy {
    const char* file;
    Rows expected;
};

class WorkbooksMadeByOtherPrograms : public ::testing::TestWithParam<MadeBy> {};

TEST_P(WorkbooksMadeByOtherPrograms, ReadAsOpenpyxlReadsThem) {
    const std::string path = fixture(GetParam().file);
    const Rows ours = workbook::read_active_sheet(file_io::read_file(path), NO_LIMITS);
    EXPECT_EQ(ours, GetParam().expected);
    if (testing::python_has("openpyxl")) {
        const auto theirs = testing::run_python(OPENPYXL_ROWS, {path});
        ASSERT_TRUE(theirs) << "openpyxl could not read " << path;
        Rows padded = testing::rows_of(*theirs);
        std::size_t width = 0;
        for (const auto& row : padded) width = std::max(width, row.size());
        for (auto& row : padded) row.resize(width);
        EXPECT_EQ(ours, padded) << "openpyxl reads otherwise";
    }
}

Rows far_away() {
    Rows rows(1000, std::vector<std::string>(26));
    rows[999][25] = "far away";
    return rows;
}

const MadeBy MADE_BY[] = {
    // Three sheets, the third active; gnumeric names each sheet's title as a text constant.
    {"gnumeric_three_sheets.xlsx",
     {{"Name", "Score", "Grade", "Comment"},
      {"Ada", "91", "A", "Excellent work"},
      {"Brahim", "78", "B", "Good"},
      {"Chloé", "85", "A", "Excellent work"},
      {"Dmitri", "62", "C", "Needs practice"},
      {"Eun-ji", "70", "B", "Good"},
      {"Fatima", "99", "A", "Outstanding"},
      {"Gustav", "55", "D", "See me"},
      {"Hana", "88", "A", "Excellent work"},
      {"Íñigo", "73", "B", "Good"},
      {"Marks", "0", "Notes", "Intro"}}},
    {"gnumeric_far.xlsx", far_away()},
    // Named text constants beside a name that refers to cells.
    {"gnumeric_named_text.xlsx",
     {{"Pupil", "House"}, {"Ada", "Red"}, {"Brahim", "Blue"}, {"Chloé", "Red"}}},
    {"libreoffice_named_text.xlsx",
     {{"Pupil", "House"}, {"Ada", "Red"}, {"Brahim", "Blue"}, {"Chloé", "Red"}}},
    // gnumeric stores 21 significant digits, LibreOffice 15 with three-digit exponents.
    {"gnumeric_decimals.xlsx",
     column({"Value", "3.14159", "0.3333333333333333", "0.001", "1e-07", "6.02e+23", "6.626e-34",
             "0.1", "0.2", "0.3", "2.5", "-0.3", "123456.789", "inf", "5e-324",
             "2.225073858507201e-308", "9.81", "299792458", "1e+22", "1e+23", "0.007"})},
    {"libreoffice_decimals.xlsx",
     column({"Value", "3.14159", "0.333333333333333", "0.001", "1e-07", "6.02e+23", "6.626e-34",
             "0.1", "0.2", "0.3", "2.5", "-0.3", "123456.789", "5e-324", "2.2250738585072e-308",
             "9.81", "299792458", "1e+22", "1e+23", "0.007"})},
};

INSTANTIATE_TEST_SUITE_P(Fixtures, WorkbooksMadeByOtherPrograms, ::testing::ValuesIn(MADE_BY),
                         [](const auto& info) {
                             std::string name = info.param.file;
                             name = name.substr(0, name.find('.'));
                             return name;
                         });

}  // namespace
}  // namespace lumora
