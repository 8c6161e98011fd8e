#include <gtest/gtest.h>

#include <string>

#include "services/export/export_names.h"

namespace lumora {
namespace {

TEST(SafeExportName, KeepsLettersNumbersOfAnyScriptAndReplacesEveryOtherCharacter) {
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"", "board"},
        {"   ", "board"},
        {" \t\n ", "board"},
        {"Week 3: Fractions?", "Week 3_ Fractions_"},
        {"Größe (2)", "Größe (2)"},
        {"Ⅻ x²", "Ⅻ x²"},                      // letter number, other number
        {"e\xCC\x81", "e_"},                     // a combining mark is no letter
        {"Smile \xF0\x9F\x98\x80", "Smile _"},   // an emoji is one code point, one "_"
        {"a/b\\c.d\"e*f", "a_b_c_d_e_f"},
        {"  Tab\there  ", "Tab_here"},
        {"Ελληνικά-日本語_٣", "Ελληνικά-日本語_٣"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(safe_export_name(c.name), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace lumora
