#pragma once
// Snapshots of a lesson's dictionary form, for the history and the dirty tracker.
//
// A snapshot is held as an immutable tree whose text and subtrees are shared with the snapshot
// it was recorded after wherever they are unchanged, so a hundred snapshots of a lesson with
// large embedded images cost little more than one.
#include <cstddef>
#include <memory>
#include <string_view>

#include "components/models.h"
#include "core/fields.h"
#include "services/storage/lesson_form.h"

namespace lumora {

namespace snapshot {
struct Node;
using NodePtr = std::shared_ptr<const Node>;

// Whether two snapshots have the same fingerprint (see document_state.h) with the board
// position left out; boards held in common are not looked into.
bool same_content(const NodePtr& a, const NodePtr& b);
// Whether a value of a form (image text held beside it by form, when given) has the fingerprint
// of the node; members named skip or also_skip are left out of the outer object of both.
bool same_print(const Fields& value, const Node& node, const HeldImageForm* form,
                std::string_view skip = {}, std::string_view also_skip = {});
// A snapshot of the lesson exactly as its form, taken board by board so the whole form never
// exists at once; and one of any dictionary form.
NodePtr of(const Lesson& lesson);
NodePtr of(const Fields& form);
// The board list of a lesson's snapshot: its length, and board i (i < board_count).
std::size_t board_count(const Node& root);
const Node& board(const Node& root, std::size_t i);
}  // namespace snapshot

// Whether a timer of the board (of the lesson) runs now: taking its form then moves it on.
bool runs_a_timer(const Board& board);
bool runs_a_timer(const Lesson& lesson);

}  // namespace lumora
