// The context menu's immediate steps, chosen from the menu as the teacher does: nudging and
// resizing, the timer actions, a value for one field, the text size and the pupil picker.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/listbox.h>

#include "services/layout/geometry.h"
#include "support/main_frame_fixture.h"

namespace lumora::testing {
namespace {

using Said = std::vector<std::string>;
using Path = std::vector<std::string>;

// Fixture for steps taken straight from the context menu. A test puts one component on the board
// with only(), then choose() opens that component's menu with an answer already lined up. The step
// has run by the time choose() returns, so a test can look at once at the component, at the
// sentences in spoken and at the undo history. Both of those start empty after only(), so whatever
// they hold came from the steps under test.
struct ContextStepsTest : MainFrameTest {
    // The component alone on the board, selected, with a fresh history and nothing said yet.
    template <class T>
    std::shared_ptr<T> only(std::shared_ptr<T> component) {
        // An existing frame is reused, so one test can call only() several times, each call
        // replacing the component before it.
        auto& f = frame ? *frame : make_frame();
        f.board->components.clear();
        f.board->add(component);
        f.refresh_components();
        f.history->reset(*f.lesson);
        spoken->clear();
        return component;
    }
    void choose(const ComponentPtr& component, Path path) {
        // The path is lined up first, because the menu takes its answer while the next call is
        // running.
        menus->choose(std::move(path));
        frame->show_component_context_menu(component);
    }
};

TEST_F(ContextStepsTest, AMoveIntoAnOverlapWarnsBeforeItSaysMoved) {
    auto& f = make_frame();
    const auto left = std::make_shared<QuestionComponent>(
        Fields{{"x", 0.1}, {"y", 0.1}, {"width", 0.2}, {"height", 0.2}});
    // The left box ends at 0.1 + 0.2 = 0.3 and this one starts at 0.31. One nudge of 0.05 takes
    // the left box's edge to 0.35, an overlap of 0.04.
    const auto right = std::make_shared<ClockComponent>(
        Fields{{"x", 0.31}, {"y", 0.1}, {"width", 0.2}, {"height", 0.2}});
    f.board->add(right);
    f.board->add(left);
    f.refresh_components();
    f.history->reset(*f.lesson);
    spoken->clear();
    f.nudge_step = 0.05;
    choose(left, {"Nudge", "Right"});
    // The warning does not stop the move: both sentences are said, and the step can be undone.
    ASSERT_EQ(spoken->size(), 2u);
    EXPECT_TRUE((*spoken)[0].starts_with("Warning: "));
    EXPECT_EQ((*spoken)[1], "Moved " + left->label() + ". " + describe_geometry(*left) + ".");
    EXPECT_TRUE(f.history->can_undo());
    EXPECT_EQ(f.selected_component(), left);
}

TEST_F(ContextStepsTest, AStepThatChangesNothingStillSaysWhereTheBoxIs) {
    make_frame();
    // The right edge is at 0.8 + 0.2 = 1.0, so there is no room to nudge right, and a height of
    // 0.05 gets no shorter.
    const auto card = only(std::make_shared<QuestionComponent>(
        Fields{{"x", 0.8}, {"y", 0.1}, {"width", 0.2}, {"height", 0.05}}));
    choose(card, {"Nudge", "Right"});
    choose(card, {"Size", "Shorter"});
    // Both sentences are built from the card after the two steps, which works only because neither
    // step altered its box.
    EXPECT_EQ(*spoken, (Said{"Moved " + card->label() + ". " + describe_geometry(*card) + ".",
                             "Resized " + card->label() + ". " + describe_geometry(*card) + "."}));
    EXPECT_DOUBLE_EQ(card->x, 0.8);
    EXPECT_FALSE(frame->history->can_undo());
    // Nothing selected: no word.
    frame->clear_component_selection();
    // The menu is opened for the card, yet the step acts on the selection, so with none it does
    // nothing. The count stays at the two sentences from before.
    choose(card, {"Nudge", "Right"});
    choose(card, {"Size", "Wider"});
    EXPECT_EQ(spoken->size(), 2u);
}

TEST_F(ContextStepsTest, TextSizeStaysWithin10And96) {
    make_frame();
    // A step is 2 points, held to the limits: 96 cannot grow, 11 - 2 = 9 is raised to 10, and 30
    // becomes 32.
    const struct {
        std::int64_t from;
        const char* entry;
        std::int64_t to;
    } cases[] = {{96, "Increase text size", 96}, {11, "Decrease text size", 10}, {30, "Increase text size", 32}};
    for (const auto& c : cases) {
        const auto card = only(std::make_shared<QuestionComponent>(Fields{{"font_size", c.from}}));
        choose(card, {"Size", c.entry});
        EXPECT_EQ(card->font_size, c.to);
        EXPECT_EQ(spoken->front(), "Text size " + std::to_string(c.to) + " point.");
    }
}

TEST_F(ContextStepsTest, TimerActionsSpeakTheirFixedSentences) {
    make_frame();
    // With no time left there is nothing to start, so the first entry leaves the timer stopped and
    // says it is paused.
    const auto run_out = only(std::make_shared<TimerComponent>(
        Fields{{"duration_seconds", 60}, {"remaining_seconds", 0}}));
    choose(run_out, {"Timer actions", "Start / pause"});
    EXPECT_FALSE(run_out->running);
    choose(run_out, {"Timer actions", "Reset"});
    EXPECT_DOUBLE_EQ(run_out->current_remaining(), 60.0);
    choose(run_out, {"Timer actions", "Add one minute"});  // already full
    // The minute is announced even though the time stays capped at the 60 second duration.
    EXPECT_DOUBLE_EQ(run_out->current_remaining(), 60.0);
    choose(run_out, {"Timer actions", "Remove one minute"});
    EXPECT_DOUBLE_EQ(run_out->current_remaining(), 0.0);
    // Removing the minute left 0 seconds, and a timer at zero does not start, so it is reset
    // first.
    choose(run_out, {"Timer actions", "Reset"});
    choose(run_out, {"Timer actions", "Start / pause"});
    EXPECT_TRUE(run_out->running);
    EXPECT_EQ(*spoken, (Said{"Timer paused.", "Timer reset.", "Added one minute.",
                             "Removed one minute.", "Timer reset.", "Timer started."}));
}

TEST_F(ContextStepsTest, AChosenValueIsSetAndSaid) {
    make_frame();
    const auto timer = only(std::make_shared<TimerComponent>());
    choose(timer, {"Timer actions", "Visual style", "Digital"});
    EXPECT_EQ(timer->visual_style, TimerComponent::VisualStyle::digital);
    EXPECT_EQ(spoken->front(), "Timer style digital.");
    // The checked one again: said, and no step, as nothing changed.
    const auto sand = only(std::make_shared<TimerComponent>());
    choose(sand, {"Timer actions", "Visual style", "Sand"});
    EXPECT_EQ(*spoken, Said{"Timer style sand."});
    EXPECT_FALSE(frame->history->can_undo());

    const auto image = only(std::make_shared<ImageComponent>());
    choose(image, {"Image fit", "Cover"});
    EXPECT_EQ(image->fit_mode, ImageComponent::FitMode::cover);
    EXPECT_EQ(spoken->front(), "Image fit mode cover.");

    const auto light = only(std::make_shared<TrafficLightComponent>());
    choose(light, {"Traffic light state", "Red"});
    EXPECT_EQ(light->state, TrafficLightState::Red);
    EXPECT_EQ(spoken->front(), "Traffic light red.");
    // The history was emptied by only(), so this undo step belongs to the light's change.
    EXPECT_TRUE(frame->history->can_undo());

    const auto bar = only(std::make_shared<ProgressComponent>(Fields{{"label_text", "Reading"}}));
    // The sentence opens with the component's own label text, and the entry's percent sign is
    // spoken as a word.
    choose(bar, {"Set progress", "100%"});
    EXPECT_EQ(bar->value, 100);
    EXPECT_EQ(spoken->front(), "Reading 100 percent.");
    EXPECT_EQ(frame->selected_component(), bar);
}

TEST_F(ContextStepsTest, TheRevealEntryFlipsTheCardAsItIsWhenChosen) {
    make_frame();
    const auto card = only(std::make_shared<RevealComponent>());
    choose(card, {"Reveal answer"});
    EXPECT_TRUE(card->revealed);
    // The entry's wording follows the card's state, so the second path has to name the opposite
    // action.
    choose(card, {"Hide answer"});
    EXPECT_FALSE(card->revealed);
    EXPECT_EQ(*spoken, (Said{"Answer revealed.", "Answer hidden."}));
}

TEST_F(ContextStepsTest, ThePickerChoosesANameOrSaysThereAreNone) {
    make_frame();
    // The old choice is there to show that picking from an empty list clears it instead of leaving
    // a stale name.
    const auto empty = only(std::make_shared<RandomPickerComponent>(Fields{{"current_choice", "Old"}}));
    choose(empty, {"Choose a pupil now"});
    EXPECT_EQ(empty->current_choice, "");
    EXPECT_EQ(*spoken, Said{"No pupil names are configured."});
    // A single name makes the random choice certain.
    const auto one = only(std::make_shared<RandomPickerComponent>(std::vector<std::string>{"Ada"}));
    choose(one, {"Choose a pupil now"});
    EXPECT_EQ(*spoken, Said{"Selected Ada."});
    // The row in the component list is refreshed with the chosen name too.
    EXPECT_EQ(frame->component_list->GetString(0).utf8_string(), "Random pupil picker: Ada");
}

}  // namespace
}  // namespace lumora::testing
