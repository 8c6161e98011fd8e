// Every dialog, opened as the teacher opens it and shown: each of its controls lies inside it at
// no less than its best size, so no button or label is cut off.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dialog.h>

#include "components/visit.h"
#include "support/frame_commands.h"
#include "support/main_frame_fixture.h"
#include "support/settle.h"
#include "ui/prompts/overflow_choice_dialog.h"

namespace lumora::testing {
namespace {

// The control's place in the dialog's client area.
wxRect rect_in_dialog(wxWindow& control, wxDialog& dialog) {
    return wxRect(dialog.ScreenToClient(control.GetScreenPosition()), control.GetSize());
}

// Shows the dialog, waits until it is laid out at its shown size, and checks every control of
// its panel. Controls without a best size of their own to keep (static lines) are left out.
void expect_every_control_whole(wxDialog& dialog) {
    dialog.Show();
    ASSERT_TRUE(settled_when([&] { return dialog.IsShownOnScreen() && dialog.GetClientSize().x > 1; }));
    settle();
    const std::string title = dialog.GetTitle().utf8_string();
    ASSERT_EQ(dialog.GetChildren().size(), 1u) << title;
    wxWindow& panel = *dialog.GetChildren().front();
    const wxRect client(dialog.GetClientSize());
    EXPECT_GE(client.width, panel.GetBestSize().x) << title;
    EXPECT_GE(client.height, panel.GetBestSize().y) << title;
    for (wxWindow* control : panel.GetChildren()) {
        if (!control->IsShown()) {
            continue;
        }
        const std::string name = title + ": " + control->GetName().utf8_string() + " " +
                                 control->GetLabel().utf8_string();
        const wxRect shown = rect_in_dialog(*control, dialog);
        EXPECT_TRUE(client.Contains(shown))
            << name << " at " << shown.x << "," << shown.y << " " << shown.width << "x"
            << shown.height << " in " << client.width << "x" << client.height;
        if (dynamic_cast<wxButton*>(control)) {
            EXPECT_GE(shown.width, control->GetBestSize().x) << name;
            EXPECT_GE(shown.height, control->GetBestSize().y) << name;
        }
    }
    dialog.Hide();
}

struct DialogSizesTest : MainFrameTest {
    // Runs the command; the dialog it opens is checked and cancelled.
    void check(const char* what, const std::function<void(TestMainFrame&)>& open) {
        SCOPED_TRACE(what);
        prompter->answer_modal([](wxDialog& d) {
            expect_every_control_whole(d);
            return wxID_CANCEL;
        });
        open(*frame);
        EXPECT_EQ(prompter->pending(), 0u);
    }
};

TEST_F(DialogSizesTest, EveryEditorAndToolDialogShowsEveryControlWhole) {
    std::vector<ComponentPtr> components;
    for (std::string_view kind : KNOWN_COMPONENT_KINDS) {
        components.push_back(make_component(kind, Fields::object()));
    }
    // A component past the right edge, so that the integrity check has a report to show.
    components.push_back(std::make_shared<TextComponent>(Fields{{"text", "Wide"}, {"x", 0.9}, {"width", 0.5}}));
    frame_with(components);
    int row = 0;
    for (std::string_view kind : KNOWN_COMPONENT_KINDS) {
        check(kind.data(), [row](TestMainFrame& f) {
            select_rows(f, {row});
            run_list_command(f, WXK_RETURN);
        });
        ++row;
    }
    check("properties", [&](TestMainFrame& f) { choose_in_menu(f, components.front(), {"Properties..."}); });
    for (const ComponentPtr& c : components) {
        if (is_kind<TableComponent>(*c)) {
            auto table = std::static_pointer_cast<TableComponent>(c);
            check("legacy table", [table](TestMainFrame& f) { choose_in_menu(f, table, {"Legacy table editor"}); });
        }
    }
    check("teacher notes", [](TestMainFrame& f) { run_command(f, "Private teacher notes"); });
    check("find", [](TestMainFrame& f) { run_command(f, "Find in lesson"); });
    check("keyboard help", [](TestMainFrame& f) { run_command(f, "Keyboard commands"); });
    check("integrity report", [](TestMainFrame& f) { run_command(f, "Check lesson integrity"); });
}

TEST_F(DialogSizesTest, TheOverflowQuestionShowsEveryButtonWhole) {
    auto& f = make_frame();
    OverflowChoiceDialog dialog(&f, "Text overflow", "More text will not fit in this text box.",
                                {{"continue", "Continue on next board", ""},
                                 {"stop", "Stop and keep current text", ""},
                                 {"properties", "Edit properties", ""}},
                                "stop");
    expect_every_control_whole(dialog);
}

}  // namespace
}  // namespace lumora::testing
