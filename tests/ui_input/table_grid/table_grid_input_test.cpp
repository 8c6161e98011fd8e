// Real keys, clicks and focus changes through the display.
#include <string>

#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include "support/atk_names.h"
#include "support/settle.h"
#include "ui/table_grid/grid_dialog_fixture.h"

namespace lumora::testing {
namespace {

// GTK gives the Menu key to the key hook as WXK_MENU; passed on, it would also raise a context
// menu event on the grid.
TEST_F(GridDialogTest, TheMenuKeyOpensTheCellActionsOnce) {
    open();
    dialog->Raise();
    run_for(50);  // the queued initial focus runs first
    dialog->grid->SetGridCursor(2, 1);
    dialog->grid->SetFocus();
    run_for(50);
    wxUIActionSimulator keys;
    keys.Char(WXK_MENU);
    run_for(100);
    ASSERT_EQ(menus.shown.size(), 1u);
    EXPECT_EQ(dialog->context_cell, (CellPosition{2, 1}));
}

TEST_F(GridDialogTest, AMouseClickOnCancelWithAnOpenEditorDiscardsWithoutAsking) {
    // The press takes the focus from the editor, which closes and saves before the click.
    checker.max_cell = 7;
    const Fields before = table->to_dict();
    open("prevent");
    dialog->Raise();
    run_for(50);
    type_in_cell(2, 2, "far too long");
    wxUIActionSimulator mouse;
    mouse.MouseMove(dialog->cancel_btn->GetScreenRect().GetPosition() + wxPoint(8, 8));
    run_for(50);
    mouse.MouseDown();
    run_for(100);
    EXPECT_FALSE(dialog->grid->IsCellEditControlEnabled());
    mouse.MouseUp();
    run_for(100);
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(dialog->GetReturnCode(), wxID_CANCEL);
    EXPECT_TRUE(prompter.asked.empty());
    EXPECT_EQ(table->to_dict(), before);
}

TEST_F(GridDialogTest, AChangeSavedAsTheFocusWentToCancelIsCheckedBeforeOk) {
    checker.max_cell = 7;
    open("prevent");
    type_in_cell(2, 2, "far too long");
    dialog->cancel_btn->SetFocus();
    run_for(50);
    ASSERT_FALSE(dialog->grid->IsCellEditControlEnabled());
    EXPECT_TRUE(prompter.asked.empty());
    EXPECT_EQ(dialog->model.rows[2][2], "far too long");
    prompter.answer_overflow("stop");
    EXPECT_FALSE(press(dialog->cancel_btn, WXK_ESCAPE));
    EXPECT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(dialog->GetReturnCode(), wxID_OK);
    EXPECT_EQ(dialog->model.rows[2][2], "");
}

// Enter, typing and Enter from the display: as the focus comes back from the cell's editor the
// screen reader reads the grid's name, and from then on that name is the cell's new value. A
// value the check takes back is named as it is again.
TEST_F(GridDialogTest, TheCellReadAfterItsEditorClosesHoldsWhatWasSaved) {
    struct Case {
        std::string typed;
        std::string answer;  // to the overflow question; none when it fits
        std::string name;
    };
    const std::vector<Case> cases = {
        {"Seeds", "", "Row 2 of 3, column 2 of 3, Idea. Seeds."},
        {"far too long", "stop", "Row 2 of 3, column 2 of 3, Idea. blank."},
    };
    checker.max_cell = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        open("prevent");
        dialog->Raise();
        // The keyboard goes where the pointer is.
        wxUIActionSimulator keys;
        keys.MouseMove(dialog->grid->GetScreenRect().GetPosition() + wxPoint(100, 60));
        dialog->grid->SetFocus();
        ASSERT_TRUE(focus_reached(dialog->grid));
        move_to(1, 1);
        std::vector<std::string> named_at_focus;
        dialog->grid->GetGridWindow()->Bind(wxEVT_SET_FOCUS, [&](wxFocusEvent& event) {
            named_at_focus.push_back(atk_name(dialog->grid->GetGridWindow()));
            event.Skip();
        });
        if (!c.answer.empty()) {
            prompter.answer_overflow(c.answer);
        }
        keys.Char(WXK_RETURN);
        ASSERT_TRUE(settled_when([&] { return dialog->grid->IsCellEditControlEnabled(); }));
        keys.Text(c.typed.c_str());
        keys.Char(WXK_RETURN);
        ASSERT_TRUE(settled_when([&] { return !dialog->grid->IsCellEditControlEnabled(); }));
        settle();
        EXPECT_EQ(atk_name(dialog->grid->GetGridWindow()), c.name);
        if (c.answer.empty()) {
            EXPECT_EQ(said.back(), "Cell saved. " + c.name);
            EXPECT_EQ(named_at_focus, std::vector<std::string>{c.name});
        }
        delete dialog;
        dialog = nullptr;
        table->rows[1][1] = "";
    }
}

}  // namespace
}  // namespace lumora::testing
