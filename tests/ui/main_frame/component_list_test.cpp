#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/listbox.h>

#include "support/main_frame_fixture.h"
#include "ui/presentation/board_canvas.h"

namespace lumora::testing {
namespace {

struct ComponentListTest : MainFrameTest {
    std::vector<ComponentPtr> parts;

    // The current board with four question cards, "Q0" to "Q3".
    TestMainFrame& frame_with_parts() {
        auto& f = make_frame();
        for (int i = 0; i < 4; ++i) {
            parts.push_back(std::make_shared<QuestionComponent>(Fields{{"text", "Q" + std::to_string(i)}}));
            f.board->add(parts.back());
        }
        f.refresh_components(false);
        return f;
    }
    std::vector<int> selected_rows() const {
        wxArrayInt rows;
        frame->component_list->GetSelections(rows);
        std::vector<int> out(rows.begin(), rows.end());
        std::sort(out.begin(), out.end());
        return out;
    }
    void select_only(std::vector<int> rows) {
        frame->clear_component_selection();
        for (int row : rows) {
            frame->component_list->Select(row);
        }
    }
};

TEST_F(ComponentListTest, AnEmptyBoardSelectsNothingAndClearsTheHighlight) {
    auto& f = make_frame();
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
    const struct {
        const char* name;
        std::vector<int> before;
        bool select_last;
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
        EXPECT_EQ(f.preview->selected_id(), parts[static_cast<std::size_t>(c.after.front())]->id);
    }
}

TEST_F(ComponentListTest, AnotherBoardKeepsTheRowPositionsItHas) {
    auto& f = frame_with_parts();
    select_only({1});
    f.lesson->add_board(std::make_shared<Board>(
        std::vector<ComponentPtr>{std::make_shared<QuestionComponent>(),
                                  std::make_shared<QuestionComponent>()},
        "Other"));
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
    f.board->components.resize(2);
    EXPECT_EQ(f.selected_components(), (std::vector<ComponentPtr>{parts[1]}));
    EXPECT_EQ(f.selected_component(), parts[1]);
}

TEST_F(ComponentListTest, SelectingAComponentObjectMakesItTheOnlyRow) {
    auto& f = frame_with_parts();
    select_only({0, 1});
    f.select_component_object(parts[2]);
    EXPECT_EQ(selected_rows(), std::vector<int>{2});
    f.select_component_object(std::make_shared<QuestionComponent>());
    EXPECT_EQ(selected_rows(), std::vector<int>{2});
}

TEST_F(ComponentListTest, ARefreshNeitherRecordsNorSpeaks) {
    auto& f = frame_with_parts();
    const auto said = spoken->size();
    const std::string status = status_text();
    f.history->reset(*f.lesson);
    f.refresh_components();
    EXPECT_EQ(spoken->size(), said);
    EXPECT_EQ(status_text(), status);
    EXPECT_FALSE(f.history->can_undo());
}

}  // namespace
}  // namespace lumora::testing
