/*
 * Cuts a table in two at the last visible row and puts the second part on a new board. One
 * function works out the cut for both the question whether a split is possible and the split
 * itself, so the two use the same bounds. The split normalises the table, checks the cut, builds
 * the continuation from copies, shares out the highlights, and only then replaces the rows of the
 * original. That order matters, because the later steps still read the old rows and highlights.
 */
#include "services/layout/table_split.h"

#include <algorithm>
#include <vector>

#include "core/errors.h"
#include "core/pymath.h"

namespace lumora {

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Copies the rows from the first position up to, but not including, the second. Both must lie
// within the table and be in order, which the bounds of the cut ensure.
Rows slice(const Rows& rows, std::int64_t from, std::int64_t to) {
    return Rows(rows.begin() + from, rows.begin() + to);
}

// Positions in one table: the heading rows come first, and the cut lies from the heading count to
// the total, both included.
struct Cut {
    std::int64_t total;
    std::int64_t heading_count;
    std::int64_t at;
};

// Where a split cuts a normalised table.
Cut cut_of(const TableComponent& table, double visible_row_count) {
    const std::int64_t total = table.row_count();
    // A heading count written below 0 directly on the record reads as no heading rows, so
    // every cut below is a position inside the table.
    const std::int64_t heading_count =
        std::max<std::int64_t>(0, std::min(table.heading_rows, total));
    const std::int64_t visible = trunc_i64(visible_row_count);
    // With 10 rows and 1 heading row, 6.8 visible rows cut at 6. A count of 0 is raised to 1 and
    // 20 is lowered to 10; these two ends are the cuts that cannot be carried out.
    return {total, heading_count, std::max(heading_count, std::min(visible, total))};
}

}  // namespace

bool can_split_at_visible_rows(const TableComponent& table, double visible_row_count) {
    const Cut cut = cut_of(table, visible_row_count);
    return cut.at < cut.total && cut.at > cut.heading_count;
}

SplitResult split_table_at_visible_rows(TableComponent& table, double visible_row_count,
                                        const std::string& board_name) {
    // Must come before the cut is computed, so that the row and heading counts are those of the
    // table actually being split.
    table.normalise();
    const auto [total, heading_count, cut] = cut_of(table, visible_row_count);
    if (cut >= total) {
        throw ValueError("The table already fits; there are no overflowing rows to split.");
    }
    if (cut <= heading_count) {
        throw ValueError(
            "There is not enough visible space for a data row. Resize the table before "
            "splitting.");
    }

    Rows continuation_rows = slice(table.rows, 0, heading_count);
    Rows moving = slice(table.rows, cut, total);
    continuation_rows.insert(continuation_rows.end(), std::make_move_iterator(moving.begin()),
                             std::make_move_iterator(moving.end()));
    Rows staying = slice(table.rows, 0, cut);
    // Copied before the erasing below, which drops the very highlights the continuation needs.
    const std::vector<std::int64_t> saved_rows = table.highlighted_rows;
    const std::vector<CellPosition> saved_cells = table.highlighted_cells;

    // Column highlights are passed whole, since a cut between rows leaves column numbers alone.
    // Row and cell highlights need renumbering and are added further down.
    auto continuation = std::make_shared<TableComponent>(
        continuation_rows, Fields{{"x", table.x},
                                  {"y", table.y},
                                  {"width", table.width},
                                  {"height", table.height},
                                  {"font_size", table.font_size},
                                  {"heading_rows", heading_count},
                                  {"highlighted_columns", table.highlighted_columns}});

    // Heading highlights show on both tables; a moving row's highlight follows its row.
    const auto shifted = [&](std::int64_t row) { return heading_count + (row - cut); };
    std::erase_if(table.highlighted_rows, [&](std::int64_t row) { return row >= cut; });
    std::erase_if(table.highlighted_cells, [&](const CellPosition& c) { return c.row >= cut; });
    // Two passes put heading highlights ahead of moved ones, while each group keeps its saved
    // order.
    for (std::int64_t row : saved_rows) {
        if (row < heading_count) {
            continuation->highlighted_rows.push_back(row);
        }
    }
    for (std::int64_t row : saved_rows) {
        if (row >= cut) {
            // With 1 heading row and a cut at 6, old row 6 becomes row 1 and old row 8 becomes row
            // 3, just below the repeated heading.
            continuation->highlighted_rows.push_back(shifted(row));
        }
    }
    for (const CellPosition& cell : saved_cells) {
        if (cell.row < heading_count) {
            continuation->highlighted_cells.push_back(cell);
        }
    }
    for (const CellPosition& cell : saved_cells) {
        if (cell.row >= cut) {
            continuation->highlighted_cells.push_back({shifted(cell.row), cell.column});
        }
    }

    table.rows = std::move(staying);
    table.heading_rows = std::min(table.heading_rows, table.row_count());

    auto board = std::make_shared<Board>();
    board->name = board_name + " \u2013 table continued";
    board->add(continuation);
    // The moved and kept counts add up to the old total: 10 rows cut at 6 give 4 and 6.
    return SplitResult(std::move(board), total - cut, cut);
}

}  // namespace lumora
