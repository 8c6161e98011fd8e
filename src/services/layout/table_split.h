#pragma once
// Splitting a table whose rows do not all fit its box: the rows that fit stay, the rest move
// to a table on a new board under a repeated copy of the heading rows.
#include <cstdint>
#include <string>
#include <utility>

#include "components/components.h"

namespace lumora {

class SplitResult {
public:
    SplitResult(BoardPtr continuation, std::int64_t moved_data_rows, std::int64_t kept_rows)
        : continuation_(std::move(continuation)),
          moved_data_rows_(moved_data_rows),
          kept_rows_(kept_rows) {}

    // The new board; its only component is the continuation table. It is in no lesson yet.
    const BoardPtr& continuation() const { return continuation_; }
    // Rows taken off the table, not counting the repeated heading rows.
    std::int64_t moved_data_rows() const { return moved_data_rows_; }
    // Rows left on the table, heading rows included.
    std::int64_t kept_rows() const { return kept_rows_; }

private:
    BoardPtr continuation_;
    std::int64_t moved_data_rows_;
    std::int64_t kept_rows_;
};

// Whether a split at visible_row_count of the normalised table moves rows and keeps a data row:
// what the split below needs, so that a question offers it only where it can be carried out.
bool can_split_at_visible_rows(const TableComponent& table, double visible_row_count);

// visible_row_count: the rows the table layout shows, heading rows included; a fraction is cut
// toward zero. Changes the table in place (rows, heading rows, highlighted rows and cells).
// Throws ValueError when every row is visible or no data row would stay; the table is then
// only normalised.
SplitResult split_table_at_visible_rows(TableComponent& table, double visible_row_count,
                                        const std::string& board_name);

}  // namespace lumora
