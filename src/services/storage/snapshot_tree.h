#pragma once
// The nodes of a snapshot and the steps a snapshot is taken, compared and given back by: what
// the history builds its undo steps from. Other code sees snapshots only through snapshot.h.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/block_pool.h"
#include "services/storage/snapshot.h"

namespace lumora::snapshot {

// An image's text, shared with the lesson and every snapshot that holds it; other text is the
// node's own.
using Text = std::shared_ptr<const std::string>;
using Array = std::vector<NodePtr>;
using Object = std::vector<std::pair<std::string, NodePtr>>;

// Never changed once built, so any number of snapshots may hold the same node.
struct Node {
    std::variant<std::nullptr_t, bool, std::int64_t, std::uint64_t, double, std::string, Text,
                 Array, Object>
        value;
};

// Every node is one block of one size (the node with its reference count), and a snapshot of a
// large lesson is tens of thousands of them, made and dropped together.
inline NodePtr pooled(Node node) {
    return std::allocate_shared<const Node>(PoolAllocator<Node>{}, std::move(node));
}

NodePtr make(auto value) { return pooled(Node{std::move(value)}); }
// The commonest values, made once and shared by every snapshot.
NodePtr make(std::nullptr_t);
NodePtr make(bool b);
NodePtr make(std::int64_t i);

// The text a node holds, its own or an image's; nullptr for any other value.
const std::string* text_of(const Node& n);

// The result of taking one value into a snapshot next to its counterpart in the previous one:
// a new node, or none when the old one is kept because nothing differs (so it is shared, and
// no reference count is touched), and whether the two are equal by value (numbers by numeric
// value, objects in any key order).
struct Taken {
    NodePtr fresh;
    bool equal;
};

Taken take(const Fields& value, const Node* old, const HeldImageForm* form);

// The dictionary form of a snapshot; with no_image_text each image's text is left empty, for
// share_image_text to give the lesson the snapshot's own buffer instead of a copy.
Fields to_fields(const Node& node, bool no_image_text = false);

// The number rule of same_tree by value, as take() judges it: any two numbers by numeric value.
bool same_number_value(const Node& a, const Node& b);

using SameNumber = bool (*)(const Node&, const Node&);

// Two snapshot trees equal with numbers compared by the given rule, objects in any key order,
// and a node shared by both equal to itself; skip names a member of the outer object left out.
bool same_tree(const Node& a, const Node& b, SameNumber same_number, std::string_view skip = {});

// The snapshot of the lesson's own members next to the previous one, holding the given board
// list; equal when every member is and the board list is (boards_equal).
std::pair<NodePtr, bool> take_root(const Fields& outline, const Node* previous, NodePtr boards,
                                   bool boards_equal);

// The snapshot of the form next to the previous one, and whether the two are equal.
std::pair<NodePtr, bool> take_lesson(const LessonForm& form, const NodePtr& previous);

// The member of an object node by key, the item of an array node by index; nullptr when the
// node is none, of another kind, or has no such child.
const Node* child(const Node* node, std::string_view key);
const Node* child(const Node* node, std::size_t index);

// A lesson rebuilt from a snapshot without its image text gets the snapshot's buffer of each,
// so there is one copy of each image however often it is undone, and none is copied.
void share_image_text(const Lesson& lesson, const Node& root);

}  // namespace lumora::snapshot
