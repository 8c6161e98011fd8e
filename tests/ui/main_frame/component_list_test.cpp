/*
 * Checks that the component list, the highlight on the preview and the status bar stay in step
 * with the board. The tests build a board of four question cards, change the selection or the
 * board, then let the frame refresh or deliver an event, and read back the rows, the highlighted
 * id and the status text. Rows follow board order, so a row number is also an index into the
 * components. Selecting rows from code sends no event, so a test that needs the teacher's reaction
 * must send that event itself after setting the rows.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/listbox.h>

#include "services/layout/geometry.h"
#include "support/frame_commands.h"
#include "support/main_frame_fixture.h"
#include "ui/presentation/board_canvas.h"

namespace lumora::testing {
namespace {

struct ComponentListTest : MainFrameTest {
    // The cards in board order, so parts[i] belongs to row i. They are shared with the board, so
    // changing one here changes what the frame shows.
    std::vector<ComponentPtr> parts;

    // The current board with four question cards, "Q0" to "Q3".
    TestMainFrame& frame_with_parts() {
        auto& f = make_frame();
        for (int i = 0; i < 4; ++i) {
            parts.push_back(std::make_shared<QuestionComponent>(Fields{{"text", "Q" + std::to_string(i)}}));
            f.board->add(parts.back());
        }
        // Adding to the board does not fill the list; this refresh does, and without it there
        // would be no rows to select.
        f.refresh_components(false);
        return f;
    }
    // Sorted, so that the comparisons do not depend on the order in which the list box reports its
    // rows.
    std::vector<int> selected_rows() const {
        wxArrayInt rows;
        frame->component_list->GetSelections(rows);
        std::vector<int> out(rows.begin(), rows.end());
        std::sort(out.begin(), out.end());
        return out;
    }
    // Sets the rows without an event, so the preview and the status bar keep their old state until
    // a refresh or teacher_selects().
    void select_only(std::vector<int> rows) {
        frame->clear_component_selection();
        for (int row : rows) {
            frame->component_list->Select(row);
        }
    }
};

TEST_F(ComponentListTest, AnEmptyBoardSelectsNothingAndClearsTheHighlight) {
    auto& f = make_frame();
    // A highlight left over from a component that is no longer there; the refresh must remove it
    // even though there is no row to put in its place.
    f.preview->set_selected("gone");
    f.refresh_components();
    EXPECT_EQ(f.component_list->GetCount(), 0u);
    EXPECT_FALSE(f.preview->selected_id());
    EXPECT_EQ(f.selected_component(), nullptr);
    EXPECT_TRUE(f.selected_components().empty());
}

TEST_F(ComponentListTest, RowsAreTheLabelsInBoardOrder) {
    auto& f = frame_with_parts();
    ASSERT_EQ(f.component_list->GetCount(), 4u);
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_EQ(f.component_list->GetString(i).utf8_string(), parts[i]->label());
    }
    EXPECT_EQ(f.preview->board(), f.board);
}

TEST_F(ComponentListTest, TheRowsSelectedAfterARefresh) {
    auto& f = frame_with_parts();
    // Three inputs decide the rows, in this order: select_last wins over everything, then the
    // named ids, then the current selection. If the ids match nothing, row 0 is taken.
    const struct {
        const char* name;
        std::vector<int> before;
        bool select_last;
        // No value means that the current selection is kept. An empty vector is different: it
        // names no component, so the first row is selected.
        std::optional<std::vector<std::string>> ids;
        std::vector<int> after;
    } cases[] = {
        {"defaults select the last row", {1}, true, std::nullopt, {3}},
        {"select_last wins over the ids", {}, true, std::vector<std::string>{parts[1]->id}, {3}},
        {"the selection is kept by id", {1, 2}, false, std::nullopt, {1, 2}},
        {"named ids", {0}, false, std::vector<std::string>{parts[2]->id, parts[3]->id}, {2, 3}},
        {"unknown ids give the first row", {2}, false, std::vector<std::string>{"nothere"}, {0}},
        {"no ids give the first row", {2}, false, std::vector<std::string>{}, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        select_only(c.before);
        f.refresh_components(c.select_last, false, c.ids);
        EXPECT_EQ(selected_rows(), c.after);
        // The preview can highlight one component, and with several rows selected it is the first
        // of them.
        EXPECT_EQ(f.preview->selected_id(), parts[static_cast<std::size_t>(c.after.front())]->id);
    }
}

// The new board's components have other ids, so the selection cannot be carried over by id and its
// position is used: row 1 stays row 1. With no row selected before, row 0 is chosen.
TEST_F(ComponentListTest, AnotherBoardKeepsTheRowPositionsItHas) {
    auto& f = frame_with_parts();
    select_only({1});
    f.lesson->add_board(std::make_shared<Board>(
        std::vector<ComponentPtr>{std::make_shared<QuestionComponent>(),
                                  std::make_shared<QuestionComponent>()},
        "Other"));
    // The frame works through its own board pointer, so that has to be switched before the
    // refresh.
    f.board = f.lesson->current_board_ptr();
    f.refresh_components(false);
    EXPECT_EQ(selected_rows(), std::vector<int>{1});
    select_only({});
    f.refresh_components(false);
    EXPECT_EQ(selected_rows(), std::vector<int>{0});
}

TEST_F(ComponentListTest, StaleRowsBeyondTheBoardAreSkipped) {
    auto& f = frame_with_parts();
    select_only({1, 3});
    // The board shrinks without a refresh, so the list still shows four rows with 1 and 3
    // selected. Row 3 is now past the end and must be dropped, not used as an index.
    f.board->components.resize(2);
    EXPECT_EQ(f.selected_components(), (std::vector<ComponentPtr>{parts[1]}));
    EXPECT_EQ(f.selected_component(), parts[1]);
}

TEST_F(ComponentListTest, SelectingAComponentObjectMakesItTheOnlyRow) {
    auto& f = frame_with_parts();
    select_only({0, 1});
    f.select_component_object(parts[2]);
    EXPECT_EQ(selected_rows(), std::vector<int>{2});
    // This component is not on the board, so there is no row for it and the selection stays as it
    // was.
    f.select_component_object(std::make_shared<QuestionComponent>());
    EXPECT_EQ(selected_rows(), std::vector<int>{2});
}

TEST_F(ComponentListTest, ARefreshNeitherRecordsNorSpeaks) {
    auto& f = frame_with_parts();
    const auto said = spoken->size();
    const std::string status = status_text();
    // Adding the cards has already changed the lesson, so the history restarts here and the last
    // check concerns the refresh alone.
    f.history->reset(*f.lesson);
    f.refresh_components();
    EXPECT_EQ(spoken->size(), said);
    EXPECT_EQ(status_text(), status);
    EXPECT_FALSE(f.history->can_undo());
}

// The teacher's own selection change reaches the list as its selection event.
void teacher_selects(MainFrame& f) {
    // Built by hand, because Select() sends no such event. ProcessWindowEvent() runs the handlers
    // before it returns, so the results can be read straight away.
    wxCommandEvent event(wxEVT_LISTBOX, f.component_list->GetId());
    event.SetEventObject(f.component_list);
    f.component_list->ProcessWindowEvent(event);
}

// Covers several rows, one row and none. Each gives its own status text and moves or clears the
// highlight, and nothing is spoken.
TEST_F(ComponentListTest, TheTeachersSelectionIsWrittenToTheStatusBar) {
    auto& f = frame_with_parts();
    const auto said = spoken->size();
    select_only({1, 2, 3});
    teacher_selects(f);
    EXPECT_EQ(status_text(), "3 components selected. Layout > Multiple selected components has "
                             "alignment and sizing commands.");
    EXPECT_EQ(f.preview->selected_id(), parts[1]->id);
    select_only({2});
    teacher_selects(f);
    EXPECT_EQ(status_text(), parts[2]->label() + ". " + describe_geometry(*parts[2]));
    EXPECT_EQ(f.preview->selected_id(), parts[2]->id);
    select_only({});
    teacher_selects(f);
    EXPECT_EQ(status_text(), "No component selected.");
    EXPECT_FALSE(f.preview->selected_id());
    EXPECT_EQ(spoken->size(), said);
}

TEST_F(ComponentListTest, SelectingTheAddedTextGivesItsGeometry) {
    auto& f = make_frame();
    run_command(f, "Add text");
    teacher_selects(f);
    // The "?." is no slip: the label ends in a question mark, and the status text puts its own
    // full stop between label and geometry.
    EXPECT_EQ(status_text(), "Text: Big Question: What did you learn today?. top centre; left 5 "
                             "percent, top 5 percent; width 90 percent, height 22 percent");
}

TEST_F(ComponentListTest, APressOnTheCanvasSelectsItsRowSilently) {
    auto& f = frame_with_parts();
    select_only({0, 1});
    const auto said = spoken->size();
    const std::string status = status_text();
    // The canvas callback is called directly. It replaces both selected rows with the pressed one
    // and, unlike the list's event, leaves the status text alone.
    f.on_canvas_select(parts[3]);
    EXPECT_EQ(selected_rows(), std::vector<int>{3});
    EXPECT_EQ(f.preview->selected_id(), parts[3]->id);
    EXPECT_EQ(spoken->size(), said);
    EXPECT_EQ(status_text(), status);
}

TEST_F(ComponentListTest, ADragIsOneUndoStepAndANoticeOnTheStatusBar) {
    auto& f = frame_with_parts();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // The tops lie at 0.02, 0.265, 0.51 and 0.755. This spreads the cards over the board,
        // since an overlap would bring a warning where the plain notice is expected.
        parts[i]->y = 0.02 + 0.245 * static_cast<double>(i);
    }
    f.history->reset(*f.lesson);
    spoken->clear();
    f.on_canvas_select(parts[0]);
    // A drag changes the component first and reports it afterwards, so the fields are set before
    // the callback is called.
    parts[0]->x = 0.0;
    parts[0]->width = 0.3;
    parts[0]->height = 0.1;
    f.on_canvas_geometry_changed(parts[0]);
    EXPECT_TRUE(f.history->can_undo());
    // One undo empties the history, which proves that the drag was recorded as one step and not as
    // one for each changed field.
    f.history->undo();
    EXPECT_FALSE(f.history->can_undo());
    EXPECT_EQ(selected_rows(), std::vector<int>{0});
    EXPECT_EQ(status_text(), parts[0]->label() + ": " + describe_geometry(*parts[0]));
    EXPECT_TRUE(spoken->empty());
    // Dragged onto another card: the warning is the only speech.
    parts[0]->x = parts[1]->x;
    parts[0]->y = parts[1]->y;
    f.on_canvas_geometry_changed(parts[0]);
    // The drag notice itself is not spoken, so the warning is the single sentence, and it takes
    // the notice's place on the status bar.
    ASSERT_EQ(spoken->size(), 1u);
    EXPECT_TRUE(spoken->front().starts_with("Warning: "));
    EXPECT_TRUE(status_text().starts_with("Warning: "));
}

}  // namespace
}  // namespace lumora::testing
