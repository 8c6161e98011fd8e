// The plain-text lesson outline.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "components/components.h"
#include "services/export/lesson_export.h"

namespace lumora {
namespace {

// Takes the name first, while the Board constructor takes the components first.
BoardPtr exported_board(std::string name, std::vector<ComponentPtr> components, std::string notes = "") {
    return std::make_shared<Board>(std::move(components), std::move(name), std::move(notes));
}

std::shared_ptr<ImageComponent> image(std::string alt_text) {
    // The image data is the same in every case, since the outline prints only the alternative
    // text.
    auto c = std::make_shared<ImageComponent>(std::string("YWI="));
    c->alt_text = std::move(alt_text);
    return c;
}

std::string one_board_outline(std::vector<ComponentPtr> components, std::string notes = "") {
    return lesson_outline(Lesson({exported_board("B", std::move(components), std::move(notes))}, "L"));
}

// Must stay in step with the names "L" and "B" in one_board_outline(): one "=" for the title and
// ten dashes for the ten characters of "Board 1: B".
const std::string ONE_BOARD_HEAD = "L\n=\n\nBoard 1: B\n----------\n";

TEST(LessonOutline, TheFractionsLesson) {
    // Also shows the order of the parts: notes before components, components as stored, and a
    // blank line between boards.
    const Lesson lesson(
        {exported_board("Warm up",
               {std::make_shared<TextComponent>("What is a half?\n"),
                std::make_shared<TimerComponent>(120, Fields{{"visual_style", "digital"}})},
               "  Ask about pizza  "),
         exported_board("Practice",
               {std::make_shared<TableComponent>(TableRows{{"Fraction", "Decimal"}, {"1/2", "0.5"}}),
                image(""), std::make_shared<TrafficLightComponent>(Fields{{"state", "red"}})})},
        "Fractions");
    EXPECT_EQ(lesson_outline(lesson),
              "Fractions\n"
              "=========\n"
              "\n"
              "Board 1: Warm up\n"
              "----------------\n"
              "Teacher notes: Ask about pizza\n"
              "Text: What is a half?\n"
              "Timer: 120 seconds, style digital\n"
              "\n"
              "Board 2: Practice\n"
              "-----------------\n"
              "Table: 2 rows x 2 columns\n"
              "  | Fraction | Decimal |\n"
              "  | 1/2 | 0.5 |\n"
              "Image: \n"
              "Traffic light: red\n");
}

// "Brüche ½" has 8 characters but 10 bytes in UTF-8, and its underline is 8 long.
TEST(LessonOutline, HeadingsCountCharactersNotBytes) {
    EXPECT_EQ(lesson_outline(Lesson()),
              "Untitled lesson\n===============\n\nBoard 1: Board 1\n----------------\n");
    // An empty title still gets an underline of one character.
    EXPECT_EQ(lesson_outline(Lesson({exported_board("Board 1", {})}, "")),
              "\n=\n\nBoard 1: Board 1\n----------------\n");
    // Names are printed as stored, blanks and all; a character beyond U+FFFF counts once.
    EXPECT_EQ(lesson_outline(Lesson({exported_board(" Übung ½ 𝄞", {})}, "Brüche ½")),
              "Brüche ½\n========\n\nBoard 1:  Übung ½ 𝄞\n-------------------\n");
}

TEST(LessonOutline, NotesAreStrippedAndKeepTheirInnerLines) {
    struct Case {
        const char* notes;
        const char* lines;
    };
    // Notes made only of blanks give no line at all, and the blanks stripped include Unicode ones
    // such as the no-break and ideographic spaces. An inner line feed stays, so the second line
    // has no label.
    const Case cases[] = {
        {"", ""},
        {" \n\t \r\n ", ""},
        {"\u00a0\u3000Ask\u2029", "Teacher notes: Ask\n"},
        {"  First line\nsecond line  \n", "Teacher notes: First line\nsecond line\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notes);
        EXPECT_EQ(one_board_outline({std::make_shared<ClockComponent>()}, c.notes),
                  ONE_BOARD_HEAD + c.lines + "Clock\n");
    }
}

TEST(LessonOutline, EachKindHasItsEntry) {
    auto running = std::make_shared<TimerComponent>(300, Fields{{"visual_style", "bar"}});
    // The timer is running with 42.5 seconds left, yet its entry must show the full 300.
    running->remaining_seconds = 42.5;
    running->start();
    auto scoreboard = std::make_shared<ScoreboardComponent>();
    auto date = std::make_shared<DateComponent>();
    // A table's column count is that of its widest row, and shorter rows are not padded. Cells and
    // text are trimmed, while alternative text is printed as it stands; a question's line feed
    // becomes a space.
    struct Case {
        ComponentPtr component;
        std::string lines;
    };
    const Case cases[] = {
        {std::make_shared<TextComponent>(""), "Text: [empty]\n"},
        {std::make_shared<TextComponent>(" \t\n\u2003 "), "Text: [empty]\n"},
        {std::make_shared<TextComponent>("  Line one\nLine two "), "Text: Line one\nLine two\n"},
        {std::make_shared<TableComponent>(TableRows{{"a ", " b", "c"}, {"d"}}),
         "Table: 2 rows x 3 columns\n  | a | b | c |\n  | d |\n"},
        {std::make_shared<TableComponent>(TableRows{{"x"}, {}, {"  ", "y\nz"}}),
         "Table: 3 rows x 2 columns\n  | x |\n  |  |\n  |  | y\nz |\n"},
        {running, "Timer: 300 seconds, style bar\n"},
        {std::make_shared<TimerComponent>(Fields{{"visual_style", "Circle"}}),
         "Timer: 300 seconds, style circle\n"},
        {image("A pizza cut in half"), "Image: A pizza cut in half\n"},
        {image(" two\nlines "), "Image:  two\nlines \n"},
        {std::make_shared<ClockComponent>(), "Clock\n"},
        {std::make_shared<RevealComponent>(), "Reveal card: hidden\n"},
        {std::make_shared<QuestionComponent>("Why?\nSay more"), "Question: Why? Say more\n"},
        {scoreboard, "Scoreboard: Team A 3, Team B 0\n"},
        {date, date->label() + "\n"},
    };
    // The case table holds a pointer to this same scoreboard, so a change made after the table was
    // built still shows.
    scoreboard->left_score = 3;  // asked for at the moment of the call
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        // A clock after each entry, so no entry is the last one trimmed.
        EXPECT_EQ(one_board_outline({c.component, std::make_shared<ClockComponent>()}),
                  ONE_BOARD_HEAD + c.lines + "Clock\n");
    }
}

TEST(LessonOutline, EndsInExactlyOneLineFeed) {
    // The trim at the very end also takes the space after the colon, which stays when another
    // entry follows.
    EXPECT_EQ(one_board_outline({image("")}), ONE_BOARD_HEAD + "Image:\n");
    EXPECT_EQ(one_board_outline({image("Pupils \n\n ")}), ONE_BOARD_HEAD + "Image: Pupils\n");
    // The empty last row survives because its line ends in a bar, not in a blank.
    EXPECT_EQ(one_board_outline({std::make_shared<TableComponent>(TableRows{{"a"}, {}})}),
              ONE_BOARD_HEAD + "Table: 2 rows x 1 columns\n  | a |\n  |  |\n");
    // Blank boards at the end leave no empty lines.
    const Lesson lesson({exported_board("A", {std::make_shared<ClockComponent>()}), exported_board("B", {}),
                         exported_board(" \n", {})},
                        "L");
    // The third board's name is a space and a line feed. Both count as characters, so its
    // underline is 9 + 2 = 11 dashes.
    EXPECT_EQ(lesson_outline(lesson),
              "L\n=\n\nBoard 1: A\n----------\nClock\n\nBoard 2: B\n----------\n\n"
              "Board 3:  \n\n-----------\n");
}

}  // namespace
}  // namespace lumora
