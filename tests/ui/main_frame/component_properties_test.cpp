// The properties command: silent after Cancel or an unchanged OK, the command road otherwise.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/listbox.h>

#include "editing_support.h"
#include "support/frame_commands.h"
#include "support/main_frame_fixture.h"
#include "ui/dialogs/component_properties_dialog.h"

namespace lumora::testing {
namespace {

using ComponentPropertiesTest = MainFrameTest;

// Runs the command twice: a moved slider dropped with Cancel, then OK with nothing changed.
// Neither may speak, record a step or touch the component.
TEST_F(ComponentPropertiesTest, CancelAndAnUnchangedOkSayNothing) {
    auto text = std::make_shared<TextComponent>(
        "Hi", Fields{{"x", 0.05}, {"y", 0.05}, {"width", 0.9}, {"height", 0.22}, {"font_size", 36}});
    auto& f = frame_with({text});
    prompter->answer_modal([](wxDialog& d) {
        // The slider really is moved before Cancel, so the test would notice a dialog that writes
        // its values back too early.
        dynamic_cast<ComponentPropertiesDialog&>(d).controls.at("x").slider->SetValue(0);
        return wxID_CANCEL;
    });
    choose_in_menu(f, text, {"Properties..."});
    prompter->answer_modal([](wxDialog&) { return wxID_OK; });
    // Focus is put elsewhere first, so the last check shows that the command brought it back to
    // the component list.
    f.board_list->SetFocus();
    choose_in_menu(f, text, {"Properties..."});
    EXPECT_TRUE(spoken->empty());
    EXPECT_FALSE(f.history->can_undo());
    // An exact comparison: the value must be untouched, not written back after a trip through the
    // slider.
    EXPECT_EQ(text->x, 0.05);
    EXPECT_TRUE(focus_within_window_on(f, f.component_list));
}

TEST_F(ComponentPropertiesTest, AChangeIsRecordedRefreshedAndSummedUp) {
    auto clock = std::make_shared<ClockComponent>();
    auto text = std::make_shared<TextComponent>(
        "Hi", Fields{{"x", 0.05}, {"y", 0.05}, {"width", 0.9}, {"height", 0.22}, {"font_size", 36}});
    auto& f = frame_with({clock, text});
    prompter->answer_modal([](wxDialog& d) {
        auto& properties = dynamic_cast<ComponentPropertiesDialog&>(d);
        // The sliders count in half percents: 100 gives a width of 50.0 percent, and 40 below
        // gives a left edge of 20.0 percent.
        properties.controls.at("width").slider->SetValue(100);
        properties.controls.at("x").slider->SetValue(40);
        return wxID_OK;
    });
    choose_in_menu(f, text, {"Properties..."});
    ASSERT_FALSE(spoken->empty());
    // Only the first sentence is compared, so a warning about the board may follow it.
    EXPECT_EQ(spoken->front(), "Text properties updated. top centre. Left 20.0 percent, top 5.0 "
                               "percent, width 50.0 percent, height 22.0 percent. Font size 36 "
                               "point.");
    EXPECT_TRUE(f.history->can_undo());
    // The text was added after the clock, so it is row 1, and the refresh must keep it selected.
    EXPECT_EQ(selected_rows(f), std::vector<int>{1});
    EXPECT_TRUE(focus_within_window_on(f, f.component_list));
}

}  // namespace
}  // namespace lumora::testing
