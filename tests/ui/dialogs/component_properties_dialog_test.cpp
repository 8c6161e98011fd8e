// The properties dialog: its controls, where the sliders start, and what `apply` writes and says.
#include "ui/dialogs/component_properties_dialog.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "components/font_size_field.h"
#include "dialog_support.h"

#include <gtk/gtk.h>
#include <wx/slider.h>

namespace lumora::testing {
namespace {

using PropertiesTest = DialogTest;

// Makes a component of the kind with the given fields. With none given, it has the defaults of the
// kind.
ComponentPtr component_of(const std::string& kind, Fields named = Fields::object()) {
    return make_component(kind, named);
}

// Every slider moved to a number of half-percent units.
void set_sliders(ComponentPropertiesDialog& d, int x, int y, int width, int height) {
    // 200 units are the full board, so a value of 46 stands for 23 percent or a fraction of 0.23.
    // Width and height do not go below 10 units.
    d.controls.at("x").slider->SetValue(x);
    d.controls.at("y").slider->SetValue(y);
    d.controls.at("width").slider->SetValue(width);
    d.controls.at("height").slider->SetValue(height);
}

// The underscores of the kind become blanks and each word gets a capital: "traffic_light" gives
// "Traffic Light".
TEST_F(PropertiesTest, TitleFromTheKindWords) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"text", "Text properties"},
        {"traffic_light", "Traffic Light properties"},
        {"random_picker", "Random Picker properties"},
        {"scoreboard", "Scoreboard properties"},
    };
    for (const auto& [kind, title] : cases) {
        ComponentPropertiesDialog d(host, *component_of(kind));
        EXPECT_EQ(d.GetTitle(), title);
        EXPECT_EQ(d.GetSize(), wxSize(650, 520));
    }
}

TEST_F(PropertiesTest, SlidersNamesRangesAndTexts) {
    // A slider starts at the fraction times 200, so a width of 0.9 gives 180 and a height of 0.22
    // gives 44. The values for x and y are picked to fall halfway between two steps.
    auto text = component_of("text", {{"x", 0.0125}, {"y", 0.0375}, {"width", 0.9},
                                      {"height", 0.22}, {"font_size", 36}});
    ComponentPropertiesDialog d(host, *text);
    struct Row {
        const char* key;
        // In slider units of half a percent, so a minimum of 10 means 5 percent.
        int start, min, max;
        const char* name;
        const char* help;
    };
    const Row rows[] = {
        // 2.5 units start at 2 and 7.5 at 8: halves go to the even step.
        {"x", 2, 0, 200, "Left position percentage",
         "Adjust left position as a percentage of the pupil board. Arrow keys change by half a "
         "percent."},
        {"y", 8, 0, 200, "Top position percentage",
         "Adjust top position as a percentage of the pupil board. Arrow keys change by half a "
         "percent."},
        {"width", 180, 10, 200, "Width percentage",
         "Adjust width as a percentage of the pupil board. Arrow keys change by half a percent."},
        {"height", 44, 10, 200, "Height percentage",
         "Adjust height as a percentage of the pupil board. Arrow keys change by half a "
         "percent."},
    };
    ASSERT_EQ(d.controls.size(), 4u);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        const auto& control = d.controls.at(row.key);
        EXPECT_EQ(control.slider->GetValue(), row.start);
        EXPECT_EQ(control.slider->GetMin(), row.min);
        EXPECT_EQ(control.slider->GetMax(), row.max);
        EXPECT_EQ(control.slider->GetName(), row.name);
        EXPECT_EQ(control.slider->GetHelpText(), row.help);
        EXPECT_EQ(control.slider->GetToolTipText(), row.help);
    }
    // The entry's own limits are in percent while those of its slider are in half-percent units:
    // 5.0 here goes with a slider minimum of 10.
    EXPECT_EQ(d.controls.at("width").minimum, 5.0);
    EXPECT_EQ(d.controls.at("x").maximum, 100.0);

    // The font size control is null for kinds without a font size, so it is checked before use.
    ASSERT_NE(d.font_size, nullptr);
    EXPECT_EQ(d.font_size->GetValue(), 36);
    EXPECT_EQ(d.font_size->GetMin(), 10);
    EXPECT_EQ(d.font_size->GetMax(), 96);
    EXPECT_EQ(d.font_size->GetName(), "Font size in points");
    EXPECT_EQ(d.font_size->GetHelpText(), "Set the component font size in points.");

    // The two wrapped texts read as one line each.
    std::vector<std::string> labels = static_labels(d);
    for (std::string& label : labels) {
        // Wrapping puts line breaks into the label, and where they fall depends on the width of
        // the text in the font in use. Turning them into blanks makes the comparison independent
        // of that.
        std::replace(label.begin(), label.end(), '\n', ' ');
    }
    EXPECT_EQ(labels,
              (std::vector<std::string>{
                  "Position and size are percentages of the pupil board. Use the sliders; arrow "
                  "keys change values in half-percent steps.",
                  "Left position (%)", "Top position (%)", "Width (%)", "Height (%)",
                  "Font size (points)",
                  "The component will be kept inside the board. If its new width or height would "
                  "push it off the edge, its left or top position is adjusted automatically."}));
    auto* ok = d.FindWindow(wxID_OK);
    auto* cancel = d.FindWindow(wxID_CANCEL);
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(ok->GetLabel(), "OK");
    EXPECT_EQ(ok->GetName(), "Apply component properties");
    EXPECT_EQ(cancel->GetName(), "Cancel component properties");
    EXPECT_TRUE(ok->GetHelpText().empty());
    // Here Enter does confirm the dialog.
    EXPECT_EQ(d.GetDefaultItem(), ok);
    EXPECT_TRUE(shown_with_focus_on(d, d.controls.at("x").slider));
}

// What the screen reader reads of a slider: its accessible value and value text.
struct ReadValue {
    double value;
    std::string text;
    double minimum;
    double maximum;
    double increment;
};

// Reads a slider the way an assistive program does, through ATK and not through wx, so the numbers
// are those that get spoken. Along the way it checks that the newer and the older ATK calls, and a
// "valuetext" attribute if there is one, agree with each other.
ReadValue read_value(wxSlider& slider) {
    // The accessible object is taken from the widget that handles the input, as this is the one
    // that gets the focus.
    AtkObject* accessible = gtk_widget_get_accessible(slider.GetConnectWidget());
    EXPECT_TRUE(ATK_IS_VALUE(accessible));
    ReadValue read{};
    gchar* text = nullptr;
    atk_value_get_value_and_text(ATK_VALUE(accessible), &read.value, &text);
    read.text = text ? text : "";
    // The text belongs to the caller, and so does the range below. `g_free` accepts null, so no
    // check is needed.
    g_free(text);
    for (AtkAttributeSet* a = atk_object_get_attributes(accessible); a; a = a->next) {
        const auto* attribute = static_cast<const AtkAttribute*>(a->data);
        // The attribute is compared where it is present. A slider without it passes this step.
        if (std::string(attribute->name) == "valuetext") {
            EXPECT_EQ(attribute->value, read.text);
        }
    }
    AtkRange* range = atk_value_get_range(ATK_VALUE(accessible));
    read.minimum = atk_range_get_lower_limit(range);
    read.maximum = atk_range_get_upper_limit(range);
    atk_range_free(range);
    read.increment = atk_value_get_increment(ATK_VALUE(accessible));
    // The older interface, which the accessibility bridge still asks.
    GValue current = G_VALUE_INIT;
    // The older getter is marked as deprecated in ATK, so the warning is switched off for this one
    // call. It needs a `GValue` that starts out zeroed, and the value must then be of type double
    // to be read below.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    atk_value_get_current_value(ATK_VALUE(accessible), &current);
    G_GNUC_END_IGNORE_DEPRECATIONS
    EXPECT_EQ(g_value_get_double(&current), read.value);
    // Releases what the getter stored in the value.
    g_value_unset(&current);
    return read;
}

// The sliders move in half-percent steps but are read in percent: 5 for a box at 5 percent.
TEST_F(PropertiesTest, SlidersAreReadInPercentAndMoveInHalfPercentSteps) {
    auto text = component_of("text", {{"x", 0.05}, {"y", 0.0}, {"width", 0.9}, {"height", 0.22}});
    ComponentPropertiesDialog d(host, *text);
    struct Case {
        const char* key;
        double value;
        const char* text;
        double minimum;
    };
    // The slider itself stands at 10 for x and 180 for width, yet 5 and 90 must be read. The
    // minimum is 0 for the positions and 5 for the sizes.
    for (const Case& c : {Case{"x", 5, "5", 0}, Case{"y", 0, "0", 0}, Case{"width", 90, "90", 5},
                          Case{"height", 22, "22", 5}}) {
        SCOPED_TRACE(c.key);
        const ReadValue read = read_value(*d.controls.at(c.key).slider);
        EXPECT_EQ(read.value, c.value);
        EXPECT_EQ(read.text, c.text);
        EXPECT_EQ(read.minimum, c.minimum);
        EXPECT_EQ(read.maximum, 100.0);
        // One slider unit, told in percent.
        EXPECT_EQ(read.increment, 0.5);
    }
    wxSlider& x = *d.controls.at("x").slider;
    x.SetValue(x.GetValue() + 1);  // one key step
    // From 10 to 11 units, which is 5.5 percent. The text shows the half, while whole percents are
    // shown without a decimal point.
    EXPECT_EQ(read_value(x).value, 5.5);
    EXPECT_EQ(read_value(x).text, "5.5");
    // Set through the accessibility interface, the value is in percent too.
    atk_value_set_value(ATK_VALUE(gtk_widget_get_accessible(x.GetConnectWidget())), 8.5);
    // 8.5 percent is 17 half-percent units, so a value set from outside is turned back into slider
    // units.
    EXPECT_EQ(x.GetValue(), 17);
    d.apply();
    // 17 of 200 units. The comparison is exact, so the stored fraction must be the double nearest
    // to 0.085.
    EXPECT_EQ(text->x, 0.085);
}

TEST_F(PropertiesTest, FontSizeRowOnlyForKindsWithAFontSize) {
    for (const std::string kind : {"text", "table", "image", "timer", "question", "list", "clock",
                                   "date", "traffic_light", "progress", "reveal", "scoreboard",
                                   "random_picker"}) {
        SCOPED_TRACE(kind);
        auto c = component_of(kind);
        ComponentPropertiesDialog d(host, *c);
        const std::int64_t* size = font_size_field(*c);
        // Either both exist or neither does, so the dialog must follow `font_size_field` in
        // deciding which kinds get the row.
        ASSERT_EQ(d.font_size != nullptr, size != nullptr);
        if (size) {
            EXPECT_EQ(d.font_size->GetValue(), *size);
        }
    }
}

// 100 units of width are 50 percent and 40 units of x are 20 percent. The centre is then at 0.2 +
// 0.25 = 0.45 across and 0.05 + 0.11 = 0.16 down, which is read as "top centre".
TEST_F(PropertiesTest, MovedSlidersGiveTheSummary) {
    auto text = component_of("text", {{"x", 0.05}, {"y", 0.05}, {"width", 0.9}, {"height", 0.22},
                                      {"font_size", 36}});
    ComponentPropertiesDialog d(host, *text);
    d.controls.at("width").slider->SetValue(100);
    d.controls.at("x").slider->SetValue(40);
    const auto [changed, message] = d.apply();
    EXPECT_TRUE(changed);
    EXPECT_EQ(message, "Text properties updated. top centre. Left 20.0 percent, top 5.0 percent, "
                       "width 50.0 percent, height 22.0 percent. Font size 36 point.");
    EXPECT_EQ(text->x, 0.2);
    EXPECT_EQ(text->width, 0.5);
}

TEST_F(PropertiesTest, ApplyKeepsTheBoxOnTheBoard) {
    struct Case {
        const char* what;
        int x, y, width, height;  // half-percent units
        double want_x, want_y, want_width, want_height;
        // The start of the position sentence, looked for in the message to show that it tells the
        // corrected left and not the slider's.
        const char* left;
    };
    const Case cases[] = {
        {"width 100 forces left 0", 100, 10, 200, 44, 0.0, 0.05, 1.0, 0.22, "Left 0.0 percent"},
        {"height 100 forces top 0", 10, 100, 100, 200, 0.05, 0.0, 0.5, 1.0, "Left 5.0 percent"},
        {"left 90 at width 30", 180, 10, 60, 44, 1.0 - 0.3, 0.05, 0.3, 0.22, "Left 70.0 percent"},
        {"left pushed in by width 90", 40, 10, 180, 44, 1.0 - 0.9, 0.05, 0.9, 0.22,
         "Left 10.0 percent"},
        {"a half step stays", 25, 11, 101, 45, 0.125, 0.055, 0.505, 0.225, "Left 12.5 percent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto text = component_of("text", {{"font_size", 36}});
        ComponentPropertiesDialog d(host, *text);
        set_sliders(d, c.x, c.y, c.width, c.height);
        const PropertiesChange result = d.apply();
        // A position pushed in comes from a subtraction such as 1.0 - 0.3, which may be off in the
        // last bits, so this comparison allows a few steps of rounding.
        EXPECT_DOUBLE_EQ(text->x, c.want_x);
        EXPECT_DOUBLE_EQ(text->y, c.want_y);
        EXPECT_DOUBLE_EQ(text->width, c.want_width);
        EXPECT_DOUBLE_EQ(text->height, c.want_height);
        EXPECT_NE(result.message.find(c.left), std::string::npos) << result.message;
    }
}

// No slider is moved here, and still `apply` may change the component, as it writes the value of
// the nearest slider step. An x of 0.123 is 24.6 units, starts the slider at 25 and is written
// back as 0.125. An x of 0.060000000000000005 differs from 0.06 just in its last bits, and that
// counts as a change too. An x of 0.05 is exactly 10 units and comes back equal.
TEST_F(PropertiesTest, ChangedComparesExactly) {
    struct Case {
        const char* what;
        Fields named;
        bool changed;
        double x;
    };
    const Case cases[] = {
        {"on the grid", {{"x", 0.05}, {"y", 0.05}, {"width", 0.9}, {"height", 0.22}}, false, 0.05},
        {"off the grid", {{"x", 0.123}, {"width", 0.5}}, true, 0.125},
        {"left by a nudge", {{"x", 0.060000000000000005}, {"width", 0.5}}, true, 0.06},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto question = component_of("question", c.named);
        ComponentPropertiesDialog d(host, *question);
        const PropertiesChange result = d.apply();
        EXPECT_EQ(result.changed, c.changed);
        EXPECT_EQ(question->x, c.x);
        // The summary is made either way.
        EXPECT_EQ(result.message.rfind("Question properties updated. ", 0), 0u);
    }
    auto text = component_of("text", {{"x", 0.123}, {"width", 0.5}});
    ComponentPropertiesDialog d(host, *text);
    // The message gives the value after the step, 12.5, and not the 12.3 that the component had
    // before.
    EXPECT_NE(d.apply().message.find("Left 12.5 percent"), std::string::npos);
}

TEST_F(PropertiesTest, FontSizeIsWrittenAndCounts) {
    auto table = component_of("table", {{"x", 0.05}, {"y", 0.05}, {"width", 0.9},
                                        {"height", 0.22}, {"font_size", 24}});
    ComponentPropertiesDialog d(host, *table);
    // The sliders stay on the values they started from, which lie on the grid, so the font size
    // alone makes `changed` true.
    d.font_size->SetValue(30);
    const auto [changed, message] = d.apply();
    EXPECT_TRUE(changed);
    // A missing field is read as 0, so the test would fail on the comparison and not on a null
    // pointer.
    EXPECT_EQ(font_size_field(*table) ? *font_size_field(*table) : 0, 30);
    EXPECT_TRUE(message.ends_with(" percent. Font size 30 point.")) << message;

    // A size that auto-fit left outside 10 to 96 stays when the control is not touched.
    auto big = component_of("text", {{"x", 0.05}, {"y", 0.05}, {"width", 0.9}, {"height", 0.22},
                                     {"font_size", 120}});
    ComponentPropertiesDialog untouched(host, *big);
    // The control stops at 96 and cannot show 120. `apply` must therefore not take its number as
    // an edit, or opening the dialog and pressing OK would shrink the text.
    EXPECT_FALSE(untouched.apply().changed);
    EXPECT_EQ(*font_size_field(*big), 120);
}

// A clock has no font size, so the message ends with the height and has no font sentence. The
// height of 30 units is told as 15 percent, and the centre at 0.15 across and 0.125 down gives
// "top left".
TEST_F(PropertiesTest, NoFontSizeSummaryEndsAfterTheHeight) {
    auto clock = component_of("clock", {{"x", 0.05}, {"y", 0.05}, {"width", 0.2},
                                        {"height", 0.1}});
    ComponentPropertiesDialog d(host, *clock);
    d.controls.at("height").slider->SetValue(30);
    const auto [changed, message] = d.apply();
    EXPECT_TRUE(changed);
    EXPECT_EQ(message, "Clock properties updated. top left. Left 5.0 percent, top 5.0 percent, "
                       "width 20.0 percent, height 15.0 percent.");
}

// The limit sits in the slider itself: 0 and 3 are both raised to the minimum of 10 units when
// they are set, so `apply` writes 0.05 and a box cannot shrink to nothing.
TEST_F(PropertiesTest, SizeSlidersStopAtFivePercent) {
    auto text = component_of("text");
    ComponentPropertiesDialog d(host, *text);
    d.controls.at("width").slider->SetValue(0);
    d.controls.at("height").slider->SetValue(3);
    EXPECT_EQ(d.controls.at("width").slider->GetValue(), 10);
    EXPECT_EQ(d.controls.at("height").slider->GetValue(), 10);
    d.apply();
    EXPECT_EQ(text->width, 0.05);
    EXPECT_EQ(text->height, 0.05);
}

TEST_F(PropertiesTest, CentreOnAThresholdIsTheMiddleWord) {
    // Centre at x 0.34 and y 0.66: both count as middle.
    auto text = component_of("text");
    ComponentPropertiesDialog d(host, *text);
    set_sliders(d, 46, 112, 44, 40);  // 23 % + 11 %, 56 % + 10 %
    const PropertiesChange result = d.apply();
    // Exact on purpose: if rounding put the centre a little to one side of 0.34 or 0.66, the case
    // would no longer test the threshold itself.
    EXPECT_EQ(text->x + text->width / 2, 0.34);
    EXPECT_EQ(text->y + text->height / 2, 0.66);
    // With the middle in both directions the place is the single word "centre", where other boxes
    // get two words such as "top left".
    EXPECT_EQ(result.message.rfind("Text properties updated. centre. ", 0), 0u) << result.message;
}

}  // namespace
}  // namespace lumora::testing
