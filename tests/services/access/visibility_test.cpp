/*
 * Checks which sentences tell that a component's text is cut off, that it leaves the screen or
 * that it overlaps another. Most tests place a component in an exact pixel box, measure it with
 * fixed glyph sizes and compare the sentences with values worked out by hand. Others pass
 * hand-made layouts straight to the functions that word the issues, compare the memo's answers
 * with a full check, or measure on a real wxWidgets context. Component issues come first in paint
 * order, followed by the overlaps.
 */
#include "services/access/visibility.h"

#include <algorithm>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>

#include "core/sources.h"
#include "services/layout/collisions.h"
#include "services/layout/layout.h"
#include "support/fake_measurer.h"
#include "support/wx_printers.h"

namespace lumora {

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// VisibilityIssue and outside the unnamed one. Without it a failed comparison would print the
// issue in a form that is hard to read.
inline void PrintTo(const VisibilityIssue& issue, std::ostream* os) {
    *os << "{" << issue.component_id << ": " << issue.message << "}";
}

namespace {

using testing::FakeMeasurer;

// Fixtures are drawn on a 1000 by 1000 surface, with boxes given in whole pixels.
const wxSize CANVAS(1000, 1000);

// Changes the component in place and returns the same pointer with its own type, so a test can
// resize a component by passing it in again and can still reach the fields of its kind.
template <typename C>
std::shared_ptr<C> at(std::shared_ptr<C> c, int x, int y, int w, int h) {
    // The half pixel keeps the box exact when fractions are turned back into pixels: 203 becomes
    // 0.2035, which is 203.5 on this surface and is cut down to 203. A plain 0.203 could land just
    // below 203 through floating-point error and lose a pixel.
    auto frac = [](int px) { return (px + 0.5) / 1000.0; };
    c->x = frac(x);
    c->y = frac(y);
    c->width = frac(w);
    c->height = frac(h);
    // The expected sentences depend on single pixels, so a box that comes out wrong is reported
    // here and not just as a puzzling sentence later.
    EXPECT_EQ(component_rect(*c, 1000, 1000), wxRect(x, y, w, h));
    return c;
}

std::vector<std::string> messages(const std::vector<VisibilityIssue>& issues) {
    std::vector<std::string> out;
    for (const auto& issue : issues) {
        out.push_back(issue.message);
    }
    return out;
}

// Returns just the sentences, after checking that each issue carries the id of the component it
// was asked about.
std::vector<std::string> check(TextMeasurer& m, const BoardComponent& c) {
    const auto issues = check_component(m, c, CANVAS);
    for (const auto& issue : issues) {
        EXPECT_EQ(issue.component_id, c.id);
    }
    return messages(issues);
}

// ---- Off the screen --------------------------------------------------------------------------

TEST(Visibility, OffScreenIsTheOnlyProblemReported) {
    // The box runs from 950 to 1050, past the right edge of the screen at 1000.
    FakeMeasurer m(10, 100);
    // Clipped at the bottom and at the right as well, but only leaving the screen is told.
    auto text = at(std::make_shared<TextComponent>("ABCDEFGHIJKLMNOP\nB\nC",
                                                   Fields{{"wrap_mode", "clip"}}),
                   950, 0, 100, 50);
    EXPECT_EQ(check(m, *text),
              (std::vector<std::string>{text->label() + " extends outside the projected screen."}));
    // Nothing was measured, so the test for leaving the screen comes before any text layout and
    // ends the check.
    EXPECT_TRUE(m.measured.empty());

    // 900 + 101 = 1001, a single pixel below the screen, is enough to be told.
    auto clock = at(std::make_shared<ClockComponent>(), 0, 900, 100, 101);
    EXPECT_EQ(check(m, *clock),
              (std::vector<std::string>{"Clock extends outside the projected screen."}));

    // With the half pixels the fractions add up to 1.001, yet the box ends exactly on pixel 1000
    // and passes.
    auto exactly_on = at(std::make_shared<ImageComponent>(), 0, 0, 1000, 1000);
    EXPECT_TRUE(check(m, *exactly_on).empty());
}

// ---- Text components -------------------------------------------------------------------------

// With glyphs 100 pixels high, line 2 of "A\nB" runs from 113 to 213 in a box at the top.
TEST(Visibility, TextClippedAtTheBottomClosesByHowMuchOfTheLineShows) {
    struct Case {
        int height;
        std::string sentence;
    };
    // The heights sit on both sides of each change of wording. At 203 the line shows 203 - 113 =
    // 90 of its 100 pixels, which is still "only a small part" cut off; 89 down to 60 percent is
    // "most"; 59 percent is "substantial".
    const Case cases[] = {
        {203, "visual line 2 extends about 10 pixels below the text box and is about 90 percent "
              "visible. Only a small part of that line is cut off."},
        {202, "visual line 2 extends about 11 pixels below the text box and is about 89 percent "
              "visible. Most of that line remains visible."},
        {173, "visual line 2 extends about 40 pixels below the text box and is about 60 percent "
              "visible. Most of that line remains visible."},
        {172, "visual line 2 extends about 41 pixels below the text box and is about 59 percent "
              "visible. A substantial part of that line is hidden."},
    };
    for (const auto& c : cases) {
        FakeMeasurer m(10, 100);
        auto text = at(std::make_shared<TextComponent>("A\nB"), 0, 0, 400, c.height);
        EXPECT_EQ(check(m, *text),
                  (std::vector<std::string>{
                      "Text is clipped at the bottom after wrapping. It occupies 2 visual lines; " +
                      c.sentence}))
            << c.height;
    }
}

TEST(Visibility, TextClippedAtTheRightAndBottomGivesBothBottomFirst) {
    FakeMeasurer m(10, 100);
    // Ten characters from x 8 end at 108 in a box 100 wide.
    auto text = at(std::make_shared<TextComponent>("ABCDEFGHIJ\nB", Fields{{"wrap_mode", "clip"}}),
                   0, 0, 100, 203);
    EXPECT_EQ(check(m, *text),
              (std::vector<std::string>{
                  "Text is clipped at the bottom after wrapping. It occupies 2 visual lines; "
                  "visual line 2 extends about 10 pixels below the text box and is about 90 "
                  "percent visible. Only a small part of that line is cut off.",
                  "Text extends about 8 pixels beyond the right edge of its visible area."}));

    auto fits = at(std::make_shared<TextComponent>("ABCDEFGHIJ\nB", Fields{{"wrap_mode", "clip"}}),
                   0, 0, 116, 213);
    EXPECT_TRUE(check(m, *fits).empty());
}

// Builds a layout by hand, so the wording can be tested with exact fractions and with a missing
// line index, without finding a text and box that produce them.
TextLayout clipped_layout(int line_count, std::optional<int> clipped_line, double fraction,
                          int overflow) {
    TextLayout layout;
    layout.line_count = line_count;
    layout.visible_line_count = line_count - 1;
    layout.clipped_vertically = true;
    layout.clipped_line_index = clipped_line;
    layout.clipped_line_visible_fraction = fraction;
    layout.vertical_overflow_pixels = overflow;
    return layout;
}

TEST(Visibility, TextSentencesRoundHalfToEvenAndCountPixels) {
    struct Case {
        TextLayout layout;
        std::string expected;
    };
    // The line index counts from 0 and the sentence from 1. The fractions 0.625 and 0.375 are
    // exact in binary, so 62.5 and 37.5 are true halves and go to the even 62 and 38. The closing
    // words follow the rounded percentage: 0.8951 is below 0.9 but is told as 90 and gets the
    // wording for 90.
    const Case cases[] = {
        {clipped_layout(3, 1, 0.8951, 1),
         "It occupies 3 visual lines; visual line 2 extends about 1 pixel below the text box and "
         "is about 90 percent visible. Only a small part of that line is cut off."},
        {clipped_layout(3, 2, 0.625, 2),
         "It occupies 3 visual lines; visual line 3 extends about 2 pixels below the text box "
         "and is about 62 percent visible. Most of that line remains visible."},
        {clipped_layout(1, 0, 0.375, 0),
         "It occupies 1 visual lines; visual line 1 extends about 0 pixels below the text box "
         "and is about 38 percent visible. A substantial part of that line is hidden."},
        // No clipped line named: the last line is the one told.
        {clipped_layout(4, std::nullopt, 1.0, 7),
         "It occupies 4 visual lines; visual line 4 extends about 7 pixels below the text box "
         "and is about 100 percent visible. Only a small part of that line is cut off."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(detail::text_layout_issues("t1", c.layout),
                  (std::vector<VisibilityIssue>{
                      {"t1", "Text is clipped at the bottom after wrapping. " + c.expected}}));
    }
    TextLayout right;
    // One pixel takes the singular and two take the plural. Only the horizontal fields are set, so
    // no sentence about the bottom may appear.
    for (int pixels : {1, 2}) {
        right.clipped_horizontally = true;
        right.horizontal_overflow_pixels = pixels;
        EXPECT_EQ(messages(detail::text_layout_issues("t1", right)),
                  (std::vector<std::string>{"Text extends about " + std::to_string(pixels) +
                                            (pixels == 1 ? " pixel" : " pixels") +
                                            " beyond the right edge of its visible area."}));
    }
    // A default layout has neither clipping flag set and must give no issue at all.
    EXPECT_TRUE(detail::text_layout_issues("t1", TextLayout{}).empty());
}

// ---- Questions, lists and reveal cards -------------------------------------------------------

// At the default 10 by 20 metrics a question (36 points) has lines 42 apart: bottoms 28, 70, 112.
TEST(Visibility, QuestionCountsItsHiddenLines) {
    FakeMeasurer m;
    // A height of 80 holds the line bottoms 28 and 70 but not 112, so one line is hidden.
    auto question = at(std::make_shared<QuestionComponent>("One\nTwo\nThree"), 0, 0, 400, 80);
    EXPECT_EQ(check(m, *question),
              (std::vector<std::string>{
                  "Question text is clipped vertically; about 1 line is not fully visible."}));
    // At 40 only the first line fits, which also brings in the plural wording.
    question = at(question, 0, 0, 400, 40);
    EXPECT_EQ(check(m, *question),
              (std::vector<std::string>{
                  "Question text is clipped vertically; about 2 lines are not fully visible."}));
    // The last line ends at 112, inside the 114 pixels.
    question = at(question, 0, 0, 400, 114);
    EXPECT_TRUE(check(m, *question).empty());
    // Running out at the right is not told for these kinds.
    auto wide = at(std::make_shared<QuestionComponent>("W"), 0, 0, 10, 200);
    EXPECT_TRUE(check(m, *wide).empty());
}

TEST(Visibility, ListIsMeasuredWithItsNumbersAndBullets) {
    // In a box 90 wide "Apples" and "Grapes" each fit a line of their own, but not after their
    // number or bullet: the list needs four lines (bottoms 28, 62, 96, 130), where the entries
    // alone would need two and fit.
    for (bool ordered : {true, false}) {
        FakeMeasurer m;
        auto list = at(std::make_shared<ListComponent>(std::vector<std::string>{"Apples", "Grapes"},
                                                       Fields{{"ordered", ordered}}),
                       0, 0, 90, 70);
        // Of the four bottoms only 28 and 62 lie within the 70 pixels, which leaves two lines
        // hidden.
        EXPECT_EQ(check(m, *list),
                  (std::vector<std::string>{
                      "List text is clipped vertically; about 2 lines are not fully visible."}));
        // The sentence shows only the number of lines, so the measured texts are searched as well
        // to prove that the numbers or bullets themselves were measured.
        const auto texts = m.measured_texts();
        for (const char* lead : ordered ? std::vector<const char*>{"1", "2", "."}
                                        : std::vector<const char*>{"\u2022"}) {
            EXPECT_NE(std::find(texts.begin(), texts.end(), lead), texts.end()) << lead;
        }
    }
}

TEST(Visibility, RevealCardIsMeasuredInItsCurrentState) {
    FakeMeasurer m;
    auto card = at(std::make_shared<RevealComponent>(
                       Fields{{"prompt", "Capital?"}, {"answer", "Paris\nFrance\nEurope"}}),
                   0, 0, 400, 50);
    EXPECT_TRUE(check(m, *card).empty());
    // Turning the card over changes nothing else, so the same box that held the one-line prompt
    // now has to hold the three lines of the answer.
    card->revealed = true;
    EXPECT_EQ(check(m, *card),
              (std::vector<std::string>{
                  "Reveal text is clipped vertically; about 2 lines are not fully visible."}));
}

// The layout says it is clipped although its visible and total line counts are both 2. The
// difference of 0 is raised to 1, since a sentence about clipping with no hidden line would
// contradict itself.
TEST(Visibility, WrappedTextReportsAtLeastOneHiddenLine) {
    QuestionComponent question("Why?");
    TextLayout layout;
    layout.line_count = 2;
    layout.visible_line_count = 2;
    layout.clipped_vertically = true;
    EXPECT_EQ(detail::wrapped_layout_issues(question, layout),
              (std::vector<VisibilityIssue>{
                  {question.id,
                   "Question text is clipped vertically; about 1 line is not fully visible."}}));
}

// ---- Non-wrapping texts ----------------------------------------------------------------------

// At 10 by 20 metrics a text starts 8 pixels in, and its lines are 24 apart.
TEST(Visibility, SimpleTextsRunningOutOfTheirBoxes) {
    ScopedSources fixed;
    // The clock's text depends on the hour, so the time is fixed. The limit of 48 pixels below is
    // the 8 pixel start plus four characters of 10; an hour with two digits would need a wider
    // box.
    sources().local_now = [] {
        std::tm t{};
        t.tm_year = 126;
        t.tm_mon = 11;
        t.tm_mday = 15;
        t.tm_hour = 9;
        t.tm_min = 5;
        return t;
    };
    FakeMeasurer m;
    struct Case {
        ComponentPtr component;
        std::vector<std::string> expected;
    };
    // "Progress: 50%" is 130 wide: it ends exactly on the right edge of a box 138 wide.
    const Case cases[] = {
        {at(std::make_shared<ProgressComponent>(), 0, 0, 138, 28), {}},
        {at(std::make_shared<ProgressComponent>(), 0, 0, 137, 28),
         {"Progress label text extends beyond the right edge of its box."}},
        {at(std::make_shared<ProgressComponent>(), 0, 0, 138, 27),
         {"Progress label text extends below its box."}},
        // Too narrow and too short: the right edge is told.
        {at(std::make_shared<ProgressComponent>(), 0, 0, 50, 10),
         {"Progress label text extends beyond the right edge of its box."}},
        {at(std::make_shared<ClockComponent>(), 0, 0, 47, 100),
         {"Clock text extends beyond the right edge of its box."}},
        {at(std::make_shared<ClockComponent>(), 0, 0, 48, 100), {}},
        {at(std::make_shared<DateComponent>(), 0, 0, 20, 100),
         {"Date text extends beyond the right edge of its box."}},
        {at(std::make_shared<RandomPickerComponent>(), 0, 0, 400, 27),
         {"Random pupil picker text extends below its box."}},
        // "Team A" over the score: the score's line (32 to 52) is the one that fails.
        {at(std::make_shared<ScoreboardComponent>(), 0, 0, 400, 51),
         {"Left scoreboard text extends below its box.",
          "Right scoreboard text extends below its box."}},
        {at(std::make_shared<ScoreboardComponent>(), 0, 0, 400, 52), {}},
        // Halves of 67 and 68: "Team B" fits the right half only.
        {at(std::make_shared<ScoreboardComponent>(), 0, 0, 135, 52),
         {"Left scoreboard text extends beyond the right edge of its box."}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(check(m, *c.component), c.expected)
            << c.component->kind << " " << c.component->width;
    }
}

// ---- Tables ----------------------------------------------------------------------------------

// At 10 by 20 metrics a one-line row is 32 high.
TEST(Visibility, TableRowsAndCellsThatDoNotFit) {
    FakeMeasurer m;
    // Two rows take 64 of the 70 pixels, and the third would end at 96.
    auto table = at(std::make_shared<TableComponent>(), 0, 0, 400, 70);
    EXPECT_EQ(check(m, *table),
              (std::vector<std::string>{
                  "Table has 3 rows but only rows 1 through 2 fit; row 3 onward is clipped."}));
    // Not even one row fits in 20 pixels. The sentence then counts "1 through 0", and the first
    // clipped row is row 1.
    table = at(table, 0, 0, 400, 20);
    EXPECT_EQ(check(m, *table),
              (std::vector<std::string>{
                  "Table has 3 rows but only rows 1 through 0 fit; row 1 onward is clipped."}));
    // Three rows of 32 fill the 96 pixels exactly, which counts as fitting.
    table = at(table, 0, 0, 400, 96);
    EXPECT_TRUE(check(m, *table).empty());

    // Columns 20 wide leave 8 pixels for text: no single character fits.
    auto narrow = at(std::make_shared<TableComponent>(TableRows{{"A", "B"}, {"C", ""}, {"D", "E"}}),
                     0, 0, 40, 64);
    EXPECT_EQ(check(m, *narrow),
              (std::vector<std::string>{
                  "Table has 3 rows but only rows 1 through 2 fit; row 3 onward is clipped.",
                  "3 visible table cells still contain text that cannot be wrapped within the "
                  "cell."}));
    // A single row with a single filled cell brings out the singular wording and gives no sentence
    // about rows.
    auto one = at(std::make_shared<TableComponent>(TableRows{{"A", ""}}), 0, 0, 40, 64);
    EXPECT_EQ(check(m, *one),
              (std::vector<std::string>{
                  "1 visible table cell still contains text that cannot be wrapped within the "
                  "cell."}));
}

// ---- Whole boards ----------------------------------------------------------------------------

TEST(Visibility, KindsWithoutTextOnTheScreenPass) {
    FakeMeasurer m;
    // The timer keeps its default style here. The digital style does draw text that can be cut,
    // and the test on a real context covers it.
    for (ComponentPtr c : std::vector<ComponentPtr>{std::make_shared<ImageComponent>(),
                                                    std::make_shared<TimerComponent>(),
                                                    std::make_shared<TrafficLightComponent>()}) {
        EXPECT_TRUE(check(m, *at(c, 10, 10, 20, 20)).empty()) << c->kind;
    }
}

TEST(Visibility, BoardTellsComponentsInPaintOrderThenOverlaps) {
    FakeMeasurer m;
    Board board;
    // The image covers 0 to 500 both ways and the timer 250 to 750, so they overlap. The table
    // starts at x 600, clear of the image, but shares the strip from y 250 to 290 with the timer.
    // The clock ends at 1050, off the screen.
    auto image = at(std::make_shared<ImageComponent>(), 0, 0, 500, 500);
    auto table = at(std::make_shared<TableComponent>(), 600, 220, 400, 70);
    auto timer = at(std::make_shared<TimerComponent>(), 250, 250, 500, 500);
    auto clock = at(std::make_shared<ClockComponent>(), 950, 950, 100, 100);
    for (ComponentPtr c : std::vector<ComponentPtr>{image, table, timer, clock}) {
        board.add(c);
    }
    const auto hits = collisions(board);
    // The test has to stop here on a wrong count, because both hits are read by index below.
    ASSERT_EQ(hits.size(), 2u);  // image and timer; table and timer
    // The table was added before the clock and so comes first. The overlaps follow in the order
    // collisions gives them, each under the id of its first component.
    EXPECT_EQ(check_board(m, board, CANVAS),
              (std::vector<VisibilityIssue>{
                  {table->id,
                   "Table has 3 rows but only rows 1 through 2 fit; row 3 onward is clipped."},
                  {clock->id, "Clock extends outside the projected screen."},
                  {hits[0].first_id(), describe_collision(*board.get(hits[0].first_id()),
                                                          *board.get(hits[0].second_id()),
                                                          hits[0])},
                  {hits[1].first_id(), describe_collision(*board.get(hits[1].first_id()),
                                                          *board.get(hits[1].second_id()),
                                                          hits[1])},
              }));
}

TEST(Visibility, TwoOverlappingVisibleComponentsGiveOneProblemForTheLowerOne) {
    FakeMeasurer m;
    Board board;
    auto lower = at(std::make_shared<ImageComponent>(), 100, 100, 300, 300);
    auto upper = at(std::make_shared<TrafficLightComponent>(), 200, 200, 300, 300);
    // The order of adding decides which component is the lower one, and the issue must carry that
    // one's id.
    board.add(lower);
    board.add(upper);
    const auto issues = check_board(m, board, CANVAS);
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0].component_id, lower->id);
    EXPECT_EQ(issues[0].message.back(), '.');
    EXPECT_TRUE(check_board(m, Board(), CANVAS).empty());
}

// ---- A real drawing context ------------------------------------------------------------------

// The memo gives check_board's answer after every change, measuring again only the component
// that changed (and the faces that show the time, as the date).
TEST(Visibility, TheMemoMeasuresOnlyWhatChangedAndAnswersAsAWholeCheck) {
    Board board;
    auto question = at(std::make_shared<QuestionComponent>(Fields{{"font_size", 60}}), 0, 0, 200, 40);
    auto list = at(std::make_shared<ListComponent>(), 100, 100, 300, 300);
    auto table = at(std::make_shared<TableComponent>(), 600, 220, 400, 70);
    auto date = at(std::make_shared<DateComponent>(), 500, 500, 300, 100);
    for (ComponentPtr c : std::vector<ComponentPtr>{question, list, table, date}) {
        board.add(c);
    }
    VisibilityMemo memo;
    // The same address goes into each call of the memo, so only the board and the size differ from
    // one call to the next.
    const int surface = 0;
    // Returns the texts measured in this one call, which is why the measurer is new each time. The
    // full check it is compared with has a measurer of its own, so that its texts do not mix with
    // the memo's.
    const auto measured_by_memo = [&] {
        FakeMeasurer m;
        const auto issues = memo.check_board(m, board, CANVAS, &surface);
        FakeMeasurer whole;
        EXPECT_EQ(issues, check_board(whole, board, CANVAS));
        return m.measured_texts();
    };
    // The date is measured on every call, so its texts are the least any call can measure. They
    // are taken from a direct check and not written out, because they depend on the current date.
    const auto date_only = [&] {
        FakeMeasurer m;
        check_component(m, *date, CANVAS);
        return m.measured_texts();
    };
    // The memo is still empty, so the first call measures more than the date.
    EXPECT_GT(measured_by_memo().size(), date_only().size());
    // Nothing has changed since, so everything but the date comes from the memo.
    EXPECT_EQ(measured_by_memo(), date_only());
    list->x += 0.1;  // now overlapping the table
    const auto after_move = measured_by_memo();
    EXPECT_GT(after_move.size(), date_only().size());
    // The moved list was measured once, and its new result is already stored for this call.
    EXPECT_EQ(measured_by_memo(), date_only());
    // The field is changed directly and the memo is not told, so it has to find the change itself
    // by looking at the component.
    question->text = "A much longer question that no longer fits its small box at all";
    EXPECT_GT(measured_by_memo().size(), date_only().size());
    // Another size measures everything again.
    FakeMeasurer m;
    const wxSize other(500, 500);
    FakeMeasurer whole;
    EXPECT_EQ(memo.check_board(m, board, other, &surface), check_board(whole, board, other));
    // The lists are compared whole: after a change of size no stored result may be used, and the
    // texts must be measured in the same order as in a full check.
    EXPECT_EQ(m.measured_texts(), whole.measured_texts());
}

// What the drawing cuts at its box, measured on a real context, on the board export's surface.
TEST(Visibility, RealContextReportsEveryTextTheDrawingCuts) {
    ScopedSources fixed;
    // The weekday is filled in by hand because std::tm does not work it out from the other fields.
    sources().local_now = [] {
        std::tm t{};
        t.tm_year = 126;
        t.tm_mon = 2;
        t.tm_mday = 5;
        t.tm_wday = 4;
        t.tm_hour = 21;
        t.tm_min = 30;
        return t;
    };
    // Declared before the context that draws on it, so that it is destroyed after it.
    wxBitmap bitmap(1600, 900, 32);
    wxMemoryDC dc(bitmap);
    DcMeasurer measurer(dc);
    const wxSize canvas(1600, 900);
    // Sets the fractions as given, without the half pixel and the box check of the helper above,
    // because these cases do not depend on single pixels.
    auto box = [](ComponentPtr c, double x, double y, double w, double h) {
        c->x = x;
        c->y = y;
        c->width = w;
        c->height = h;
        return c;
    };
    const auto date = [] {
        return std::make_shared<DateComponent>(
            Fields{{"format_style", "weekday"}, {"font_size", 32}});
    };
    // With one-letter names the two-digit score on the left needs more room than the single digit
    // on the right, so only the left side runs out.
    const auto score = [] {
        return std::make_shared<ScoreboardComponent>(Fields{
            {"left_name", "A"}, {"right_name", "B"}, {"left_score", 12}, {"right_score", 7}});
    };
    // The digital style is asked for because a default timer reports nothing, even in the narrow
    // box of the last case. 10859 seconds are 180 minutes and 59 seconds, which gives the wide
    // text "180:59".
    const auto timer = [](std::int64_t seconds) {
        return std::make_shared<TimerComponent>(seconds, Fields{{"visual_style", "digital"}});
    };
    struct Case {
        ComponentPtr component;
        std::vector<std::string> expected;
    };
    // On a canvas of 1600 by 900 a width of 0.025 is 40 pixels and a height of 0.02 is 18. The
    // scoreboard width of 0.11875 is 190 pixels, which gives the halves of 95.
    const Case cases[] = {
        {box(std::make_shared<ClockComponent>(), 0.1, 0.1, 0.1, 0.5),
         {"Clock text extends beyond the right edge of its box."}},
        {box(date(), 0.1, 0.1, 0.2, 0.12),
         {"Date text extends beyond the right edge of its box."}},
        {box(score(), 0.1, 0.1, 0.075, 0.2),
         {"Left scoreboard text extends beyond the right edge of its box."}},
        // "12" fits its half of 95 but runs into the 8 pixels kept free before the divider.
        {box(score(), 0.1, 0.1, 0.11875, 0.2),
         {"Left scoreboard text extends beyond the right edge of its box."}},
        // 14 points is the least size: "180:59" is wider than a box 40 pixels wide.
        {box(timer(10859), 0.1, 0.1, 0.025, 0.05),
         {"Timer text extends beyond the right edge of its box."}},
        {box(timer(10859), 0.1, 0.1, 0.2, 0.02), {"Timer text extends below its box."}},
        {box(timer(300), 0.79, 0.62, 0.18, 0.3), {}},
        {box(std::make_shared<TimerComponent>(), 0.1, 0.1, 0.025, 0.05), {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(messages(check_component(measurer, *c.component, canvas)), c.expected)
            << c.component->kind;
    }
}

TEST(Visibility, RealContextAgreesWithTheLayoutEngine) {
    wxBitmap bitmap(1600, 900);
    wxMemoryDC dc(bitmap);
    const wxSize canvas(1600, 900);
    // The text ends at 0.35 of the width and the table starts at 0.5, so no overlap adds an issue
    // to the list.
    auto text = std::make_shared<TextComponent>(
        "What did you learn today? Tell the person next to you, then write one sentence.",
        Fields{{"x", 0.05}, {"y", 0.05}, {"width", 0.3}, {"height", 0.1}, {"font_size", 36}});
    auto table = std::make_shared<TableComponent>(
        TableRows{{"Planet", "Moons"}, {"Mercury", "0"}, {"Venus", "0"}, {"Earth", "1"}},
        Fields{{"x", 0.5}, {"y", 0.05}, {"width", 0.4}, {"height", 0.12}});
    Board board;
    board.add(text);
    board.add(table);

    const auto issues = check_board(dc, board, canvas);
    // Real font sizes differ between systems, so the expected issues are built from layouts made
    // on the same context and in the same boxes, not from fixed numbers.
    const TextLayout text_layout = layout_text(dc, *text, component_rect(*text, 1600, 900));
    const TableLayout table_layout = layout_table(dc, *table, component_rect(*table, 1600, 900));
    // If the text or the table fitted, the comparison below would prove nothing about clipping, so
    // the test stops here.
    ASSERT_TRUE(text_layout.clipped_vertically);
    ASSERT_GT(table_layout.clipped_rows, 0);
    auto expected = detail::text_layout_issues(text->id, text_layout);
    const int fit = table_layout.visible_row_count;
    // The text's issues come first because it was added to the board first. The count of 4
    // includes the heading row, and the first clipped row is the one after the last that fits.
    expected.push_back({table->id, "Table has 4 rows but only rows 1 through " +
                                       std::to_string(fit) + " fit; row " +
                                       std::to_string(fit + 1) + " onward is clipped."});
    EXPECT_EQ(issues, expected);
}

}  // namespace
}  // namespace lumora
