/*
 * Draws boards into bitmaps and checks the pixels, covering bitmap sizes, selection marks,
 * component colours, clipping and text. The fixture's draw puts the given components on a fresh
 * board, renders it through the canvas and returns an image to sample. Where a sample point
 * depends on measured text or figure geometry, the test calls the same layout function with the
 * same rectangle and surface size as the drawing. The two must agree, or the sampled pixels would
 * belong to something else.
 */
#include <optional>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dcmemory.h>

#include "core/errors.h"
#include "components/visit.h"
#include "core/sources.h"
#include "services/layout/layout.h"
#include "support/wx_printers.h"
#include "ui/presentation/board_canvas.h"
#include "ui/presentation/canvas_figures.h"
#include "ui/presentation/canvas_support.h"

namespace lumora {
namespace {

using testing::all_colour;
using testing::CanvasFrame;
using testing::has_colour;
using testing::pixel;
using testing::placed;
using testing::Rgb;
using testing::SELECTION;
using testing::WHITE;

// The pixel positions in these tests hold only at this size: make() places components against it,
// and draw() renders at it unless told otherwise.
const wxSize RENDER_SURFACE(800, 450);
constexpr Rgb BLACK{0, 0, 0};

class RenderBoard : public ::testing::Test {
protected:
    // The canvas window is 400 by 300, unlike the surfaces drawn, so a bitmap that took its size
    // from the window would fail.
    RenderBoard() : view(wxSize(400, 300), std::make_shared<Board>()) {}

    // Each call replaces the whole board, so nothing from an earlier drawing remains. The image
    // holds three bytes a pixel, which the byte comparisons below count on.
    wxImage draw(std::vector<ComponentPtr> components, wxSize size = RENDER_SURFACE) {
        view->set_board(std::make_shared<Board>(std::move(components)));
        const wxBitmap bitmap = view->render_bitmap(size.GetWidth(), size.GetHeight());
        return bitmap.ConvertToImage();
    }

    template <typename T>
    std::shared_ptr<T> make(const wxRect& rect, Fields named = Fields::object()) {
        // Turns a pixel rectangle on the render surface into the component's position fields,
        // together with any named fields.
        return std::make_shared<T>(placed(rect, RENDER_SURFACE, std::move(named)));
    }

    CanvasFrame<> view;
};

TEST_F(RenderBoard, AnEmptyBoardIsWhiteAndTheBitmapKeepsItsLeastSize) {
    const wxImage empty = draw({}, wxSize(37, 21));
    EXPECT_EQ(empty.GetSize(), wxSize(37, 21));
    EXPECT_TRUE(all_colour(empty, WHITE, wxRect(0, 0, 37, 21)));
    // Each side has its own minimum, 16 wide and 9 high: 10 becomes 16 while 900 stays. Fractions
    // are cut, not rounded, so 100.7 by 50.9 gives 100 by 50.
    EXPECT_EQ(view->render_bitmap(10, 900).GetSize(), wxSize(16, 900));
    EXPECT_EQ(view->render_bitmap(0, 0).GetSize(), wxSize(16, 9));
    EXPECT_EQ(view->render_bitmap(100.7, 50.9).GetSize(), wxSize(100, 50));
    EXPECT_EQ(view->render_bitmap().GetSize(), wxSize(1600, 900));
    EXPECT_EQ(view->render_bitmap().GetDepth(), 32);
}

TEST_F(RenderBoard, ABitmapTheToolkitCannotMakeIsRefusedInWords) {
    // The second width does not fit in an int, so it has to be caught while still a double;
    // converting it first would be undefined behaviour.
    for (double width : {40000.0, 1e12}) {
        try {
            view->render_bitmap(width, 900);
            // Reached only if nothing was thrown. An exception of another type leaves the test
            // body and fails it as well.
            ADD_FAILURE() << width;
        } catch (const ValueError& error) {
            EXPECT_STREQ(error.what(), "The board image could not be created.");
        }
    }
    // Here the area is the problem: 400 million pixels at four bytes each need 1.6 billion bytes.
    EXPECT_THROW(view->render_bitmap(20000, 20000), ValueError);
}

TEST_F(RenderBoard, TheSelectionShowsOnlyWhenAskedForAndNeverInTheExport) {
    // At 1600 by 900 these fractions give x = 80, y = 45, a width of 1440 and a height of 198, so
    // the right edge is at 1520 and the bottom at 243. The selection checks below use these
    // numbers.
    auto question = std::make_shared<QuestionComponent>(
        Fields{{"x", 0.05}, {"y", 0.05}, {"width", 0.9}, {"height", 0.22}});
    view->set_board(std::make_shared<Board>(std::vector<ComponentPtr>{question}));
    view->set_selected(question->id);
    // The question is already selected here, so the export has to leave the selection out by
    // itself.
    const wxImage exported = view->render_bitmap(1600, 900).ConvertToImage();
    EXPECT_FALSE(has_colour(exported, SELECTION));
    const wxImage plain = testing::rendered(view.canvas(), wxSize(1600, 900), false);
    EXPECT_FALSE(has_colour(plain, SELECTION));
    const wxImage editor = testing::rendered(view.canvas(), wxSize(1600, 900), true);
    // A solid 20 by 20 square ending at the corner (1520, 243). The next check looks for the
    // outline in a four-pixel strip along the left edge.
    EXPECT_TRUE(all_colour(editor, SELECTION, wxRect(1500, 223, 20, 20)));
    EXPECT_TRUE(has_colour(editor, SELECTION, wxRect(80, 45, 4, 198)));
    // An id that matches nothing draws no decoration.
    view->set_selected(std::string("nothing"));
    EXPECT_FALSE(has_colour(testing::rendered(view.canvas(), wxSize(1600, 900), true), SELECTION));
}

TEST_F(RenderBoard, EachKindShowsItsColoursInside) {
    ScopedSources saved;
    double now = 50.0;
    // The clock reads a local variable by reference, so timers can be advanced without waiting,
    // but it must not be read after this test ends.
    sources().monotonic = [&] { return now; };
    // Starts the timer, then moves the shared clock on. The clock is not moved back, so a second
    // use would also age the first timer.
    auto running = [&](std::shared_ptr<TimerComponent> timer, double elapsed) {
        timer->start();
        now += elapsed;
        return timer;
    };
    const wxRect box(100, 50, 288, 270);
    struct Case {
        const char* what;
        ComponentPtr component;
        wxPoint inside;
        Rgb colour;
    };
    const wxRect light(100, 50, 100, 300);
    const wxRect progress(100, 50, 400, 200);
    using Light = TrafficLightComponent;
    using Progress = ProgressComponent;
    using Timer = TimerComponent;
    // Points are in surface pixels and lie well inside each figure. The sand timer has run 50 of
    // its 100 seconds when drawn, so sand is still left in the upper half. With 0 seconds
    // remaining, the pile is sampled near the bottom instead. Progress is sampled near both ends,
    // one point in the fill and one in the track, so its default value must lie between them.
    const std::vector<Case> cases = {
        {"housing", make<Light>(light), {110, 100}, {45, 45, 45}},
        {"unlit lamp", make<Light>(light), {150, 110}, {105, 105, 105}},
        {"lit lamp", make<Light>(light), {150, 290}, {45, 170, 70}},
        {"progress fill", make<Progress>(progress), {150, 230}, {80, 150, 230}},
        {"progress track", make<Progress>(progress), {450, 230}, {235, 235, 235}},
        {"bar fill", make<Timer>(box, {{"visual_style", "bar"}}), {200, 190}, {70, 140, 220}},
        {"sector", make<Timer>(box, {{"visual_style", "circle"}}), {244, 150}, {90, 180, 120}},
        {"upper sand", running(make<Timer>(box, {{"duration_seconds", 100}}), 50), {244, 170},
         {205, 160, 60}},
        {"pile", make<Timer>(box, {{"remaining_seconds", 0}}), {244, 270}, {205, 160, 60}},
    };
    for (const Case& c : cases) {
        const wxImage image = draw({c.component});
        EXPECT_EQ(pixel(image, c.inside.x, c.inside.y), c.colour) << c.what;
    }
}

TEST_F(RenderBoard, TableCellsAreShadedByHeadingAndHighlight) {
    auto table = make<TableComponent>(
        wxRect(100, 50, 400, 300),
        {{"rows", Fields::array({Fields::array({"A", "B"}), Fields::array({"1", "2"}),
                                 Fields::array({"3", "4"})})}});
    // Arguments are row and column from zero. One body cell and one heading cell are marked, to
    // show that the highlight wins over the heading's grey.
    table->toggle_cell_highlight(1, 1);
    table->toggle_cell_highlight(0, 1);
    const wxImage image = draw({table});
    // Layout measures text and so needs a device context; a small scratch bitmap is enough. The
    // 800 by 450 passed below must match the drawn surface, or the cell rectangles would not fit
    // the image.
    wxBitmap scratch(10, 10);
    wxMemoryDC dc(scratch);
    const TableLayout layout = layout_table(dc, *table, component_rect(*table, 800, 450));
    auto inside = [&](int row, int column) {
        for (const auto& cell : layout.cells) {
            if (cell.row == row && cell.column == column) {
                // Near the bottom right corner, but far enough in to miss the border and the short
                // text.
                return pixel(image, cell.rect.GetRight() - 3, cell.rect.GetBottom() - 3);
            }
        }
        // Equals no real colour, so a cell missing from the layout fails the comparison.
        return Rgb{-1, -1, -1};
    };
    EXPECT_EQ(inside(0, 0), (Rgb{230, 230, 230}));
    EXPECT_EQ(inside(0, 1), (Rgb{255, 245, 140}));
    EXPECT_EQ(inside(1, 1), (Rgb{255, 245, 140}));
    EXPECT_EQ(inside(1, 0), WHITE);
    EXPECT_EQ(inside(2, 1), WHITE);
    // An empty table draws nothing at all.
    EXPECT_TRUE(
        all_colour(draw({make<TableComponent>(wxRect(100, 50, 400, 300),
                                              {{"rows", Fields::array({Fields::array()})}})}),
                   WHITE, wxRect(RENDER_SURFACE)));
}

TEST_F(RenderBoard, NoDrawingLeaksItsBrushOrClipIntoTheNext) {
    // A bar with no time left is only an outline, so a brush left over from the previous drawing
    // would show inside it.
    auto finished = [&](const wxRect& r) {
        return make<TimerComponent>(r, {{"visual_style", "bar"}, {"remaining_seconds", 0}});
    };
    // Computed from the same rectangle as the timer drawn below, with nothing left, so both sample
    // points follow the real bar.
    const TimerBar bar = timer_bar(wxRect(450, 50, 288, 270), 0.0);
    const wxPoint middle(bar.bar.x + bar.bar.width / 2, bar.bar.y + bar.bar.height / 2);
    auto text = make<TextComponent>(
        wxRect(100, 300, 300, 100),
        {{"text", "Marked"}, {"spans", {{{"start", 0}, {"end", 6}, {"background", "#00ff00"}}}}});
    for (const ComponentPtr& before :
         std::vector<ComponentPtr>{make<TrafficLightComponent>(wxRect(100, 50, 100, 300)),
                                   make<ProgressComponent>(wxRect(100, 50, 300, 200)), text,
                                   make<ScoreboardComponent>(wxRect(100, 50, 300, 200)),
                                   make<TableComponent>(wxRect(100, 50, 300, 200))}) {
        // The other component is drawn first. A leaked brush would colour the middle of the bar,
        // and a leaked clip would remove its top edge, since the timer lies outside the first
        // component's rectangle.
        const wxImage image = draw({before, finished(wxRect(450, 50, 288, 270))});
        EXPECT_EQ(pixel(image, middle.x, middle.y), WHITE) << before->kind;
        EXPECT_EQ(pixel(image, middle.x, bar.bar.y), BLACK) << before->kind;
    }
}

TEST_F(RenderBoard, HighlightsFillEveryCharacterBoxBlanksIncluded) {
    auto text = make<TextComponent>(
        wxRect(50, 50, 600, 200),
        {{"text", "big  word"},
         {"spans",
          {{{"start", 0}, {"end", 9}, {"background", "#ffff00"}, {"foreground", "#ff0000"}}}}});
    const wxImage image = draw({text});
    wxBitmap scratch(10, 10);
    wxMemoryDC dc(scratch);
    const TextLayout layout = layout_text(dc, *text, component_rect(*text, 800, 450));
    ASSERT_EQ(layout.glyphs.size(), 9u);
    // The text is "big  word", so index 3 is the first of the two spaces. Its whole box must be
    // yellow although no letter is drawn there.
    const GlyphLayout& blank = layout.glyphs[3];
    EXPECT_TRUE(
        all_colour(image, {255, 255, 0}, wxRect(blank.x, blank.y, blank.width, blank.height)));
    const GlyphLayout& b = layout.glyphs[0];
    // Letter edges are blended with the background, so a nearly red pixel is accepted instead of
    // an exact match.
    bool red = false;
    for (int y = b.y; y < b.y + b.height; ++y) {
        for (int x = b.x; x < b.x + b.width; ++x) {
            const Rgb c = pixel(image, x, y);
            red = red || (c.r > 200 && c.g < 80 && c.b < 80);
        }
    }
    EXPECT_TRUE(red);
}

TEST_F(RenderBoard, TextIsCutAtItsRectangle) {
    auto text = make<TextComponent>(wxRect(50, 50, 200, 60),
                                    {{"text", "one two three four five six seven eight nine ten"}});
    const wxImage image = draw({text});
    EXPECT_TRUE(has_colour(image, BLACK, wxRect(50, 50, 200, 60)));
    // The rectangle ends at y = 110 and x = 250, so this area and the next cover all the space
    // below it and to its right.
    EXPECT_TRUE(all_colour(image, WHITE, wxRect(0, 110, 800, 340)));
    EXPECT_TRUE(all_colour(image, WHITE, wxRect(250, 0, 550, 450)));
}

TEST_F(RenderBoard, EmptyTextsDrawNothing) {
    const wxRect rect(50, 50, 300, 200);
    for (const ComponentPtr& empty :
         std::vector<ComponentPtr>{make<TextComponent>(rect, {{"text", ""}}),
                                   make<QuestionComponent>(rect, {{"text", ""}}),
                                   make<ListComponent>(rect, {{"items", Fields::array({"x"})}})}) {
        if (auto* list = as_kind<ListComponent>(empty.get())) {
            // Emptied after construction, so the drawing meets a list without items whatever the
            // constructor made of the field.
            list->items.clear();
        }
        EXPECT_TRUE(all_colour(draw({empty}), WHITE, wxRect(RENDER_SURFACE))) << empty->kind;
    }
}

TEST_F(RenderBoard, ListsAndQuestionsDrawTheirTextAsAWrappedTextComponent) {
    const wxRect rect(40, 40, 500, 300);
    auto list = make<ListComponent>(
        rect, {{"items", Fields::array({"Apples", "Pears"})}, {"ordered", true}});
    // The list gives no font size, so this also fixes its default at 28. Numbers are part of the
    // text, and items are joined by a line break.
    auto same = make<TextComponent>(rect, {{"text", "1. Apples\n2. Pears"}, {"font_size", 28}});
    const wxImage drawn_list = draw({list});
    const wxImage drawn_text = draw({same});
    // Compares every byte of both images, 800 * 450 * 3 = 1,080,000, so a shift of one pixel
    // fails.
    EXPECT_TRUE(std::equal(drawn_list.GetData(), drawn_list.GetData() + 800 * 450 * 3,
                           drawn_text.GetData()));

    auto question = make<QuestionComponent>(rect, {{"text", "Why?"}, {"font_size", 30}});
    auto bold = make<TextComponent>(rect, {{"text", "Why?"}, {"font_size", 30}, {"bold", true}});
    const wxImage drawn_question = draw({question});
    const wxImage drawn_bold = draw({bold});
    EXPECT_TRUE(std::equal(drawn_question.GetData(), drawn_question.GetData() + 800 * 450 * 3,
                           drawn_bold.GetData()));
}

TEST_F(RenderBoard, ARevealCardIsFramedAndAQuestionIsNot) {
    const wxRect rect(100, 100, 300, 200);
    // On the rectangle's first column and three quarters of the way down, where a frame would pass
    // but centred or top text would not.
    const wxPoint left_edge(100, 250);
    EXPECT_EQ(
        pixel(draw({make<RevealComponent>(rect, {{"prompt", ""}})}), left_edge.x, left_edge.y),
        BLACK);
    EXPECT_EQ(pixel(draw({make<QuestionComponent>(rect)}), left_edge.x, left_edge.y), WHITE);
    EXPECT_EQ(pixel(draw({make<RandomPickerComponent>(rect)}), left_edge.x, left_edge.y), BLACK);
}

TEST_F(RenderBoard, AnOddWidthScoreboardHasTheNarrowerHalfOnTheLeft) {
    const wxImage image = draw({make<ScoreboardComponent>(wxRect(100, 100, 101, 300))});
    std::vector<int> dark;
    // Scans one row near the bottom, starting and ending outside the rectangle, so the first and
    // last dark pixels are the outer frame edges. The width of 101 splits into 50 and 51.
    for (int x = 95; x < 210; ++x) {
        if (pixel(image, x, 380) != WHITE) {
            dark.push_back(x);
        }
    }
    // Each half's frame is cut at its own edges: 100 to 149 on the left, 150 to 200 on the right.
    ASSERT_FALSE(dark.empty());
    EXPECT_EQ(dark.front(), 100);
    EXPECT_EQ(dark.back(), 200);
    EXPECT_NE(std::find(dark.begin(), dark.end(), 149), dark.end());
    EXPECT_NE(std::find(dark.begin(), dark.end(), 150), dark.end());
    // White at 147 and 152 shows that the two inner frame lines stay thin and next to each other.
    EXPECT_EQ(std::find(dark.begin(), dark.end(), 147), dark.end());
    EXPECT_EQ(std::find(dark.begin(), dark.end(), 152), dark.end());
}

TEST_F(RenderBoard, ALongTeamNameIsCutAtItsOwnHalf) {
    const wxImage image = draw({make<ScoreboardComponent>(
        wxRect(100, 100, 200, 300), {{"left_name", "WWWWWWWWWWWWWWWW"}, {"right_name", ""}})});
    EXPECT_TRUE(has_colour(image, BLACK, wxRect(110, 110, 80, 40)));
    // The right half starts at x = 200, and three pixels are left out for its frame. Its name is
    // empty, so any dark pixel here would come from the left name.
    EXPECT_TRUE(all_colour(image, WHITE, wxRect(203, 103, 94, 50)));
}

}  // namespace
}  // namespace lumora
