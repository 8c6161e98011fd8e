/*
 * Pins down the geometry and text behind the drawing of components, with results worked out by
 * hand. The functions take a box and a value and return rectangles, points, sizes or strings, so
 * nothing is painted and no window is needed. The cases pair ordinary boxes with tiny or odd ones,
 * where least sizes and the direction of rounding decide the result. Several timer tests share one
 * box, so their numbers can be compared.
 */
#include "ui/presentation/canvas_figures.h"

#include <gtest/gtest.h>

#include "support/wx_printers.h"
#include "ui/presentation/board_canvas.h"

namespace lumora {
namespace {

// The box of a new timer (x 0.79, y 0.62, 0.18 by 0.3) on a 1600 by 900 export.
const wxRect TIMER_BOX(1264, 558, 288, 270);

TEST(ResizeHandle, IsASquareInTheBottomRightCornerSizedByTheShorterSide) {
    struct Case {
        wxRect rect;
        wxRect handle;
    };
    // The side follows the shorter side of the box, 16 for 100 and 14 for 88, and stays between 12
    // and 20 in these cases. The corner is the box's far edge less the side: 80 + 1440 - 20 = 1500
    // and 45 + 198 - 20 = 223.
    for (const Case& c :
         {Case{{80, 45, 1440, 198}, {1500, 223, 20, 20}},
          Case{{25, 20, 450, 88}, {461, 94, 14, 14}}, Case{{0, 0, 72, 72}, {60, 60, 12, 12}},
          Case{{50, 40, 250, 100}, {284, 124, 16, 16}},
          // Smaller than the handle: the square reaches out past the left and top.
          Case{{10, 10, 5, 5}, {3, 3, 12, 12}}}) {
        EXPECT_EQ(BoardCanvas::resize_handle_rect(c.rect), c.handle);
    }
}

TEST(ListText, NumbersOrBulletsEveryItem) {
    // The empty item in the middle keeps its number and the space after it, so the items below are
    // not renumbered.
    ListComponent list(std::vector<std::string>{"Apples", "", "Pears"});
    list.ordered = true;
    EXPECT_EQ(list_text(list), "1. Apples\n2. \n3. Pears");
    list.ordered = false;
    EXPECT_EQ(list_text(list), "\u2022 Apples\n\u2022 \n\u2022 Pears");
    list.items.clear();
    EXPECT_EQ(list_text(list), "");
}

TEST(TrafficLight, LampsSitOnTheAxisAtTwoFiveAndEightTenthsWithOneLit) {
    const auto lamps = traffic_light_lamps(wxRect(10, 20, 100, 300), TrafficLightState::Amber);
    // Two, five and eight tenths of the height 300; the top of the box, 20, is added below.
    const int tops[] = {60, 150, 240};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(lamps[i].centre, wxPoint(60, 20 + tops[i]));
        EXPECT_EQ(lamps[i].radius, 25);
    }
    // Unlit lamps share one grey, so the state shows in the colour of a single lamp.
    EXPECT_EQ(lamps[0].colour, wxColour(105, 105, 105));
    EXPECT_EQ(lamps[1].colour, wxColour(230, 160, 20));
    EXPECT_EQ(lamps[2].colour, wxColour(105, 105, 105));
    EXPECT_EQ(traffic_light_lamps(wxRect(0, 0, 100, 300), TrafficLightState::Red)[0].colour,
              wxColour(210, 40, 40));
    EXPECT_EQ(traffic_light_lamps(wxRect(0, 0, 100, 300), TrafficLightState::Green)[2].colour,
              wxColour(45, 170, 70));
    // A small light keeps lamps of radius 8.
    EXPECT_EQ(traffic_light_lamps(wxRect(0, 0, 20, 40), TrafficLightState::Red)[0].radius, 8);
}

TEST(ProgressBar, TrackBelowTheLabelAndFillOfTheValue) {
    struct Case {
        wxRect rect;
        int label_height;
        std::int64_t value;
        wxRect bar;
        int fill_width;
    };
    // First case: the bar starts 6 in from the left and 12 below the label of 20, so at (6, 32).
    // Its width is 212 - 12 = 200, and half of that is filled. In the last case 10 - 12 would be
    // negative, so the width is held at 1, and half a pixel of fill comes to 0.
    for (const Case& c : {Case{{0, 0, 212, 120}, 20, 50, {6, 32, 200, 80}, 100},
                          Case{{0, 0, 112, 120}, 20, 33, {6, 32, 100, 80}, 33},
                          Case{{0, 0, 112, 120}, 20, 0, {6, 32, 100, 80}, 0},
                          Case{{0, 0, 112, 120}, 20, 100, {6, 32, 100, 80}, 100},
                          // Too little height: the bar keeps 12 pixels and runs past the bottom.
                          Case{{5, 5, 10, 30}, 20, 50, {11, 37, 1, 12}, 0}}) {
        const ProgressBar figures = progress_bar(c.rect, c.label_height, c.value);
        EXPECT_EQ(figures.bar, c.bar);
        EXPECT_EQ(figures.fill, wxRect(c.bar.x, c.bar.y, c.fill_width, c.bar.height));
    }
}

TEST(ImageFigures, ScaledSizeByFitMode) {
    using Mode = ImageComponent::FitMode;
    const wxRect box(0, 0, 100, 100);
    // Contain takes the smaller of the scales 100/400 and 100/200, cover the larger, and stretch
    // ignores the proportions.
    EXPECT_EQ(image_scaled_size({400, 200}, box, Mode::contain), wxSize(100, 50));
    EXPECT_EQ(image_scaled_size({400, 200}, box, Mode::cover), wxSize(200, 100));
    EXPECT_EQ(image_scaled_size({400, 200}, box, Mode::stretch), wxSize(100, 100));
    // Small pictures are scaled up.
    EXPECT_EQ(image_scaled_size({10, 10}, wxRect(0, 0, 300, 150), Mode::contain), wxSize(150, 150));
    // The height already fits and the width exceeds the box, so cover leaves the scale at 1 and
    // the excess is cut off when drawn.
    EXPECT_EQ(image_scaled_size({301, 100}, box, Mode::cover), wxSize(301, 100));
}

TEST(ImageFigures, PositionCentresAndFloorsAnOddExcess) {
    const wxRect box(40, 60, 100, 100);
    EXPECT_EQ(image_position(box, {100, 50}), wxPoint(40, 85));
    EXPECT_EQ(image_position(box, {200, 100}), wxPoint(-10, 60));
    // The excess is halved and rounded down: (100 - 301) / 2 is -100.5 and becomes -101. Plain
    // integer division would round toward zero and give -100, one pixel to the right.
    EXPECT_EQ(image_position(box, {301, 100}), wxPoint(40 - 101, 60));
    EXPECT_EQ(image_position(wxRect(0, 0, 300, 150), {150, 150}), wxPoint(75, 0));
    // An odd free band leaves its extra pixel to the right.
    EXPECT_EQ(image_position(wxRect(0, 0, 101, 100), {100, 100}), wxPoint(0, 0));
}

TEST(TimerFigures, RatioIsTheFractionLeftClamped) {
    EXPECT_DOUBLE_EQ(timer_ratio(300, 150.0), 0.5);
    EXPECT_DOUBLE_EQ(timer_ratio(300, 600.0), 1.0);
    EXPECT_DOUBLE_EQ(timer_ratio(300, -1.0), 0.0);
    // A duration of zero or less gives 0 and must not reach the division.
    EXPECT_DOUBLE_EQ(timer_ratio(0, 10.0), 0.0);
    EXPECT_DOUBLE_EQ(timer_ratio(-5, 10.0), 0.0);
}

TEST(TimerFigures, BarOfTheDefaultTimerBox) {
    const TimerBar full = timer_bar(TIMER_BOX, 1.0);
    // The bar takes the middle third of the height, 90 of 270 from 558 + 90 = 648, with 27 pixels
    // free on either side.
    EXPECT_EQ(full.bar, wxRect(1291, 648, 234, 90));
    ASSERT_TRUE(full.fill);
    // The fill sits 2 pixels inside the bar all round, so a full one is 234 - 4 = 230 wide and
    // half of it 115.
    EXPECT_EQ(*full.fill, wxRect(1293, 650, 230, 86));
    EXPECT_EQ(*timer_bar(TIMER_BOX, 0.5).fill, wxRect(1293, 650, 115, 86));
    // Below one pixel of fill there is none, though time remains.
    EXPECT_FALSE(timer_bar(TIMER_BOX, 1.0 / 231).fill);
    EXPECT_FALSE(timer_bar(TIMER_BOX, 0.0).fill);
    // In a low box the bar keeps a margin of 8 and a height of 22, so it ends at 32, past the
    // box's bottom at 30.
    EXPECT_EQ(timer_bar(wxRect(0, 0, 100, 30), 1.0).bar, wxRect(8, 10, 84, 22));
}

TEST(TimerFigures, DiscOfTheDefaultTimerBoxAndOfATinyOne) {
    const TimerDisc disc = timer_disc(TIMER_BOX);
    // The disc is centred in the box: 1264 + 144 = 1408 and 558 + 135 = 693. The radius is half of
    // 226 less 3, which gives 110.
    EXPECT_EQ(disc.circle, wxRect(1295, 580, 226, 226));
    EXPECT_DOUBLE_EQ(disc.cx, 1408.0);
    EXPECT_DOUBLE_EQ(disc.cy, 693.0);
    EXPECT_DOUBLE_EQ(disc.radius, 110.0);
    const TimerDisc tiny = timer_disc(wxRect(0, 0, 20, 20));
    // The diameter does not fall below 10, which leaves 5 - 3 = 2 for the radius.
    EXPECT_EQ(tiny.circle, wxRect(5, 5, 10, 10));
    EXPECT_DOUBLE_EQ(tiny.radius, 2.0);
    // A disc larger than its box starts left of it (rounded down).
    EXPECT_EQ(timer_disc(wxRect(0, 0, 5, 40)).circle, wxRect(-3, 15, 10, 10));
}

TEST(TimerFigures, DigitalTextRoundsHalfToEven) {
    struct Case {
        double remaining;
        const char* text;
    };
    // Halves go to the even second: 0.5 and 2.5 go down to 0 and 2, while 1.5 and 3.5 go up to 2
    // and 4. Rounding comes before the split into minutes, so 59.6 reads 1:00 and not 0:60.
    // Minutes run on past 59, as there is no hour field.
    for (const Case& c : {Case{0.4, "0:00"}, Case{0.5, "0:00"}, Case{1.5, "0:02"},
                          Case{2.5, "0:02"}, Case{3.5, "0:04"}, Case{59.6, "1:00"},
                          Case{299.5, "5:00"}, Case{3600, "60:00"}, Case{10859, "180:59"}}) {
        EXPECT_EQ(digital_timer_text(c.remaining), c.text) << c.remaining;
    }
}

TEST(TimerFigures, DigitalPointSizeByHeightAndWidthPerCharacter) {
    // The same box gives smaller type for longer text, so a timer of an hour or more still fits
    // the width. The two small and large boxes below end at the limits, 14 and 120.
    EXPECT_EQ(digital_point_size(TIMER_BOX, 4), 104);
    EXPECT_EQ(digital_point_size(TIMER_BOX, 5), 83);
    EXPECT_EQ(digital_point_size(TIMER_BOX, 6), 69);
    EXPECT_EQ(digital_point_size(wxRect(0, 0, 20, 10), 4), 14);
    EXPECT_EQ(digital_point_size(wxRect(0, 0, 2000, 1000), 4), 120);
}

TEST(TimerFigures, DigitalTextIsCentredButNeverLeftOfOrAboveTheBox) {
    // The free width of 59 is halved to 29, and 10 + 29 = 39. Text larger than the box starts at
    // the box's corner and runs over to the right and below.
    EXPECT_EQ(digital_text_position(wxRect(10, 20, 100, 50), {41, 20}), wxPoint(39, 35));
    EXPECT_EQ(digital_text_position(wxRect(10, 20, 100, 50), {300, 80}), wxPoint(10, 20));
}

TEST(Hourglass, WorkedExamplesOfTheDefaultTimerBox) {
    // With all the time left the upper sand fills the top half and the pile is a single point on
    // the floor. The stream still has a least length of 6, from 693 to 699.
    const Hourglass full = hourglass(TIMER_BOX, 1.0, true);
    EXPECT_EQ(full.glass, wxRect(1286, 580, 244, 226));
    EXPECT_EQ(full.cx, 1408);
    EXPECT_EQ(full.top_y, 580);
    EXPECT_EQ(full.neck_y, 693);
    EXPECT_EQ(full.bot_y, 806);
    EXPECT_EQ(full.pen_width, 4);
    EXPECT_EQ(full.upper_sand, (std::array<wxPoint, 3>{{{1286, 580}, {1530, 580}, {1408, 693}}}));
    EXPECT_EQ(full.pile, (std::array<wxPoint, 3>{{{1408, 806}, {1408, 806}, {1408, 806}}}));
    EXPECT_EQ(full.stream, std::pair(wxPoint(1408, 693), wxPoint(1408, 699)));

    const Hourglass half = hourglass(TIMER_BOX, 0.5, true);
    // The upper sand shrinks evenly toward the neck: half of 113 leaves a surface 56 above it, at
    // 637, with a half width of 60 out of 122.
    EXPECT_EQ(half.upper_sand, (std::array<wxPoint, 3>{{{1348, 637}, {1468, 637}, {1408, 693}}}));
    // The pile rises by the same 56 to 750, but its base spreads faster than it rises: 86 of 122
    // to each side.
    EXPECT_EQ(half.pile, (std::array<wxPoint, 3>{{{1322, 806}, {1494, 806}, {1408, 750}}}));
    EXPECT_EQ(half.stream, std::pair(wxPoint(1408, 693), wxPoint(1408, 749)));

    const Hourglass quarter = hourglass(TIMER_BOX, 0.25, true);
    EXPECT_EQ(quarter.upper_sand[0], wxPoint(1378, 665));
    EXPECT_EQ(quarter.pile, (std::array<wxPoint, 3>{{{1303, 806}, {1513, 806}, {1408, 722}}}));
    // The length of the stream follows the time gone, three quarters of 113, so it ends 84 below
    // the neck and inside the pile, whose tip is at 722.
    EXPECT_EQ(quarter.stream->second, wxPoint(1408, 777));

    const Hourglass empty = hourglass(TIMER_BOX, 0.0, false);
    // At zero the upper sand has shrunk into the neck, and the pile fills the lower half up to it.
    EXPECT_EQ(empty.upper_sand, (std::array<wxPoint, 3>{{{1408, 693}, {1408, 693}, {1408, 693}}}));
    EXPECT_EQ(empty.pile, (std::array<wxPoint, 3>{{{1286, 806}, {1530, 806}, {1408, 693}}}));
    EXPECT_FALSE(empty.stream);
    // A paused timer has sand left but no stream, so the running flag decides this and not the
    // ratio.
    EXPECT_FALSE(hourglass(TIMER_BOX, 0.5, false).stream);
}

TEST(Hourglass, WholeBoardTallAndTinyBoxes) {
    const Hourglass board = hourglass(wxRect(0, 0, 1600, 900), 0.5, true);
    // The inset of 75 is the same on all sides, though the box is much wider than high.
    EXPECT_EQ(board.glass, wxRect(75, 75, 1450, 750));
    EXPECT_EQ(board.pen_width, 15);
    EXPECT_EQ(board.upper_sand, (std::array<wxPoint, 3>{{{439, 263}, {1161, 263}, {800, 450}}}));
    EXPECT_EQ(board.pile, (std::array<wxPoint, 3>{{{288, 825}, {1312, 825}, {800, 638}}}));
    EXPECT_EQ(board.stream, std::pair(wxPoint(800, 450), wxPoint(800, 637)));

    const Hourglass tall = hourglass(wxRect(0, 0, 100, 300), 1.0, false);
    EXPECT_EQ(tall.glass, wxRect(8, 8, 84, 284));
    EXPECT_EQ(tall.neck_y, 150);

    const Hourglass tiny = hourglass(wxRect(0, 0, 16, 16), 1.0, false);
    // The inset of 8 on either side would leave nothing of 16 pixels, so the glass keeps 10 and
    // reaches past the box to 18. The pen likewise stays at 2.
    EXPECT_EQ(tiny.glass, wxRect(8, 8, 10, 10));
    EXPECT_EQ(tiny.pen_width, 2);
}

}  // namespace
}  // namespace lumora
