// The spoken board and component descriptions, word for word on fixed metrics.
#include <gtest/gtest.h>

#include "components/components.h"
#include "core/sources.h"
#include "services/access/describe.h"
#include "services/access/visibility.h"
#include "support/fake_measurer.h"

namespace lumora {
namespace {

// Sets the box in fractions of the board, so 0.5 is half its width or height, and hands back the
// same pointer with its concrete type. A component can therefore be built, placed and added in one
// expression, or kept for further changes.
template <typename T>
std::shared_ptr<T> placed(std::shared_ptr<T> c, double x, double y, double w, double h) {
    c->x = x;
    c->y = y;
    c->width = w;
    c->height = h;
    return c;
}

class DescribeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A frozen monotonic clock keeps a started timer at the remaining time the test gave it.
        sources().monotonic = [] { return 0.0; };
        sources().local_now = [] {
            std::tm t{};
            // The tm fields count years from 1900 and months from 0, so 126 and 11 give December
            // 2026, described as "15/12/2026".
            t.tm_year = 126;
            t.tm_mon = 11;
            t.tm_mday = 15;
            t.tm_wday = 2;
            return t;
        };
    }
    std::string contents(const Board& board) {
        // On this canvas a box of 0.2 by 0.1 measures 200 by 50 pixels, which the line and row
        // counts in the expected texts depend on.
        return describe_board_contents(measurer_, board, wxSize(1000, 500));
    }

    ScopedSources scoped_;
    testing::FakeMeasurer measurer_{10, 20};
};

TEST_F(DescribeTest, ABlankBoard) {
    EXPECT_EQ(contents(Board()), "Current board is blank.");
}

TEST_F(DescribeTest, EveryKindInPaintOrder) {
    Board board;
    auto text = placed(std::make_shared<TextComponent>("  Hello\nclass  "), 0.0, 0.0, 0.5, 0.2);
    // Sizes are listed once each and in rising order: 40, 28 and 28 become "28, 40 point". The
    // last span sets no size and adds nothing to the list. The blanks and the line break in the
    // text are reduced to single blanks in the quotation.
    text->spans = {TextStyleSpan(0, 2, false, false, false, {}, {}, 40),
                   TextStyleSpan(2, 4, false, false, false, {}, {}, 28),
                   TextStyleSpan(4, 6, false, false, false, {}, {}, 28),
                   TextStyleSpan(6, 8, true)};
    board.add(text);
    auto timer = placed(std::make_shared<TimerComponent>(std::int64_t{300}), 0.5, 0.0, 0.2, 0.2);
    // A half rounds to the even second, so 90.5 becomes 90 and is read as 1 minutes 30 seconds.
    // Rounding halves up would give 31.
    timer->remaining_seconds = 90.5;
    board.add(timer);
    board.add(placed(std::make_shared<ImageComponent>(Fields{{"alt_text", "A map"}}), 0.7, 0.0,
                     0.3, 0.2));
    board.add(placed(std::make_shared<ListComponent>(std::vector<std::string>{"one"}), 0.0, 0.4,
                     0.3, 0.2));
    board.add(placed(std::make_shared<ClockComponent>(), 0.3, 0.4, 0.2, 0.2));
    board.add(placed(std::make_shared<RandomPickerComponent>(std::vector<std::string>{"Ada"}), 0.5,
                     0.4, 0.2, 0.2));
    auto score = placed(std::make_shared<ScoreboardComponent>(), 0.7, 0.4, 0.3, 0.2);
    score->left_score = 3;
    board.add(score);
    auto empty_table = placed(std::make_shared<TableComponent>(), 0.0, 0.8, 0.1, 0.1);
    // Without rows the whole description shrinks to "Empty table.", with no place or size,
    // although the component has a box.
    empty_table->rows.clear();
    board.add(empty_table);
    board.add(placed(std::make_shared<TrafficLightComponent>(), 0.2, 0.8, 0.1, 0.1));
    board.add(placed(std::make_shared<RevealComponent>(), 0.4, 0.8, 0.1, 0.1));
    board.add(placed(std::make_shared<ProgressComponent>(), 0.6, 0.8, 0.1, 0.1));
    const std::vector<std::string> pieces = {
        "Text at top left; left 0 percent, top 0 percent; width 50 percent, height 20 percent: "
        "\"Hello class\", default 32 point; formatted text uses 28, 40 point, wrapping on, after "
        "wrapping, 2 visual lines, fully visible vertically.",
        "Sand timer at top centre; left 50 percent, top 0 percent; width 20 percent, height 20 "
        "percent, 1 minutes 30 seconds remaining, paused.",
        "Image at top right; left 70 percent, top 0 percent; width 30 percent, height 20 percent: "
        "A map. Fit mode contain.",
        "Bullet list at middle left; left 0 percent, top 40 percent; width 30 percent, height 20 "
        "percent with 1 items.",
        "Clock at centre; left 30 percent, top 40 percent; width 20 percent, height 20 percent.",
        "Random pupil picker at centre; left 50 percent, top 40 percent; width 20 percent, height "
        "20 percent, no pupil selected.",
        "Scoreboard at middle right; left 70 percent, top 40 percent; width 30 percent, height 20 "
        "percent: Team A 3, Team B 0.",
        "Empty table.",
        "Traffic light at bottom left; left 20 percent, top 80 percent; width 10 percent, height "
        "10 percent, currently green.",
        "Reveal card at bottom centre; left 40 percent, top 80 percent; width 10 percent, height "
        "10 percent, answer hidden.",
        "Progress bar at bottom centre; left 60 percent, top 80 percent; width 10 percent, height "
        "10 percent: Progress, 50 percent.",
    };
    // The pieces stand in the order the components were added and are joined by one blank, so a
    // change in order or spacing fails as well as a change in wording.
    EXPECT_EQ(contents(board), text::join(pieces, " "));
}

TEST_F(DescribeTest, TextLinesSizesAndVisibleAmount) {
    // 10 pixels a character, 20 a line, in a box 200 pixels wide and 50 high.
    Board board;
    // Clipping turns wrapping off, but the line breaks still make four lines. At 20 pixels each
    // they need 80 in a box of 50, so the sentence about the last affected line replaces "fully
    // visible vertically".
    auto text = placed(std::make_shared<TextComponent>("one\ntwo\nthree\nfour",
                                                   Fields{{"wrap_mode", "clip"}}),
                       0.0, 0.0, 0.2, 0.1);
    board.add(text);
    auto one_line = placed(std::make_shared<TextComponent>("Hi"), 0.0, 0.5, 0.2, 0.2);
    // The span asks for the same 32 points as the default, yet it is still reported as formatted
    // text, because the size is set on the span itself.
    one_line->spans = {TextStyleSpan(0, 1, false, false, false, {}, {}, 32)};
    board.add(one_line);
    // Text made of blanks alone is quoted as "empty", but its two line breaks still count, giving
    // 3 visual lines.
    board.add(placed(std::make_shared<TextComponent>(" \n  \n "), 0.5, 0.5, 0.5, 0.5));
    EXPECT_EQ(contents(board),
              "Text at top left; left 0 percent, top 0 percent; width 20 percent, height 10 "
              "percent: \"one two three four\", 32 point, wrapping off, after wrapping, 4 visual "
              "lines; the final affected line is about 20 percent visible. "
              "Text at middle left; left 0 percent, top 50 percent; width 20 percent, height 20 "
              "percent: \"Hi\", default 32 point; formatted text uses 32 point, wrapping on, after "
              "wrapping, 1 visual line, fully visible vertically. "
              "Text at bottom right; left 50 percent, top 50 percent; width 50 percent, height 50 "
              "percent: \"empty\", 32 point, wrapping on, after wrapping, 3 visual lines, fully "
              "visible vertically.");
}

TEST_F(DescribeTest, TimersTablesQuestionsAndDates) {
    Board board;
    // The style is written in capitals on purpose: it must still be recognised and read as
    // "Digital timer".
    auto timer = placed(std::make_shared<TimerComponent>(std::int64_t{300},
                                                         Fields{{"visual_style", "DIGITAL"}}),
                        0.0, 0.0, 0.2, 0.2);
    timer->remaining_seconds = 299.5;
    timer->start();
    board.add(timer);
    // The rows have 3, 1 and 1 cells, and the longest one sets the column count. The box is 0.1 of
    // 500, or 50 pixels high, and just the first of the three rows is shown in it.
    board.add(placed(std::make_shared<TableComponent>(TableRows{{"a", "b", "c"}, {"d"}, {"e"}}),
                     0.0, 0.3, 1.0, 0.1));
    // A question is quoted exactly as typed, with its outer blanks and line break, where a text
    // component would have them collapsed.
    board.add(placed(std::make_shared<QuestionComponent>(" Why?\nBecause "), 0.0, 0.5, 0.5, 0.2));
    board.add(placed(std::make_shared<DateComponent>(), 0.5, 0.5, 0.5, 0.2));
    // 299.5 seconds round to the even 300; the table's counts come from its layout.
    EXPECT_EQ(contents(board),
              "Digital timer at top left; left 0 percent, top 0 percent; width 20 percent, height "
              "20 percent, 5 minutes 0 seconds remaining, running. "
              "Table at centre; left 0 percent, top 30 percent; width 100 percent, height 10 "
              "percent with 3 rows and 3 columns, showing rows 1 through 1. "
              "Question at middle left; left 0 percent, top 50 percent; width 50 percent, height "
              "20 percent: \" Why?\nBecause \", 36 point. "
              "Date at middle right; left 50 percent, top 50 percent; width 50 percent, height 20 "
              "percent: \"15/12/2026\", 32 point.");
}

}  // namespace
}  // namespace lumora

namespace lumora {
namespace {

TEST(ComponentIdentity, ByKind) {
    ScopedSources scoped;
    sources().monotonic = [] { return 0.0; };
    auto timer = std::make_shared<TimerComponent>(std::int64_t{120});
    // Rounds to the even 60 before the split into minutes and seconds, so the result is "1 minutes
    // 0 seconds" and not "0 minutes 60 seconds".
    timer->remaining_seconds = 59.5;
    auto picker = std::make_shared<RandomPickerComponent>(std::vector<std::string>{"Ada"});
    auto chosen = std::make_shared<RandomPickerComponent>(std::vector<std::string>{"Ada"});
    // The choice is set directly, without a draw, so the expected name is certain. The picker
    // without a choice is identified by its kind alone.
    chosen->current_choice = "Ada";
    auto revealed = std::make_shared<RevealComponent>();
    revealed->revealed = true;
    // Ten characters longer than the 60 that an identity quotes. The cut adds no mark to show that
    // text is missing.
    const std::string long_text(70, 'x');
    // Some pairs differ by one detail. A question of three blanks keeps them, while an empty one
    // is called "empty"; a text of blanks alone becomes "empty text". The table has rows of 1 and
    // 3 cells and is counted as 3 columns wide.
    const std::vector<std::pair<ComponentPtr, std::string>> cases = {
        {std::make_shared<TextComponent>(" \n "), "Text: \"empty text\""},
        {std::make_shared<TextComponent>(long_text), "Text: \"" + long_text.substr(0, 60) + "\""},
        {std::make_shared<TableComponent>(TableRows{{"a"}, {"b", "c", "d"}}),
         "Table, 2 rows by 3 columns"},
        {timer, "Sand timer, 1 minutes 0 seconds remaining"},
        {std::make_shared<ImageComponent>(Fields{{"alt_text", "A map."}}), "Image: A map."},
        {std::make_shared<QuestionComponent>("   "), "Question:    "},
        {std::make_shared<QuestionComponent>(""), "Question: empty"},
        {std::make_shared<ListComponent>(std::vector<std::string>{"a"}, Fields{{"ordered", true}}),
         "Numbered list, 1 items"},
        {std::make_shared<ClockComponent>(), "Clock"},
        {std::make_shared<TrafficLightComponent>(Fields{{"state", "amber"}}), "Traffic light, amber"},
        {std::make_shared<ProgressComponent>(Fields{{"label_text", "Goal"}, {"value", 70}}),
         "Progress bar, Goal, 70 percent"},
        {revealed, "Reveal card, answer shown"},
        {std::make_shared<ScoreboardComponent>(), "Scoreboard, Team A 0, Team B 0"},
        {picker, "Random pupil picker"},
        {chosen, "Random pupil picker, showing Ada"},
    };
    for (const auto& [component, identity] : cases) {
        EXPECT_EQ(component_identity(*component), identity) << component->kind;
    }
    auto image = std::make_shared<ImageComponent>();
    // A new image already has a description, read out as "Image: Image" in the overlap test below,
    // so it has to be cleared to reach the wording for a missing one.
    image->alt_text.clear();
    EXPECT_EQ(component_identity(*image), "Image: no description");
}

}  // namespace
}  // namespace lumora

namespace lumora {
namespace {

class DescribeVerdictTest : public ::testing::Test {
protected:
    // The monotonic source alone is fixed here, since no date is described in these tests.
    void SetUp() override { sources().monotonic = [] { return 0.0; }; }
    ScopedSources scoped_;
    testing::FakeMeasurer measurer_{10, 20};
    const wxSize canvas_{1000, 500};
};

TEST_F(DescribeVerdictTest, BoardVerdicts) {
    Board board;
    EXPECT_EQ(describe_board(measurer_, board, canvas_), "Current board is blank.");
    auto image = placed(std::make_shared<ImageComponent>(Fields{{"alt_text", "A map"}}), 0.1, 0.1,
                        0.2, 0.2);
    board.add(image);
    EXPECT_EQ(describe_board(measurer_, board, canvas_),
              "Image at top left; left 10 percent, top 10 percent; width 20 percent, height 20 "
              "percent: A map. Fit mode contain. Everything fits on screen.");
    // A clock leaving the screen adds its sentence to the verdict, and one problem is singular.
    auto clock = placed(std::make_shared<ClockComponent>(), 0.9, 0.9, 0.3, 0.3);
    // The clock runs from 0.9 to 1.2 in both directions. It leaves the screen on the right and at
    // the bottom, but that counts as one problem.
    board.add(clock);
    const std::string one = describe_board(measurer_, board, canvas_);
    // Searches for a part of the text, so the wording of the problem itself, which follows the
    // count, is left open.
    EXPECT_NE(one.find("Fit mode contain. Clock at bottom right; left 90 percent, top 90 percent; "
                       "width 30 percent, height 30 percent. Visibility warning: 1 problem. "),
              std::string::npos)
        << one;
    // An overlap makes two.
    board.add(placed(std::make_shared<ImageComponent>(Fields{{"alt_text", "B"}}), 0.15, 0.15, 0.2,
                     0.2));
    const std::string two = describe_board(measurer_, board, canvas_);
    // The new image starts at 0.15, inside the first one, which runs from 0.1 to 0.3. The clock's
    // problem stays, so the count is 2 and the noun becomes plural.
    EXPECT_NE(two.find("Visibility warning: 2 problems. "), std::string::npos) << two;
    EXPECT_EQ(two.back(), '.');
}

TEST_F(DescribeVerdictTest, ComponentStateAndOverlaps) {
    Board board;
    auto clock = placed(std::make_shared<ClockComponent>(), 0.6, 0.6, 0.2, 0.2);
    board.add(clock);
    EXPECT_EQ(describe_component(measurer_, board, *clock, canvas_),
              "Clock. bottom right; left 60 percent, top 60 percent; width 20 percent, height 20 "
              "percent. Fully visible. No overlaps.");
    auto low = placed(std::make_shared<ImageComponent>(), 0.5, 0.5, 0.2, 0.2);
    auto other = placed(std::make_shared<ImageComponent>(), 0.0, 0.0, 0.2, 0.2);
    auto other2 = placed(std::make_shared<ImageComponent>(), 0.1, 0.1, 0.2, 0.2);
    // Put in front of the clock and not added at the end, so the image comes first in the board's
    // order and the clock takes the second place in their overlap sentence. It ends at 0.7 and the
    // clock starts at 0.6, hence about 10 percent.
    board.components.insert(board.components.begin(), low);
    board.add(other);
    board.add(other2);
    // Starts at 0.7 while the clock ends at 0.8, which gives the second overlap of 10 percent.
    // This time the clock comes earlier in the order and is named first.
    board.add(placed(std::make_shared<TextComponent>("x"), 0.7, 0.7, 0.2, 0.2));
    const std::string described = describe_component(measurer_, board, *clock, canvas_);
    // Both of its overlaps in the board's order; the pair of the other two is not mentioned.
    EXPECT_EQ(described,
              "Clock. bottom right; left 60 percent, top 60 percent; width 20 percent, height 20 "
              "percent. Fully visible. Bottom of Image: Image overlaps top of Clock by about 10 "
              "percent of the board height, across the centre. Move Clock down or Image: Image up. "
              "Bottom of Clock overlaps top of Text: x by about 10 percent of the board height, "
              "across the right side. Move Text: x down or Clock up.");
    // Off the screen: that sentence alone is its state.
    auto away = placed(std::make_shared<ClockComponent>(), 0.95, 0.0, 0.2, 0.1);
    board.add(away);
    // The expected text borrows the message from the checker, so this test ties the two together
    // without fixing the wording. Exactly one problem is required first, because the description
    // is compared with that message alone.
    const auto problems = check_component(measurer_, *away, canvas_);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(describe_component(measurer_, board, *away, canvas_),
              "Clock. top right; left 95 percent, top 0 percent; width 20 percent, height 10 "
              "percent. " + problems[0].message + " No overlaps.");
}

}  // namespace
}  // namespace lumora
