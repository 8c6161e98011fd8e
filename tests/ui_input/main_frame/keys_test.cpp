// Real key presses and clicks on the main window: they share the display with every other test
// process, so they run alone.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/uiaction.h>

#include "support/main_frame_fixture.h"
#include "support/settle.h"
#include "ui/presentation/board_canvas.h"

namespace lumora::testing {
namespace {

// Shared ground for the tests below: a frame is made and raised with the focus on one chosen
// control, real keys are then sent through the simulator, and each test checks what was spoken,
// where the focus went or which command ids reached the frame.
struct KeysTest : MainFrameTest {
    wxUIActionSimulator keys;

    // The control is named by a function because the frame it belongs to exists only once
    // make_frame() has run. Focus is checked with EXPECT, since GoogleTest's fatal assertions
    // cannot be used in a function that returns a value; a test goes on after a failure here.
    TestMainFrame& focused_frame(wxWindow* (*target)(MainFrame&)) {
        auto& f = make_frame();
        f.Raise();
        target(f)->SetFocus();
        EXPECT_TRUE(focus_reached(target(f)));
        return f;
    }
    // A key that is not handled ends only this helper, not the test that called it, so the checks
    // after it still run.
    void press(int key, int modifiers = wxMOD_NONE) {
        ASSERT_TRUE(key_handled(keys, key, modifiers)) << key;
    }
    // Every menu command id that reaches the frame; the commands run too unless consumed.
    void record_ids(MainFrame& f, bool consume) {
        // The handler shares ownership of the list, so it can still write to it whatever happens
        // to the fixture's own pointer.
        auto ids = std::make_shared<std::vector<int>>();
        f.Bind(wxEVT_MENU, [ids, consume](wxCommandEvent& event) {
            ids->push_back(event.GetId());
            // wxWidgets tries the handler bound last first, and Skip(true) passes the event on.
            // With consume set the search ends here and the command itself does not run.
            event.Skip(!consume);
        });
        recorded = ids;
    }
    // Null until record_ids() has been called, so a test must call that before reading or clearing
    // it.
    std::shared_ptr<std::vector<int>> recorded;
};

wxWindow* board_list_of(MainFrame& f) { return f.board_list; }
wxWindow* component_list_of(MainFrame& f) { return f.component_list; }

// Adds two boards after the frame's first, then makes the first current again. The index has to be
// set before current_board_ptr() reads it, and the lists are refreshed last, from the finished
// lesson.
void three_boards(MainFrame& f) {
    f.lesson->add_board(std::make_shared<Board>(std::vector<ComponentPtr>{}, "Starter"));
    f.lesson->add_board(std::make_shared<Board>(std::vector<ComponentPtr>{}, "Plenary"));
    f.lesson->current_index = 0;
    f.board = f.lesson->current_board_ptr();
    f.history->reset(*f.lesson);
    f.refresh_boards();
    f.refresh_components(false);
}

TEST_F(KeysTest, TabGoesThroughTheControlsInReadingOrder) {
    auto& f = focused_frame(board_list_of);
    ASSERT_EQ(wxWindow::FindFocus(), f.board_list);
    // The board list has the focus already, so the first Tab is expected on the component list.
    for (wxWindow* expected : std::vector<wxWindow*>{f.component_list, f.add_text_btn, f.add_table_btn,
                                                     f.add_timer_btn, f.add_image_btn, f.preview}) {
        press(WXK_TAB);
        EXPECT_EQ(wxWindow::FindFocus(), expected) << expected->GetName();
    }
}

TEST_F(KeysTest, EnterInTheBoardListSpeaksTheBoardAndGoesToTheComponents) {
    auto& f = focused_frame(board_list_of);
    press(WXK_RETURN);
    EXPECT_EQ(spoken->back(), "Board 1 of 1. Board 1.");
    EXPECT_EQ(wxWindow::FindFocus(), f.component_list);
    f.board_list->SetFocus();
    ASSERT_TRUE(focus_reached(f.board_list));
    press(WXK_NUMPAD_ENTER);
    // The greeting and one sentence for each of the two Enter keys: 1 + 2 = 3.
    EXPECT_EQ(spoken->size(), 3u);
    EXPECT_EQ(wxWindow::FindFocus(), f.component_list);
}

TEST_F(KeysTest, SpaceInTheBoardListDoesNothing) {
    auto& f = focused_frame(board_list_of);
    press(WXK_SPACE);
    EXPECT_EQ(*spoken, (std::vector<std::string>{"Lumora ready."}));
    EXPECT_EQ(wxWindow::FindFocus(), f.board_list);
}

TEST_F(KeysTest, ADoubleClickOnABoardSpeaksItAndLeavesTheFocus) {
    auto& f = focused_frame(board_list_of);
    // The pointer belongs to the shared display, so its place is kept and put back after the
    // click.
    const wxPoint home = wxGetMousePosition();
    ASSERT_TRUE(pointer_moved(keys, f.board_list->ClientToScreen(wxPoint(40, 8))));
    // Has to exist before the click to count its releases; a double click brings two.
    EventsSeen released(wxEVT_LEFT_UP);
    keys.MouseDblClick();
    // Kept in a variable and asserted only after the pointer is back, because a failed ASSERT
    // would leave the test at once.
    const bool clicked_twice = settled_when([&] { return released.count >= 2; });
    settle();
    ASSERT_TRUE(pointer_moved(keys, home));
    ASSERT_TRUE(clicked_twice);
    EXPECT_EQ(spoken->back(), "Board 1 of 1. Board 1.");
    EXPECT_EQ(wxWindow::FindFocus(), f.board_list);
}

TEST_F(KeysTest, DeleteInTheBoardListAsksFirst) {
    auto& f = focused_frame(board_list_of);
    three_boards(f);
    // Setting the selection from code sends no event in wxWidgets. Row 2 counts from zero, so it
    // is the "board 3" of the question.
    f.board_list->SetSelection(2);
    // Queued before the key, as the question is asked while the key is being handled.
    prompter->answer_message(wxYES);
    press(WXK_DELETE);
    ASSERT_EQ(prompter->asked.size(), 1u);
    EXPECT_EQ(prompter->asked[0].text, "Delete board 3, Plenary?");
    EXPECT_EQ(spoken->back(), "Deleted Plenary. Board 2 of 2: Starter.");
    EXPECT_EQ(wxWindow::FindFocus(), f.board_list);
}

TEST_F(KeysTest, CtrlArrowsInTheBoardList) {
    auto& f = focused_frame(board_list_of);
    three_boards(f);
    // Counted after the set-up, so only what Ctrl+Up itself says could change it. The first board
    // is current at that point, and the key is expected to stay silent.
    const auto said = spoken->size();
    press(WXK_UP, wxMOD_CONTROL);
    EXPECT_EQ(spoken->size(), said);
    // Index 2 is the last of three boards, which leaves Ctrl+Down nowhere to move it.
    f.switch_board(2);
    press(WXK_DOWN, wxMOD_CONTROL);
    EXPECT_EQ(spoken->back(), "Board cannot move further in that direction.");
}

TEST_F(KeysTest, EveryAcceleratorSendsItsCommandId) {
    auto& f = focused_frame(board_list_of);
    // Consumed, so that no row's command runs and changes the frame for the rows after it.
    record_ids(f, true);
    const struct {
        int key;
        int modifiers;
        int id;
    } table[] = {
        {'n', wxMOD_CONTROL, wxID_NEW},
        {'s', wxMOD_CONTROL | wxMOD_SHIFT, f.id_save_as},
        {'t', wxMOD_CONTROL | wxMOD_SHIFT, f.id_add_text},
        {'b', wxMOD_CONTROL | wxMOD_SHIFT, f.id_add_table},
        {'m', wxMOD_CONTROL | wxMOD_SHIFT, f.id_add_timer},
        {'i', wxMOD_CONTROL | wxMOD_SHIFT, f.id_add_image},
        {'v', wxMOD_CONTROL | wxMOD_SHIFT, f.id_visibility},
        {WXK_F8, wxMOD_NONE, f.id_describe},
        {WXK_F7, wxMOD_NONE, f.id_teacher_summary},
        {'f', wxMOD_CONTROL | wxMOD_SHIFT, f.id_auto_fit},
        {'n', wxMOD_CONTROL | wxMOD_ALT, f.id_teacher_notes},
        {WXK_F5, wxMOD_NONE, f.id_present},
        {WXK_F5, wxMOD_SHIFT, f.id_hide_presentation},
        {WXK_F6, wxMOD_NONE, f.id_presenter_console},
        {WXK_F1, wxMOD_NONE, f.id_keyboard_help},
        {WXK_PAGEUP, wxMOD_NONE, f.id_board_previous},
        {WXK_PAGEDOWN, wxMOD_NONE, f.id_board_next},
        {'n', wxMOD_CONTROL | wxMOD_SHIFT, f.id_board_new},
        {WXK_F2, wxMOD_NONE, f.id_board_rename},
        {'c', wxMOD_CONTROL, wxID_COPY},
        {'v', wxMOD_CONTROL, wxID_PASTE},
        {'d', wxMOD_CONTROL, f.id_board_duplicate},
    };
    for (const auto& row : table) {
        // Emptied in place, since the handler writes to this same vector. Comparing the whole of
        // it then catches a key that sends nothing, the wrong id or its id twice.
        recorded->clear();
        press(row.key, row.modifiers);
        EXPECT_EQ(*recorded, std::vector<int>{row.id}) << "key " << row.key << " modifiers " << row.modifiers;
    }
}

// Runs each test once per list: true stands for the component list, false for the board list.
class FromEitherList : public KeysTest, public ::testing::WithParamInterface<bool> {
protected:
    TestMainFrame& frame_focused_on_a_list() {
        return focused_frame(GetParam() ? component_list_of : board_list_of);
    }
};

TEST_P(FromEitherList, TheLabelOnlyKeysSendTheirIds) {
    auto& f = frame_focused_on_a_list();
    record_ids(f, true);
    for (const auto& [key, id] : std::vector<std::pair<int, int>>{
             {'o', wxID_OPEN}, {'s', wxID_SAVE}, {'z', wxID_UNDO}, {'y', wxID_REDO}, {'f', wxID_FIND}}) {
        recorded->clear();
        press(key, wxMOD_CONTROL);
        EXPECT_EQ(*recorded, std::vector<int>{id}) << static_cast<char>(key);
    }
}

TEST_P(FromEitherList, BoardKeysReachTheirCommands) {
    // The ids are not recorded here, so the commands really run and each step builds on the last:
    // one board becomes two, then three, and the third is renamed.
    auto& f = frame_focused_on_a_list();
    press('n', wxMOD_CONTROL | wxMOD_SHIFT);
    EXPECT_EQ(spoken->back(), "New blank board added. Board 2 of 2.");
    press('d', wxMOD_CONTROL);
    EXPECT_EQ(spoken->back(), "Board duplicated. Board 3 of 3: Board 2 copy.");
    prompter->answer_text("Plenary");
    press(WXK_F2);
    EXPECT_EQ(spoken->back(), "Board renamed Plenary.");
    f.switch_board(0);
    // Focus is put back on the list being tested, so Page Down starts from there whatever the
    // earlier commands did to it. From index 0 it goes to index 1, spoken as board 2.
    wxWindow* list = GetParam() ? f.component_list : f.board_list;
    list->SetFocus();
    ASSERT_TRUE(focus_reached(list));
    press(WXK_PAGEDOWN);
    EXPECT_EQ(f.lesson->current_index, 1);
    EXPECT_EQ(spoken->back(), "Board 2 of 3. Board 2. 0 components.");
}

TEST_P(FromEitherList, NCarriesThreeCommands) {
    auto& f = frame_focused_on_a_list();
    record_ids(f, true);
    press('n', wxMOD_CONTROL);
    press('n', wxMOD_CONTROL | wxMOD_SHIFT);
    press('n', wxMOD_CONTROL | wxMOD_ALT);
    // Nothing is cleared between the presses, so this checks the order as well as the ids.
    EXPECT_EQ(*recorded, (std::vector<int>{wxID_NEW, f.id_board_new, f.id_teacher_notes}));
}

INSTANTIATE_TEST_SUITE_P(Lists, FromEitherList, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "ComponentList" : "BoardList"; });

TEST_F(KeysTest, ARealCtrlSPressReachesTheSaveItem) {
    auto& f = focused_frame(component_list_of);
    int saves = 0;
    // Bound for this one id and without Skip, so the event stops here and the press is counted
    // without saving anything.
    f.Bind(wxEVT_MENU, [&saves](wxCommandEvent&) { ++saves; }, wxID_SAVE);
    press('s', wxMOD_CONTROL);
    EXPECT_EQ(saves, 1);
}

}  // namespace
}  // namespace lumora::testing
