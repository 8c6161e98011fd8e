// Layer order, the arrangements of several selected components, placing, full width, auto-fit
// and the wrapping switch, as the Layout menu and the context menu run them.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/listbox.h>

#include "services/layout/autofit.h"
#include "services/layout/geometry.h"
#include "services/layout/layout.h"
#include "support/fake_displays.h"
#include "support/frame_commands.h"
#include "support/main_frame_fixture.h"
#include "support/settle.h"
#include "ui/presentation/board_canvas.h"
#include "ui/presentation/presentation_frame.h"

namespace lumora::testing {
namespace {

using Said = std::vector<std::string>;

// `parts` keeps the cards in the order they were made, while list rows follow the layers from back
// to front. On a fresh board row i is `parts[i]`; after a layer command the two differ, and
// `parts[1]` still means the same card.
struct ArrangeTest : MainFrameTest {
    std::vector<ComponentPtr> parts;

    // Cards at the given left edges, each 0.1 wide and high, in a row at the same height; the
    // history starts from them.
    TestMainFrame& frame_with_cards(std::vector<double> lefts) {
        auto& f = make_frame();
        for (double left : lefts) {
            parts.push_back(std::make_shared<QuestionComponent>(Fields{
                {"text", "Q" + std::to_string(parts.size())}, {"x", left}, {"y", 0.4},
                {"width", 0.1}, {"height", 0.1}, {"font_size", 10}}));
            f.board->add(parts.back());
        }
        f.refresh_components(false);
        // With the history restarted here, `undo_steps` counts what the test's commands record and
        // nothing of the set-up.
        f.history->reset(*f.lesson);
        spoken->clear();
        return f;
    }
    void select_rows(std::vector<int> rows) {
        // Selecting a row in this list adds to the selection, so the old one has to go first.
        frame->clear_component_selection();
        for (int row : rows) {
            frame->component_list->Select(row);
        }
    }
    std::vector<int> selected_rows() const {
        wxArrayInt rows;
        frame->component_list->GetSelections(rows);
        return {rows.begin(), rows.end()};
    }
    // How many steps the history can undo; leaves it as it was.
    int undo_steps() const {
        // Walks back to the oldest state while counting, then redoes the same number of steps,
        // which ends where the history stood before.
        int steps = 0;
        while (frame->history->can_undo()) {
            frame->history->undo();
            ++steps;
        }
        for (int i = 0; i < steps; ++i) {
            frame->history->redo();
        }
        return steps;
    }
    // A second card on top of the first, so that the board always has an overlap to warn of.
    ComponentPtr overlap_first() {
        // The clock covers the first card exactly. It is not added to `parts`, and since the
        // history is restarted after it, steps recorded before this call are no longer counted.
        auto cover = std::make_shared<ClockComponent>(Fields{
            {"x", parts[0]->x}, {"y", parts[0]->y}, {"width", 0.1}, {"height", 0.1}});
        frame->board->add(cover);
        frame->refresh_components(false);
        frame->history->reset(*frame->lesson);
        return cover;
    }
};

TEST_F(ArrangeTest, LayerOrderAtAnEndSaysSoAndRecordsNothing) {
    auto& f = frame_with_cards({0.1, 0.3, 0.5});
    // The last row is the front layer and row 0 the back one, so each of the three commands asks
    // for a move that cannot be made.
    select_rows({2});
    run_command(f, "Bring forward");
    select_rows({0});
    run_command(f, "Send backward");
    run_command(f, "Send to back");
    EXPECT_EQ(*spoken, (Said{parts[2]->label() + " is already at the front.",
                             parts[0]->label() + " is already at the back.",
                             parts[0]->label() + " is already at the back."}));
    EXPECT_EQ(undo_steps(), 0);
    f.clear_component_selection();
    run_command(f, "Bring to front");
    EXPECT_EQ(spoken->back(), "No component selected.");
}

TEST_F(ArrangeTest, LayerOrderMovesTheFirstSelectedAloneAndFocusesTheList) {
    auto& f = frame_with_cards({0.1, 0.3, 0.5});
    // Puts the focus somewhere else first; without this the check for the component list could
    // pass though the command moved nothing.
    f.board_list->SetFocus();
    select_rows({1});
    run_command(f, "Bring to front");
    EXPECT_EQ(f.board->components.back(), parts[1]);
    EXPECT_EQ(*spoken, Said{"Brought to front: " + parts[1]->label() + ". Layer 3 of 3."});
    // The selection follows the card from row 1 to row 2 and does not stay on the old row number.
    EXPECT_EQ(selected_rows(), std::vector<int>{2});
    EXPECT_EQ(wxWindow::FindFocus(), f.component_list);
    // Two rows on a board with an overlap: only the first moves, it alone stays selected, and
    // layer order never warns.
    overlap_first();
    spoken->clear();
    // The rows now hold `parts[0]`, `parts[2]`, `parts[1]` and the clock, so the first selected
    // row is `parts[2]`.
    select_rows({1, 2});
    run_command(f, "Send to back");
    EXPECT_EQ(f.board->components.front(), parts[2]);
    EXPECT_EQ(selected_rows(), std::vector<int>{0});
    EXPECT_EQ(*spoken, Said{"Sent to back: " + parts[2]->label() + ". Layer 1 of 4."});
    // One step and not two, because `overlap_first` restarted the history after the first move.
    EXPECT_EQ(undo_steps(), 1);
}

TEST_F(ArrangeTest, TooSmallASelectionIsRefusedInTheEnginesWords) {
    auto& f = frame_with_cards({0.1, 0.3, 0.5});
    const std::string two = "Select at least 2 components.";
    const std::string three = "Select at least 3 components.";
    const struct {
        std::vector<int> rows;
        Said said;  // align, same size, distribute
    } cases[] = {
        {{}, {two, two, three}},
        {{0}, {two, two, three}},
        {{0, 1}, {"Aligned 2 components top.", "Matched both for 2 components using the first "
                  "selected component.", three}},
    };
    // Two cards are enough to align and to match sizes but not to distribute. The cards already
    // share their top edge and size, so the accepted commands in the last case change nothing, and
    // no step may be recorded.
    for (const auto& c : cases) {
        select_rows(c.rows);
        spoken->clear();
        run_command(f, "Align top");
        run_command(f, "Make same size as first selected");
        run_command(f, "Distribute horizontally");
        EXPECT_EQ(*spoken, c.said);
    }
    EXPECT_DOUBLE_EQ(parts[2]->x, 0.5);
    EXPECT_EQ(undo_steps(), 0);
}

TEST_F(ArrangeTest, SameSizeTakesTheFirstSelectedRowAsTheReference) {
    auto& f = frame_with_cards({0.05, 0.2, 0.35, 0.5, 0.65});
    // The reference gets a size of its own, so that rows 2 and 4 visibly change to it. Row 3 lies
    // between them unselected and has to keep its 0.1.
    parts[1]->width = 0.15;
    parts[1]->height = 0.2;
    select_rows({1, 2, 4});
    run_command(f, "Make same size as first selected");
    EXPECT_EQ(spoken->front(), "Matched both for 3 components using the first selected component.");
    for (int row : {1, 2, 4}) {
        EXPECT_DOUBLE_EQ(parts[static_cast<std::size_t>(row)]->width, 0.15);
        EXPECT_DOUBLE_EQ(parts[static_cast<std::size_t>(row)]->height, 0.2);
    }
    EXPECT_DOUBLE_EQ(parts[3]->width, 0.1);
    EXPECT_EQ(selected_rows(), (std::vector<int>{1, 2, 4}));
    // Both resized cards go back with a single undo.
    EXPECT_EQ(undo_steps(), 1);
}

TEST_F(ArrangeTest, ANegativeDistributionGapOverlapsEvenly) {
    // Span 0.1 to 0.35 holds widths of 0.4 in all: the gap is (0.25 - 0.4) / 2.
    auto& f = frame_with_cards({0.1, 0.15, 0.25});
    for (const ComponentPtr& part : parts) {
        part->width = 0.4 / 3;
    }
    // Puts the right edge of the last card at 0.35. The outer cards fix the span and stay where
    // they are; the middle one is moved.
    parts[2]->x = 0.35 - 0.4 / 3;
    select_rows({0, 1, 2});
    run_command(f, "Distribute horizontally");
    // The gap is -0.075, which puts the middle card at 0.1 + 0.1333 - 0.075 = 0.1583 and the last
    // at 0.2167, so both left edges are 0.0583 after the one before. The tolerance allows for
    // rounding in thirds.
    const double gap = (0.35 - 0.1 - 0.4) / 2;
    EXPECT_NEAR(parts[1]->x, 0.1 + 0.4 / 3 + gap, 1e-12);
    EXPECT_NEAR(parts[2]->x - parts[1]->x, parts[1]->x - parts[0]->x, 1e-12);
    EXPECT_EQ(spoken->front(), "Distributed 3 components horizontally.");
    // The overlap that a negative gap brings is reported as a second message, after the result.
    ASSERT_EQ(spoken->size(), 2u);
    EXPECT_TRUE(spoken->back().starts_with("Warning: "));
}

TEST_F(ArrangeTest, AligningAlignedComponentsStillSpeaksAndWarnsWithoutAStep) {
    auto& f = frame_with_cards({0.1, 0.3, 0.5});
    // The cards are 0.1 wide and 0.2 apart and would give no warning by themselves; the clock
    // supplies the overlap. As all three cards already have the same top edge, the command has
    // nothing to move.
    overlap_first();
    select_rows({0, 1, 2});
    run_command(f, "Align top");
    EXPECT_EQ(spoken->front(), "Aligned 3 components top.");
    ASSERT_EQ(spoken->size(), 2u);
    EXPECT_TRUE(spoken->back().starts_with("Warning: "));
    EXPECT_EQ(undo_steps(), 0);
    EXPECT_EQ(selected_rows(), (std::vector<int>{0, 1, 2}));
}

TEST_F(ArrangeTest, PlacingTwiceRecordsOnceAndSpeaksAndWarnsBothTimes) {
    auto& f = make_frame();
    const auto text = std::make_shared<TextComponent>(Fields{{"text", "Hello"}, {"x", 0.05},
                                                             {"y", 0.05}, {"width", 0.9}, {"height", 0.22}});
    f.board->add(text);
    // Lies over the text both before and after it is placed, so each run has an overlap to warn
    // of.
    f.board->add(std::make_shared<ClockComponent>(Fields{{"x", 0.02}, {"y", 0.02}}));
    f.refresh_components(false);
    f.history->reset(*f.lesson);
    spoken->clear();
    // The command is "Top left", yet the words say top centre: a box 90 percent wide that starts
    // at 2 percent has its middle at 47 percent of the board.
    const std::string placed =
        "Placed text. top centre; left 2 percent, top 2 percent; width 90 percent, height 22 percent.";
    run_command(f, "Top left");
    EXPECT_EQ(undo_steps(), 1);
    run_command(f, "Top left");
    // The second run finds the text already in place and records no step, but it still speaks:
    // result and warning twice make the four messages below.
    EXPECT_EQ(undo_steps(), 1);
    ASSERT_EQ(spoken->size(), 4u);
    EXPECT_EQ((*spoken)[0], placed);
    EXPECT_TRUE((*spoken)[1].starts_with("Warning: "));
    EXPECT_EQ((*spoken)[2], placed);
    EXPECT_EQ((*spoken)[3], (*spoken)[1]);
}

TEST_F(ArrangeTest, PlaceAndFullWidthOnTheirEdges) {
    auto& f = make_frame();
    // A width of 0.99 leaves 0.01 of the board free, less than the 2 percent margin of the placing
    // test above. The left edge therefore has to end at 0 and not below it.
    const auto picker = std::make_shared<RandomPickerComponent>(Fields{{"width", 0.99}, {"y", 0.5}});
    f.board->add(picker);
    f.refresh_components(false);
    spoken->clear();
    run_command(f, "Bottom right");
    EXPECT_DOUBLE_EQ(picker->x, 0.0);
    EXPECT_EQ(spoken->front(), "Placed random_picker. " + describe_geometry(*picker) + ".");
    run_command(f, "Full width");
    EXPECT_EQ(spoken->back(), "Random_Picker set to full width. " + describe_geometry(*picker) + ".");
    // No line here selects the new component; the expected words need the refresh to have made it
    // the command's target.
    f.board->add(std::make_shared<TrafficLightComponent>());
    f.refresh_components();
    run_command(f, "Full width");
    EXPECT_TRUE(spoken->back().starts_with("Traffic_Light set to full width. "));
    // With the board emptied, each of the two commands has to answer for itself, hence the look at
    // the last message and the one before it.
    f.board->components.clear();
    f.refresh_components();
    run_command(f, "Centre");
    run_command(f, "Full width");
    EXPECT_EQ(spoken->back(), "No component selected.");
    EXPECT_EQ((*spoken)[spoken->size() - 2], "No component selected.");
}

TEST_F(ArrangeTest, AutoFitAndWrappingTakeATextOnly) {
    auto& f = make_frame();
    for (const char* kind : {"timer", "question", "list"}) {
        f.board->add(make_component(kind, Fields::object()));
        f.refresh_components();
        spoken->clear();
        run_command(f, "Maximum text size that fits");
        run_command(f, "Toggle text wrapping");
        EXPECT_EQ(*spoken, (Said{"Select a text component first.", "Select a text component first."})) << kind;
    }
    // The components were put on the board directly, which records no step, so a step found here
    // could come from the two commands alone.
    EXPECT_FALSE(f.history->can_undo());
}

TEST_F(ArrangeTest, AutoFitGivesTheLargestSizeThatFitsUpTo120) {
    auto& f = make_frame();
    // Two letters in a box as large as the board: the upper limit decides the size here, not the
    // box.
    const auto word = std::make_shared<TextComponent>(Fields{{"text", "Hi"}, {"x", 0.0}, {"y", 0.0},
                                                             {"width", 1.0}, {"height", 1.0}});
    f.board->add(word);
    f.refresh_components();
    f.history->reset(*f.lesson);
    spoken->clear();
    run_command(f, "Maximum text size that fits");
    EXPECT_EQ(word->font_size, 120);
    EXPECT_EQ(*spoken, Said{"Maximum fitting text size: 120 point. Wrapping is on."});
    EXPECT_EQ(undo_steps(), 1);
    // Already at its size: said again, nothing recorded.
    run_command(f, "Maximum text size that fits");
    EXPECT_EQ(undo_steps(), 1);
    EXPECT_EQ(spoken->size(), 2u);
}

TEST_F(ArrangeTest, WithWrappingOffTheWidestLineLimitsTheSize) {
    auto& f = make_frame();
    const std::string line = "one two three four five six seven eight nine ten";
    const auto wrapped = std::make_shared<TextComponent>(Fields{{"text", line}, {"x", 0.1}, {"y", 0.1},
                                                                {"width", 0.5}, {"height", 0.6}});
    f.board->add(wrapped);
    f.refresh_components();
    run_command(f, "Maximum text size that fits");
    // Kept aside because the second fit overwrites `font_size`.
    const std::int64_t wrapping = wrapped->font_size;
    run_command(f, "Toggle text wrapping");
    EXPECT_EQ(wrapped->wrap_mode, "clip");
    spoken->clear();
    run_command(f, "Maximum text size that fits");
    // Unwrapped, all ten words have to fit side by side in half the width of the board, so the
    // size must come out smaller than with several lines to use.
    EXPECT_LT(wrapped->font_size, wrapping);
    EXPECT_EQ(spoken->front(), "Maximum fitting text size: " + std::to_string(wrapped->font_size) +
                                   " point. Wrapping is off.");
}

// The largest size that fits the text in its box on that canvas, measured independently.
std::int64_t fitting_on(wxWindow& canvas, const TextComponent& text) {
    wxClientDC dc(&canvas);
    const wxSize size = canvas.GetClientSize();
    // The box is stored in fractions of the board and is turned into pixels of this canvas, so the
    // result depends on the canvas size. The limits 8 and 120 have to be those of the command, or
    // the two could differ at either end.
    return maximum_fitting_font_size(dc, text, component_rect(text, size.x, size.y), 8, 120);
}

// Shown, the pupil canvas as it is; hidden, the canvas Present gives it on the pupil display.
TEST_F(ArrangeTest, AutoFitMeasuresWhatPupilsSee) {
    displays = std::make_shared<FakeDisplays>(
        std::vector<wxRect>{wxRect(0, 0, 1920, 1080), wxRect(1920, 0, 1920, 1080)});
    auto& f = make_frame();
    const auto text = std::make_shared<TextComponent>(Fields{
        {"text", "A longer sentence that has to wrap over several lines in its box"},
        {"x", 0.1}, {"y", 0.1}, {"width", 0.5}, {"height", 0.5}});
    f.board->add(text);
    f.refresh_components();
    run_command(f, "Window pupil view");
    ASSERT_TRUE(f.presentation && f.presentation->IsShown());
    // Measuring depends on the size of the canvas, so the test must not go on until the window has
    // taken its new size.
    ASSERT_TRUE(size_applied(*f.presentation));
    const std::int64_t windowed = fitting_on(*f.presentation->canvas, *text);
    run_command(f, "Maximum text size that fits");
    EXPECT_EQ(text->font_size, windowed);
    run_command(f, "Show / bring forward pupil view");
    ASSERT_TRUE(size_applied(*f.presentation));
    const std::int64_t full_screen = fitting_on(*f.presentation->canvas, *text);
    const std::int64_t preview = fitting_on(*f.preview, *text);
    // If two canvases gave the same size, the last check could not tell which of them the command
    // had measured. These lines stop the test in that case.
    ASSERT_NE(windowed, full_screen) << "the canvases must differ for this test";
    ASSERT_NE(preview, full_screen) << "the canvases must differ for this test";
    run_command(f, "Hide pupil view");
    run_command(f, "Maximum text size that fits");
    // The text still has its windowed size when the command runs, and the preview would give a
    // third value, so this number can come from neither.
    EXPECT_EQ(text->font_size, full_screen);
}

TEST_F(ArrangeTest, AutoFitRecordsARunRaisedToTheLeastSizeEvenWhenTheBaseStays) {
    auto& f = make_frame();
    // Too much text for the box: the base stays at 8, the run of 6 points becomes 8.
    std::string lots;
    // 2000 characters for a box a tenth of the board in each direction.
    for (int i = 0; i < 400; ++i) {
        lots += "word ";
    }
    const auto text = std::make_shared<TextComponent>(Fields{
        {"text", lots}, {"width", 0.1}, {"height", 0.1}, {"font_size", 8},
        {"spans", Fields::array({Fields{{"start", 0}, {"end", 4}, {"font_size", 6}}})}});
    f.board->add(text);
    f.refresh_components();
    f.history->reset(*f.lesson);
    run_command(f, "Maximum text size that fits");
    EXPECT_EQ(text->font_size, 8);
    ASSERT_EQ(text->spans.size(), 1u);
    EXPECT_EQ(text->spans[0].font_size, 8);
    // The base size is 8 before and after, so a check for changes that looked at `font_size` alone
    // would record nothing and the raised run could not be undone.
    EXPECT_EQ(undo_steps(), 1);
}

TEST_F(ArrangeTest, TogglingWrappingTwiceGivesTheFirstModeInTwoSteps) {
    auto& f = make_frame();
    // No `wrap_mode` is given; the text starts out wrapped, which is why the first toggle says
    // off.
    f.board->add(std::make_shared<TextComponent>(Fields{{"text", "Hello"}, {"height", 0.3}}));
    f.refresh_components();
    f.history->reset(*f.lesson);
    spoken->clear();
    run_command(f, "Toggle text wrapping");
    run_command(f, "Toggle text wrapping");
    EXPECT_EQ(*spoken, (Said{"Text wrapping off.", "Text wrapping on."}));
    // The text ends as it began, yet both steps count: each toggle is measured against the state
    // just before it and not against the start.
    EXPECT_EQ(undo_steps(), 2);
}

}  // namespace
}  // namespace lumora::testing
