// A table far longer than its box: a board's cost is that of the rows that can show, on the
// first paint and on every visit after, and what it shows is still the whole redraw's picture.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/presentation/board_canvas.h"
#include "ui/presentation/canvas_support.h"

namespace lumora {
namespace {

using testing::CanvasFrame;
using testing::placed;
using testing::rendered;

const wxSize TABLE_SURFACE(800, 450);

TableRows register_rows(int count) {
    TableRows rows = {{"Name", "Mark"}};
    for (int i = 1; i < count; ++i) {
        rows.push_back({"Pupil " + std::to_string(i), std::to_string(i % 100)});
    }
    return rows;
}

std::shared_ptr<TableComponent> long_table(int rows) {
    return std::make_shared<TableComponent>(register_rows(rows),
                                            placed(wxRect(40, 20, 700, 400), TABLE_SURFACE));
}

bool same_table_image(const wxImage& a, const wxImage& b) {
    return a.GetSize() == b.GetSize() &&
           std::equal(a.GetData(), a.GetData() + a.GetWidth() * a.GetHeight() * 3, b.GetData());
}

// The picture a new canvas draws of the board, nothing kept.
wxImage whole_table_board(const BoardPtr& board) {
    CanvasFrame<> fresh(TABLE_SURFACE, board);
    return rendered(fresh.canvas(), TABLE_SURFACE, false);
}

TEST(LongTable, ItsBoardIsDrawnAndRevisitedForTheRowsThatCanShow) {
    auto table = long_table(30'000);
    auto board = std::make_shared<Board>(std::vector<ComponentPtr>{table}, "Register");
    auto other = std::make_shared<Board>(
        std::vector<ComponentPtr>{std::make_shared<TextComponent>("Welcome")}, "Start");
    CanvasFrame<> view(TABLE_SURFACE, board);
    BoardCanvas& canvas = view.canvas();
    const wxImage first = rendered(canvas, TABLE_SURFACE, false);
    // A few dozen rows fit in 400 pixels; each row's two texts are measured a few times.
    const std::size_t drawn = canvas.measurer().context_measurements();
    EXPECT_LT(drawn, 1'000u);
    for (int visit = 0; visit < 3; ++visit) {
        canvas.set_board(other);
        rendered(canvas, TABLE_SURFACE, false);
        canvas.set_board(board);
        EXPECT_TRUE(same_table_image(rendered(canvas, TABLE_SURFACE, false), first)) << visit;
    }
    EXPECT_LT(canvas.measurer().context_measurements(), drawn + 100);
    // The heading row is on the board, grey as headings are.
    EXPECT_TRUE(testing::has_colour(first, {230, 230, 230}, wxRect(40, 20, 700, 40)));
}

// The canvas keeps what it drew of a table: a change to a row that shows, or to the number of
// columns, is drawn again; a change further down changes nothing that can show.
TEST(LongTable, AChangeIsDrawnAgainWhereItCanShow) {
    auto table = long_table(5'000);
    auto board = std::make_shared<Board>(std::vector<ComponentPtr>{table}, "Register");
    CanvasFrame<> view(TABLE_SURFACE, board);
    BoardCanvas& canvas = view.canvas();
    const wxImage before = rendered(canvas, TABLE_SURFACE, false);

    table->rows[1][0] = "Somebody with a far longer name than before";
    canvas.set_board(board);
    const wxImage shown_row = rendered(canvas, TABLE_SURFACE, false);
    EXPECT_FALSE(same_table_image(shown_row, before));
    EXPECT_TRUE(same_table_image(shown_row, whole_table_board(board)));

    // A longer row far below makes every column narrower.
    table->rows[4'000].push_back("extra");
    canvas.set_board(board);
    const wxImage more_columns = rendered(canvas, TABLE_SURFACE, false);
    EXPECT_FALSE(same_table_image(more_columns, shown_row));
    EXPECT_TRUE(same_table_image(more_columns, whole_table_board(board)));

    table->rows[4'999][0] = "Nobody sees this";
    canvas.set_board(board);
    EXPECT_TRUE(same_table_image(rendered(canvas, TABLE_SURFACE, false), more_columns));
}

}  // namespace
}  // namespace lumora
