// Finding boards by the words on them.
#include <gtest/gtest.h>

#include "components/components.h"
#include "services/access/lesson_search.h"

namespace lumora {
namespace {

// Starts from an empty component list and passes each component through add, the same way a board
// is filled elsewhere in these tests. The notes come after the name in the constructor.
BoardPtr board(const std::string& name, const std::string& notes,
               std::vector<ComponentPtr> components = {}) {
    auto b = std::make_shared<Board>(std::vector<ComponentPtr>{}, name, notes);
    for (auto& c : components) {
        b->add(c);
    }
    return b;
}

// Reduces the hits to their labels, in the order the search returned them, so a whole result can
// be compared at once.
std::vector<std::string> labels(const Lesson& lesson, const std::string& query) {
    std::vector<std::string> out;
    for (const auto& hit : search_lesson(lesson, query)) {
        out.push_back(hit.label());
    }
    return out;
}

using Labels = std::vector<std::string>;

class LessonSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The text is longer than the 80 characters a label quotes, and "halves" stands beyond
        // that point. A search for it must therefore look through the full text, although the
        // label shows just the opening, with its blanks and line break collapsed.
        const std::string long_text =
            "  Adding fractions\nwith the same denominator is a matter of adding the numerators "
            "and keeping the bottom number, as in halves";
        // The words are spread to force choices: "halves" is in both the notes and the text of the
        // second board, and "fractions" is a title there but component text on the third. The last
        // board holds the kinds of component that are searched by their own fields.
        lesson_.boards = {
            board("Welcome", "Greet the class"),
            board("Fractions", "Ask about halves and quarters",
                  {std::make_shared<TextComponent>("Halves and quarters")}),
            board("Practice", "",
                  {std::make_shared<TextComponent>(long_text),
                   std::make_shared<QuestionComponent>("What is half of ten?")}),
            board("Stra\xC3\x9F" "e", ""),  // Straße
            board("Kit", "",
                  {std::make_shared<TimerComponent>(Fields::object()),
                   std::make_shared<ClockComponent>(), std::make_shared<DateComponent>(),
                   std::make_shared<TrafficLightComponent>(),
                   std::make_shared<ImageComponent>(Fields{{"alt_text", "A pizza cut in eight"}}),
                   std::make_shared<ListComponent>(std::vector<std::string>{"apples", "Pears"}),
                   std::make_shared<RevealComponent>(
                       Fields{{"prompt", "Guess"}, {"answer", "Seven eighths"}}),
                   std::make_shared<ScoreboardComponent>(
                       Fields{{"left_name", "Red Kites"}, {"right_name", "Blue Jays"}}),
                   std::make_shared<RandomPickerComponent>(std::vector<std::string>{"Ada", "Noor"}),
                   std::make_shared<ProgressComponent>(Fields{{"label_text", "Reading goal"}}),
                   std::make_shared<TableComponent>(
                       TableRows{{"Fruit", "Count"}, {"Plums", "four"}, {"Figs", "Four more"}})}),
        };
    }
    Lesson lesson_;
};

TEST_F(LessonSearchTest, OneHitPerBoardInBoardOrderWithItsPlace) {
    // Title first, then notes, then the first matching component.
    EXPECT_EQ(labels(lesson_, "halves"),
              (Labels{"Board 2: Fractions \u2014 teacher notes",
                      "Board 3: Practice \u2014 text: \"Adding fractions with the same denominator "
                      "is a matter of adding the numerators \""}));
    EXPECT_EQ(labels(lesson_, "fractions"),
              (Labels{"Board 2: Fractions \u2014 board title",
                      "Board 3: Practice \u2014 text: \"Adding fractions with the same denominator "
                      "is a matter of adding the numerators \""}));
    // The query contains a blank and must match as one phrase. "halves" in the long text does not
    // satisfy it, so the question is the first match.
    EXPECT_EQ(labels(lesson_, "half of"), (Labels{"Board 3: Practice \u2014 question: "
                                                  "\"What is half of ten?\""}));
    const auto hits = search_lesson(lesson_, "quarters");
    ASSERT_EQ(hits.size(), 1u);
    // The index counts from 0, while the label of the same hit would say "Board 2".
    EXPECT_EQ(hits[0].board_index, 1);
    EXPECT_EQ(hits[0].board_name, "Fractions");
    EXPECT_EQ(hits[0].context, "teacher notes");
}

TEST_F(LessonSearchTest, EveryKindIsSearchedByItsOwnText) {
    // Quotations keep the spelling on the board, so "PEARS" yields "Pears". Both the prompt and
    // the hidden answer of the reveal card are searched, and its label quotes neither. "kites
    // blue" matches across the two team names, as they are searched as one text. "four" is also in
    // "Four more", but the earlier cell is reported.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"pizza", "image description: \"A pizza cut in eight\""},
        {"PEARS", "list item: \"Pears\""},
        {"guess", "reveal card"},
        {"eighths", "reveal card"},
        {"kites blue", "scoreboard"},
        {"noor", "random picker name: \"Noor\""},
        {"goal", "progress bar: \"Reading goal\""},
        {"four", "table cell: \"four\""},
        {"figs", "table cell: \"Figs\""},
    };
    for (const auto& [query, context] : cases) {
        EXPECT_EQ(labels(lesson_, query), Labels{"Board 5: Kit \u2014 " + context}) << query;
    }
}

TEST_F(LessonSearchTest, TimersClocksDatesAndLightsNeverMatch) {
    for (const char* query : {"timer", "clock", "date", "green", "amber", "sand", "300"}) {
        // Other boards are free to match these words; the check is that the board holding the
        // timer, clock, date and light is not among the hits.
        for (const auto& label : labels(lesson_, query)) {
            EXPECT_EQ(label.find("Board 5"), std::string::npos) << query << ": " << label;
        }
    }
}

TEST_F(LessonSearchTest, QueriesAreTrimmedAndFoldedButInnerBlanksCount) {
    // A query that is empty after trimming finds nothing, where a plain substring test would match
    // every board.
    EXPECT_EQ(labels(lesson_, "   "), Labels{});
    EXPECT_EQ(labels(lesson_, ""), Labels{});
    EXPECT_EQ(labels(lesson_, "  GREET  "), Labels{"Board 1: Welcome \u2014 teacher notes"});
    // Case folding turns the sharp s into "ss", so both spellings of the query match, while the
    // label keeps the original title. The literal is split before the "e" because a hex escape
    // would otherwise take that letter as another digit.
    EXPECT_EQ(labels(lesson_, "strasse"), Labels{"Board 4: Stra\xC3\x9F" "e \u2014 board title"});
    EXPECT_EQ(labels(lesson_, "STRASSE"), Labels{"Board 4: Stra\xC3\x9F" "e \u2014 board title"});
    // The name has one blank and the query two. Blanks inside a query are not collapsed, so there
    // is no match.
    EXPECT_EQ(labels(lesson_, "red  kites"), Labels{});
    EXPECT_EQ(labels(lesson_, "nothing like this"), Labels{});
}

}  // namespace
}  // namespace lumora
