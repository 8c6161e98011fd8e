// What pupils can read on the board export's pixels: digits inside their box, shaped scripts,
// Windows line ends, lamps told apart without colour, scoreboard halves kept apart.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dcmemory.h>

#include "components/components.h"
#include "services/export/board_export.h"
#include "services/layout/layout.h"
#include "services/layout/simple_text_contract.h"
#include "support/board_bitmaps.h"
#include "support/wx_printers.h"
#include "ui/presentation/board_canvas.h"
#include "ui/presentation/canvas_figures.h"
#include "ui/presentation/canvas_support.h"

namespace lumora {
namespace {

using testing::CanvasFrame;
using testing::differing_pixels;
using testing::pixel;
using testing::placed;
using testing::Rgb;
using testing::WHITE;

// Placement fractions, reference bitmaps and the export all use this one size, so a pixel
// rectangle handed to a component is the same rectangle in the exported picture.
const wxSize BOARD(EXPORT_WIDTH, EXPORT_HEIGHT);

// The smallest rectangle holding every pixel that is not white; empty when there is none.
wxRect ink_box(const wxImage& image) {
    // Both edges start past the opposite side of the image, so the first inked pixel sets all
    // four, and right stays -1 only when nothing is inked.
    int left = image.GetWidth();
    int top = image.GetHeight();
    int right = -1;
    int bottom = -1;
    for (int y = 0; y < image.GetHeight(); ++y) {
        for (int x = 0; x < image.GetWidth(); ++x) {
            if (pixel(image, x, y) != WHITE) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    // The two-corner constructor counts both corners as inside, so a single inked pixel at (5, 7)
    // gives a 1 x 1 rectangle there, not an empty one.
    return right < 0 ? wxRect() : wxRect(wxPoint(left, top), wxPoint(right, bottom));
}

// The relative luminance of an sRGB colour, as contrast ratios are worked out from it.
double luminance(const Rgb& c) {
    // Undoes the sRGB transfer curve for one channel of 0 to 255. Values up to 10 (10 / 255 =
    // 0.039) take the straight part, and from 11 (0.043) the power curve applies.
    auto linear = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so black gives 0 and white gives 1; pure green alone gives 0.7152.
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

// Ordering the two luminances makes the arguments interchangeable and the ratio at least 1. White
// against black is 1.05 / 0.05 = 21, and equal colours give 1.
double contrast(double a, double b) {
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// One canvas serves every export in a test: each call to exported() replaces its board first, so a
// test can compare several pictures without building a new frame. The frame's own 400 x 300 size
// is separate from the size the pictures are rendered at.
class LegibleBoard : public ::testing::Test {
protected:
    LegibleBoard() : view(wxSize(400, 300), std::make_shared<Board>()) {}

    // The board export's picture of the components.
    wxImage exported(std::vector<ComponentPtr> components) {
        view->set_board(std::make_shared<Board>(std::move(components)));
        return view->render_bitmap(EXPORT_WIDTH, EXPORT_HEIGHT).ConvertToImage();
    }

    wxImage exported_text(const std::string& text, const wxRect& rect,
                          Fields named = Fields::object()) {
        // Fixed at 28 over whatever the caller passed, because whole_string() draws its reference
        // at 28 and the pictures are compared pixel for pixel.
        named["font_size"] = 28;
        return exported({std::make_shared<TextComponent>(text, placed(rect, BOARD, named))});
    }

    CanvasFrame<> view;
};

// ---- The digital timer -----------------------------------------------------------------------

// The place a new timer starts at.
const wxRect DEFAULT_TIMER(1264, 558, 288, 270);

TEST_F(LegibleBoard, DigitalTimerInkStaysInsideItsBox) {
    struct Case {
        double seconds;
        wxRect box;
    };
    // The boxes press on the fit from different sides: 80 x 45 is tight both ways, 1520 x 45 is
    // limited by its height, and 200 x 700 by its width. 10859 seconds is 3 h 0 min 59 s, the
    // longest time here.
    const Case cases[] = {
        {300, DEFAULT_TIMER},       {150, DEFAULT_TIMER},       {3600, DEFAULT_TIMER},
        {10859, DEFAULT_TIMER},     {10859, {40, 40, 80, 45}},  {10859, {40, 40, 1600 - 80, 45}},
        {3600, {100, 100, 200, 900 - 200}},
    };
    for (const Case& c : cases) {
        auto timer = std::make_shared<TimerComponent>(
            static_cast<std::int64_t>(c.seconds),
            placed(c.box, BOARD, Fields{{"visual_style", "digital"}}));
        const wxRect ink = ink_box(exported({timer}));
        SCOPED_TRACE(digital_timer_text(c.seconds));
        // A blank picture is reported as such here, before the containment check is given an empty
        // rectangle.
        ASSERT_FALSE(ink.IsEmpty());
        EXPECT_TRUE(c.box.Contains(ink))
            << ::testing::PrintToString(ink) << " in " << ::testing::PrintToString(c.box);
    }
}

TEST_F(LegibleBoard, DigitalTimerTextFitsEveryBoxTheWholeRange) {
    // The properties allow boxes from 5% to the whole board; digits are all as wide as one
    // another, so the longest time of each length stands for its length.
    wxBitmap bitmap(BOARD, 32);
    wxMemoryDC dc(bitmap);
    DcMeasurer measurer(dc);
    const double times[] = {0, 599, 600, 3599, 3600, 10859};
    // Steps of 38 from 80 land exactly on 1600, and steps of 45 reach 900, so both extremes are
    // measured: 41 widths by 20 heights, with six times in each box.
    for (int width = 80; width <= 1600; width += 38) {
        for (int height = 45; height <= 900; height += 45) {
            const wxRect box(0, 0, width, height);
            for (double seconds : times) {
                const std::string text = digital_timer_text(seconds);
                const int size = digital_timer_point_size(measurer, box, text);
                // The size from the box and the character count is an upper limit; measuring the
                // real text may only bring it down.
                EXPECT_LE(size, digital_point_size(box, text.size()));
                // The measurer keeps a current font, so the size under test must be set before the
                // extent is taken.
                measurer.set_font(plain_font(size, true));
                const wxSize extent = measurer.text_extent(text::to_u32(text));
                EXPECT_LE(extent.GetWidth(), width) << text << " in " << ::testing::PrintToString(box) << " at " << size;
                EXPECT_LE(extent.GetHeight(), height) << text << " in " << ::testing::PrintToString(box) << " at " << size;
            }
        }
    }
}

// ---- Shaped text -----------------------------------------------------------------------------

const wxRect TEXT_BOX(100, 100, 900, 400);

// What the toolkit draws for the whole text on one line at the text box's first line.
wxImage whole_string(const std::string& text, const wxRect& rect, bool bold = false) {
    // The probe is never placed or drawn. It only carries size and weight to font_for_text(), so
    // the reference gets its font by the same choice as a text component.
    TextComponent probe(text);
    probe.font_size = 28;
    probe.bold = bold;
    wxBitmap bitmap(BOARD, 32);
    {
        // The inner block ends the memory DC before the bitmap is converted, since a bitmap should
        // not be read while still selected into a DC.
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetFont(font_for_text(probe));
        dc.SetTextForeground(*wxBLACK);
        // A single call for the whole string leaves joining and right-to-left order to the
        // toolkit, and the padding puts it where the component's first line begins.
        dc.DrawText(wxString::FromUTF8(text), rect.x + TEXT_PADDING, rect.y + TEXT_PADDING);
    }
    return bitmap.ConvertToImage();
}

TEST_F(LegibleBoard, DecomposedAccentIsDrawnOnItsLetter) {
    // "Cafe" + a combining acute is drawn as "Café" with its precomposed letter.
    const wxImage decomposed = exported_text("Cafe\u0301 au lait", TEXT_BOX);
    EXPECT_EQ(differing_pixels(decomposed, exported_text("Caf\u00e9 au lait", TEXT_BOX)), 0);
    // The comparison above would also pass if both spellings were drawn wrong alike; this one ties
    // the picture to the toolkit's own.
    EXPECT_EQ(differing_pixels(decomposed, whole_string("Cafe\u0301 au lait", TEXT_BOX)), 0);
}

TEST_F(LegibleBoard, JoiningAndReorderingScriptsAreDrawnAsTheToolkitDrawsTheWholeString) {
    const char* const texts[] = {
        "\u0645\u0631\u062d\u0628\u0627",                                // Arabic, one word
        "\u0645\u0631\u062d\u0628\u0627 \u0628\u0643\u0645",             // Arabic, two words
        "\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd",             // Hebrew
        "Caf\u00e9 \u0645\u0631\u062d\u0628\u0627 \u0628\u0643\u0645 ok",  // both directions
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        // The whole board is compared, so a stray mark outside the text box fails as well.
        EXPECT_EQ(differing_pixels(exported_text(text, TEXT_BOX), whole_string(text, TEXT_BOX)), 0);
    }
}

TEST_F(LegibleBoard, QuestionListAndRevealShapeTheirTextToo) {
    const std::string arabic = "\u0645\u0631\u062d\u0628\u0627";
    auto question = std::make_shared<QuestionComponent>(
        arabic, placed(TEXT_BOX, BOARD, Fields{{"font_size", 28}}));
    auto reveal = std::make_shared<RevealComponent>(placed(
        TEXT_BOX, BOARD, Fields{{"prompt", arabic}, {"font_size", 28}, {"revealed", false}}));
    // Both draw bold; the card's border lies outside the first line's band.
    const wxRect line(TEXT_BOX.x + 2, TEXT_BOX.y + 2, TEXT_BOX.width - 4, 60);
    const wxImage bold = whole_string(arabic, TEXT_BOX, true);
    // Both pictures are cropped to the same band, 896 x 60 pixels starting at (102, 102), which
    // leaves the card's border out of the comparison.
    EXPECT_EQ(differing_pixels(exported({question}).GetSubImage(line), bold.GetSubImage(line)), 0);
    EXPECT_EQ(differing_pixels(exported({reveal}).GetSubImage(line), bold.GetSubImage(line)), 0);
    auto list = std::make_shared<ListComponent>(
        placed(TEXT_BOX, BOARD, Fields{{"items", Fields::array({"Cafe\u0301"})}, {"font_size", 28}}));
    // The item is given decomposed and the reference precomposed, so this covers composition
    // together with the bullet and space put before it.
    EXPECT_EQ(differing_pixels(exported({list}), whole_string("\u2022 Caf\u00e9", TEXT_BOX)), 0);
}

TEST_F(LegibleBoard, LatinTextKeepsItsGlyphByGlyphPlaces) {
    // One piece a code point, as before: what the layout gives is what the picture shows.
    wxBitmap bitmap(BOARD, 32);
    wxMemoryDC dc(bitmap);
    TextComponent text("Fix the fjord, \u201cfine\u201d \u2014 na\u00efve \u00e6sir!",
                       placed(TEXT_BOX, BOARD, Fields{{"font_size", 28}}));
    const TextLayout layout = layout_text(dc, text, TEXT_BOX);
    // The count is of code points, not UTF-8 bytes. It must hold before the loop, which takes the
    // index of a glyph as its code point's index.
    ASSERT_EQ(layout.glyphs.size(), text::to_u32(text.text).size());
    for (std::size_t i = 0; i < layout.glyphs.size(); ++i) {
        // Positions count code points too: the "f" of "fine" is at 16, though the three-byte
        // quotation mark before it puts it at byte 18. A joined "fi" or "fj" would show up as a
        // length other than 1.
        EXPECT_EQ(layout.glyphs[i].position, static_cast<std::int64_t>(i));
        EXPECT_EQ(layout.glyphs[i].length, 1);
    }
}

// ---- Line ends -------------------------------------------------------------------------------

TEST_F(LegibleBoard, CarriageReturnsBreakALineOnceAsALineFeedDoes) {
    // The reference has four lines. If "\r\n" broke twice, the first variant would come out as
    // seven, with a blank line between each pair of words.
    const wxImage feeds = exported_text("one\ntwo\nthree\nfour", TEXT_BOX);
    for (const char* text : {"one\r\ntwo\r\nthree\r\nfour", "one\rtwo\rthree\rfour",
                             "one\r\ntwo\rthree\nfour"}) {
        EXPECT_EQ(differing_pixels(exported_text(text, TEXT_BOX), feeds), 0);
    }
    // A table's cells and the layout's line count agree; the stored text keeps its bytes.
    auto crlf = std::make_shared<TableComponent>(TableRows{{"a\r\nb", "c\rd"}},
                                                 placed(TEXT_BOX, BOARD));
    auto lf = std::make_shared<TableComponent>(TableRows{{"a\nb", "c\nd"}}, placed(TEXT_BOX, BOARD));
    EXPECT_EQ(differing_pixels(exported({crlf}), exported({lf})), 0);
    // Line ends are evened out for drawing only; the component still holds what it was given after
    // being exported.
    EXPECT_EQ(crlf->rows[0][0], "a\r\nb");
    wxBitmap bitmap(BOARD, 32);
    wxMemoryDC dc(bitmap);
    TextComponent text("one\r\ntwo\r\n", placed(TEXT_BOX, BOARD));
    // The closing "\r\n" opens an empty third line, so two breaks make three lines.
    EXPECT_EQ(layout_text(dc, text, TEXT_BOX).line_count, 3);
    EXPECT_EQ(text.text, "one\r\ntwo\r\n");
}

// ---- Traffic light ---------------------------------------------------------------------------

TEST_F(LegibleBoard, LitLampStandsOutFromTheUnlitOnesInGreyscale) {
    const wxRect box(160, 90, 320, 720);
    for (TrafficLightState state :
         {TrafficLightState::Red, TrafficLightState::Amber, TrafficLightState::Green}) {
        auto light = std::make_shared<TrafficLightComponent>(placed(box, BOARD));
        light->state = state;
        const wxImage image = exported({light});
        // Geometry and expected colours come from the layout for the same box and state, so the
        // sampling follows the lamps if their places change.
        const auto lamps = traffic_light_lamps(box, state);
        // The lightest grey inside each lamp.
        std::vector<double> lightest;
        for (const Lamp& lamp : lamps) {
            double most = 0;
            // Sampling stops two pixels inside the rim, which keeps the blended edge and the
            // surroundings out. For a radius of 50, offsets run from -48 to 48, and the circle
            // test below drops the square's corners.
            for (int dy = -lamp.radius + 2; dy <= lamp.radius - 2; ++dy) {
                for (int dx = -lamp.radius + 2; dx <= lamp.radius - 2; ++dx) {
                    if (dx * dx + dy * dy <= (lamp.radius - 2) * (lamp.radius - 2)) {
                        most = std::max(most, luminance(pixel(image, lamp.centre.x + dx,
                                                              lamp.centre.y + dy)));
                    }
                }
            }
            lightest.push_back(most);
            // Each lamp keeps its colour at its centre.
            EXPECT_EQ(pixel(image, lamp.centre.x, lamp.centre.y),
                      (Rgb{lamp.colour.Red(), lamp.colour.Green(), lamp.colour.Blue()}));
        }
        // Lamps are indexed red, amber, green, the order in which their lightest values were
        // collected.
        const std::size_t lit = static_cast<std::size_t>(state == TrafficLightState::Red     ? 0
                                                          : state == TrafficLightState::Amber ? 1
                                                                                              : 2);
        for (std::size_t i = 0; i < 3; ++i) {
            if (i != lit) {
                // The lightest points are compared, not the centres, which keep their own colours.
                // If the lit lamp reaches white (1.0), an unlit one may go no higher than 0.30, as
                // 1.05 / 0.35 = 3.
                EXPECT_GE(contrast(lightest[lit], lightest[i]), 3.0)
                    << "lamp " << i << " with lamp " << lit << " lit";
            }
        }
    }
}

// ---- Scoreboard ------------------------------------------------------------------------------

TEST_F(LegibleBoard, NarrowScoreboardKeepsItsScoresApart) {
    const wxRect box(400, 200, 120, 180);
    auto board = std::make_shared<ScoreboardComponent>(placed(
        box, BOARD, Fields{{"left_name", "A"}, {"right_name", "B"}, {"left_score", 12},
                           {"right_score", 7}}));
    const wxImage image = exported({board});
    const auto specs = simple_text_specs(*board, box);
    const wxRect left = specs[0].rect();
    // GetRight() is the last column inside the left half, so the gaps below are counted from that
    // pixel.
    const int divider = left.GetRight();
    // The score's line, below the name's.
    const wxRect band(box.x + 4, box.y + box.height / 3, box.width - 8, box.height / 2);
    // Looks only at the rows of the band, 260 to 349 for this box, so the names above cannot count
    // as ink.
    auto column_has_ink = [&](int x) {
        for (int y = band.y; y <= band.GetBottom(); ++y) {
            if (pixel(image, x, y) != WHITE) {
                return true;
            }
        }
        return false;
    };
    // "12" is cut short of the divider, with blank board on both sides of the divider.
    for (int x = divider - SIMPLE_TEXT_INSET + 1; x < divider - 1; ++x) {
        EXPECT_FALSE(column_has_ink(x)) << x;
    }
    // Starting at divider + 3, after a left check that ends at divider - 2, leaves four columns
    // unchecked for the dividing line itself.
    for (int x = divider + 3; x < divider + SIMPLE_TEXT_INSET; ++x) {
        EXPECT_FALSE(column_has_ink(x)) << x;
    }
    // Both scores are drawn.
    auto ink_between = [&](int from, int to) {
        for (int x = from; x < to; ++x) {
            if (column_has_ink(x)) {
                return true;
            }
        }
        return false;
    };
    // Without these two checks, a board that dropped its scores would pass the blank-gap checks
    // above.
    EXPECT_TRUE(ink_between(left.x + SIMPLE_TEXT_INSET, divider - SIMPLE_TEXT_INSET));
    // The upper end is exclusive, so the search stops at column 516 and the box's right edge at
    // 519 cannot pass for a score.
    EXPECT_TRUE(ink_between(divider + SIMPLE_TEXT_INSET, box.GetRight() - 2));
}

}  // namespace
}  // namespace lumora
