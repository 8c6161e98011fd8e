// Real keys in the lesson search dialog, through the display. Each key waits for the focus it
// goes to and each ending for the dialog to hide, never for a span of time.
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "support/settle.h"
#include "ui/dialogs/lesson_search_dialog.h"

namespace lumora {
namespace {

LessonPtr three_hit_lesson() {
    return std::make_shared<Lesson>(std::vector<BoardPtr>{
        std::make_shared<Board>(std::vector<ComponentPtr>{}, "Fractions starter"),
        std::make_shared<Board>(std::vector<ComponentPtr>{}, "Fractions practice"),
        std::make_shared<Board>(std::vector<ComponentPtr>{}, "Fractions plenary"),
    });
}

struct LessonSearchKeysTest : ::testing::Test {
    void SetUp() override {
        parent->Show();
        dialog->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) {
            buttons.push_back(event.GetId());
            event.Skip();
        });
        dialog->Show();
        dialog->Raise();
        testing::settle();
        dialog->query->SetValue("fractions");
    }
    void TearDown() override {
        parent->Destroy();
        testing::settle();
    }
    // The key reaches the control once the display gave it the focus.
    void press_in(wxWindow* control, int key) {
        control->SetFocus();
        ASSERT_TRUE(testing::focus_reached(control));
        ASSERT_TRUE(testing::key_handled(keys, key));
    }
    bool hidden() {
        return testing::settled_when([this] { return !dialog->IsShown(); });
    }

    wxFrame* parent = new wxFrame(nullptr, wxID_ANY, "parent");
    LessonSearchDialog* dialog = new LessonSearchDialog(parent, three_hit_lesson());  // the parent's
    std::vector<int> buttons;
    wxUIActionSimulator keys;
};

TEST_F(LessonSearchKeysTest, EnterInTheQueryGoesToTheBoardOfTheFirstHit) {
    press_in(dialog->query, WXK_RETURN);
    EXPECT_TRUE(hidden());
    EXPECT_EQ(dialog->GetReturnCode(), wxID_OK);
    EXPECT_EQ(dialog->selected_board_index(), 0);
}

TEST_F(LessonSearchKeysTest, SpaceInTheResultsOnlySelectsAndEnterThereEndsWithOk) {
    dialog->results->SetSelection(1);
    press_in(dialog->results, WXK_SPACE);
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_TRUE(buttons.empty());
    EXPECT_EQ(dialog->selected_board_index(), 1);

    press_in(dialog->results, WXK_RETURN);
    EXPECT_TRUE(hidden());
    EXPECT_EQ(dialog->GetReturnCode(), wxID_OK);
    EXPECT_EQ(dialog->selected_board_index(), 1);
}

}  // namespace
}  // namespace lumora
