/*
 * Drives the table editor on a real display with simulated keys, focus changes and the system
 * clipboard. Each test gets a fresh three-row table, an editor shown over a parent frame, and a
 * list collecting what the announcer says. The tests press keys or call the editor's commands
 * directly, then compare its working rows, the announcements and the focused control. Key and
 * focus effects arrive through the event loop, so those steps wait before checking.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/frame.h>
#include <wx/uiaction.h>

#include "services/access/announcer.h"
#include "support/settle.h"
#include "ui/dialogs/table_edit_dialog.h"

namespace lumora {
namespace {

using testing::focus_reached;
using testing::key_handled;
using testing::settle;

// A shown editor with the pointer over its cell box, so the keyboard reaches it.
class TableEditRealInput : public ::testing::Test {
protected:
    // The pointer's place is read before the body moves it, so the destructor can put it back.
    TableEditRealInput() : home_(wxGetMousePosition()) {
        parent_ = new wxFrame(nullptr, wxID_ANY, "parent");
        dialog = std::make_unique<TableEditDialog>(parent_, table, announcer);
        dialog->Show();
        dialog->Raise();
        settle();
        EXPECT_TRUE(testing::pointer_moved(
            sim, dialog->cell_text->GetScreenRect().GetPosition() + wxPoint(20, 20)));
        dialog->cell_text->SetFocus();
        EXPECT_TRUE(focus_reached(dialog->cell_text));
    }
    ~TableEditRealInput() override {
        sim.MouseMove(home_);
        // The dialog goes before its parent: a wxWidgets window deletes its children, so the
        // unique_ptr would otherwise delete it a second time.
        dialog.reset();
        parent_->Destroy();
        // Destroying a frame only queues its deletion; the event loop has to run for it to happen.
        settle();
    }

    TableComponent table{TableRows{{"Name", "Score"}, {"Ann", "17"}, {"Ben", "12"}}};
    std::vector<std::string> said;
    // The callback appends to said, which is declared earlier and therefore outlives the
    // announcer.
    Announcer announcer{false, [this](const std::string& s) { said.push_back(s); },
                        Announcer::OutputFactory()};
    std::unique_ptr<TableEditDialog> dialog;
    wxUIActionSimulator sim;

private:
    wxPoint home_;
    wxFrame* parent_;
};

TEST_F(TableEditRealInput, AltDownMovesTheRowAndPlainDownMovesTheCaret) {
    ASSERT_TRUE(dialog->cell_text->HasFocus());
    ASSERT_TRUE(key_handled(sim, WXK_DOWN, wxMOD_ALT));
    EXPECT_EQ(dialog->row_spin->GetValue(), 2);
    // Rows count from 1 with the heading included, so row 2 of 3 is Ann's, held in
    // working.rows[1].
    EXPECT_EQ(said, std::vector<std::string>{"Row 2 of 3, column 1 of 2, Name. Ann."});

    said.clear();
    dialog->cell_text->SetValue("first\nsecond");
    dialog->cell_text->SetInsertionPoint(0);
    settle();
    ASSERT_TRUE(key_handled(sim, WXK_DOWN));
    // "first" fills positions 0 to 4 and its line ends at 5, so a caret beyond 5 is on the second
    // line.
    EXPECT_GT(dialog->cell_text->GetInsertionPoint(), 5);
    EXPECT_EQ(dialog->row_spin->GetValue(), 2);
    EXPECT_TRUE(said.empty());
    EXPECT_EQ(dialog->working.rows[1][0], "first\nsecond");
}

// The focus a command moved is delivered once the display has answered what the program sent
// before; a focus still on its way would come in that answer.
bool focus_settles_on(wxWindow* expected) {
    settle();
    return focus_reached(expected);
}

TEST_F(TableEditRealInput, TheFocusGoesWhereTheCommandSays) {
    EXPECT_TRUE(focus_settles_on(dialog->cell_text)) << "opening";
    // Focus starts away from the cell box, so finding it there afterwards shows the command moved
    // it.
    dialog->row_spin->SetFocus();
    ASSERT_TRUE(focus_settles_on(dialog->row_spin));
    dialog->row_spin->SetValue(3);
    // Setting a spin control's value from code sends no event, so the user's change is imitated by
    // hand.
    wxSpinEvent spun(wxEVT_SPINCTRL, dialog->row_spin->GetId());
    spun.SetEventObject(dialog->row_spin);
    dialog->row_spin->ProcessWindowEvent(spun);
    EXPECT_TRUE(focus_settles_on(dialog->cell_text)) << "a spin change";
    dialog->add_row_btn->SetFocus();
    ASSERT_TRUE(focus_settles_on(dialog->add_row_btn));
    dialog->on_add_row();
    EXPECT_TRUE(focus_settles_on(dialog->cell_text)) << "a structure command";
    dialog->heading_btn->SetFocus();
    ASSERT_TRUE(focus_settles_on(dialog->heading_btn));
    dialog->on_toggle_heading_row();
    EXPECT_TRUE(focus_settles_on(dialog->cell_text)) << "a toggle";
    dialog->describe_btn->SetFocus();
    ASSERT_TRUE(focus_settles_on(dialog->describe_btn));
    dialog->on_describe_cell();
    settle();
    EXPECT_EQ(wxWindow::FindFocus(), dialog->describe_btn) << "describing leaves it";
    // Clearing the only row leaves the focus on the button.
    while (dialog->working.row_count() > 1) dialog->on_remove_row();
    dialog->remove_row_btn->SetFocus();
    ASSERT_TRUE(focus_settles_on(dialog->remove_row_btn));
    dialog->on_remove_row();
    settle();
    EXPECT_EQ(said.back(), "The table must keep at least one row. Row 1 cleared instead.");
    EXPECT_EQ(wxWindow::FindFocus(), dialog->remove_row_btn);
}

TEST_F(TableEditRealInput, PasteReadsTheSystemClipboard) {
    ASSERT_TRUE(wxTheClipboard->Open());
    // The clipboard takes ownership of the data object.
    wxTheClipboard->SetData(new wxTextDataObject("1\t2\n3\t4\n"));
    wxTheClipboard->Close();
    dialog->on_paste_tabular();
    EXPECT_EQ(said.back(), "Pasted 2 rows by 2 columns starting at row 1, column 1.");
    // The two pasted rows replace the heading and Ann's row; the final line break adds no blank
    // row over Ben's.
    EXPECT_EQ(dialog->working.rows, (TableRows{{"1", "2"}, {"3", "4"}, {"Ben", "12"}}));
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->Clear();
    wxTheClipboard->Close();
}

}  // namespace
}  // namespace lumora
