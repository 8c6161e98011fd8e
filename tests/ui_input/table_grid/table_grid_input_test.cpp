// Real keys, clicks and focus changes through the display.
#include <gtest/gtest.h>
#include <wx/uiaction.h>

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

}  // namespace
}  // namespace lumora::testing
