/*
 * Turns the dictionary form of a lesson into an immutable tree of nodes, and compares and reads
 * such trees. take() walks a form beside the old tree and gives back two answers: a fresh node, or
 * none where the old one can be shared, and whether the values are equal. The array and object
 * steps call take() again for their members, so sharing is decided from the leaves upwards. of()
 * builds a tree with no old one to share from, one board at a time, and take_root() joins the
 * boards to the rest of the lesson. The comparisons same_tree() and same_print() follow the same
 * shapes without building a tree.
 */
#include "services/storage/snapshot_tree.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>

#include "components/visit.h"
#include "core/errors.h"
#include "core/worker_pool.h"
#include "services/storage/lesson_form.h"

namespace lumora::snapshot {

// Nodes are never changed, so the commonest values are made once and shared by every snapshot:
// most of a lesson's numbers are small whole ones and flags.
NodePtr make(std::nullptr_t) {
    // A local static is initialised once even when several workers arrive together, which happens
    // when of() shares out the boards.
    static const NodePtr null = std::make_shared<const Node>(Node{nullptr});
    return null;
}

NodePtr make(bool b) {
    static const NodePtr yes = std::make_shared<const Node>(Node{true});
    static const NodePtr no = std::make_shared<const Node>(Node{false});
    return b ? yes : no;
}

NodePtr make(std::int64_t i) {
    constexpr std::int64_t lowest = -256, highest = 4096;
    // Holds 4353 nodes, one for each value from -256 to 4096. The index is the distance from
    // lowest: -256 is at 0, 0 at 256 and 4096 at 4352. Values outside the range go through
    // pooled() instead.
    static const std::vector<NodePtr> small = [] {
        std::vector<NodePtr> made;
        made.reserve(static_cast<std::size_t>(highest - lowest + 1));
        for (std::int64_t k = lowest; k <= highest; ++k) {
            made.push_back(std::make_shared<const Node>(Node{k}));
        }
        return made;
    }();
    if (i < lowest || i > highest) {
        return pooled(Node{i});
    }
    return small[static_cast<std::size_t>(i - lowest)];
}

// Text lies in a node either as its own string or as a shared buffer. Comparing through this
// pointer makes the two alike; a node of any other kind gives null.
const std::string* text_of(const Node& n) {
    if (const auto* own = std::get_if<std::string>(&n.value)) return own;
    if (const auto* shared = std::get_if<Text>(&n.value)) return shared->get();
    return nullptr;
}

namespace {

bool is_number(const Node& n) {
    return std::holds_alternative<std::int64_t>(n.value) ||
           std::holds_alternative<std::uint64_t>(n.value) ||
           std::holds_alternative<double>(n.value);
}

// Needs a node that passed is_number(): with any other kind the last std::get throws
// std::bad_variant_access.
Fields number_of(const Node& n) {
    if (const auto* i = std::get_if<std::int64_t>(&n.value)) return Fields(*i);
    if (const auto* u = std::get_if<std::uint64_t>(&n.value)) return Fields(*u);
    return Fields(std::get<double>(n.value));
}

// Sharing and equality are separate answers here. An old whole 1 and a new 1.0 are equal as
// values, yet a fresh node is made so that the snapshot keeps the new kind of number.
Taken take_scalar_number(const Fields& value, const Node* old) {
    NodePtr fresh;
    bool identical = false;
    // The unsigned test comes first because is_number_integer() is true for unsigned values too;
    // the other order would read a large unsigned value as a signed one.
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        const auto* o = old ? std::get_if<std::uint64_t>(&old->value) : nullptr;
        identical = o && *o == u;
        if (!identical) fresh = make(u);
    } else if (value.is_number_integer()) {
        const auto i = value.get<std::int64_t>();
        const auto* o = old ? std::get_if<std::int64_t>(&old->value) : nullptr;
        identical = o && *o == i;
        if (!identical) fresh = make(i);
    } else {
        const auto d = value.get<double>();
        const auto* o = old ? std::get_if<double>(&old->value) : nullptr;
        // Shared only when bit for bit the same, so -0.0 and 0.0 each keep their own spelling.
        identical = o && std::bit_cast<std::uint64_t>(*o) == std::bit_cast<std::uint64_t>(d);
        if (!identical) fresh = make(d);
    }
    if (identical) {
        // NaN is never equal to itself, as in any value comparison.
        return {nullptr, value == number_of(*old)};
    }
    // Reached when the kind or the bits differ. 0.0 after -0.0 ends here with a fresh node and
    // equal true; a number after a string ends with equal false.
    const bool equal = old && is_number(*old) && value == number_of(*old);
    return {fresh, equal};
}

// The members of a new node, made only once one of them differs from its counterpart: an
// unchanged subtree allocates nothing and is shared whole.
template <typename Items>
class Lazy {
public:
    Lazy(const Items* before, std::size_t size) : before_(before), size_(size) {}

    // Whether item i must be added: it differs from item i of before, or the node is being made.
    bool needs(bool same_as_before) const { return made_ || !same_as_before; }
    // Calls must come with rising i, and once one item is added each later one must be too, which
    // needs() sees to. With five old items of which only item 3 differs, the first call copies
    // items 0 to 2 and appends the new one, and item 4 follows by its own call.
    void add(std::size_t i, typename Items::value_type item) {
        if (!made_) {
            made_ = true;
            items_.reserve(size_);
            items_.insert(items_.end(), before_->begin(),
                          before_->begin() + static_cast<std::ptrdiff_t>(i));
        }
        items_.push_back(std::move(item));
    }
    // The new node, or none when every item was the same as before.
    NodePtr result() { return made_ ? make(std::move(items_)) : nullptr; }

private:
    // Not owned: it points into the old tree or at a static empty list, and has to outlive this
    // object. When the sizes differ the callers pass the empty list, so item 0 must be the first
    // one added.
    const Items* before_;
    std::size_t size_;
    bool made_ = false;
    Items items_;
};

// Pairs items by index. When the length changes the array is made anew, but its items may still be
// shared: going from [1, 2] to [1, 2, 3] reuses the old nodes of 1 and 2 and makes one for 3.
Taken take_array(const Fields& value, const Node* old, const HeldImageForm* form) {
    static const Array none;
    const Array* found = old ? std::get_if<Array>(&old->value) : nullptr;
    const bool same_size = found && found->size() == value.size();
    const Array& before = same_size ? *found : none;
    Lazy<Array> items(&before, value.size());
    bool equal = same_size;
    for (std::size_t i = 0; i < value.size(); ++i) {
        static const NodePtr absent;
        const NodePtr& counterpart = found && i < found->size() ? (*found)[i] : absent;
        Taken t = take(value[i], counterpart.get(), form);
        equal = equal && t.equal;
        if (items.needs(same_size && !t.fresh)) {
            // No fresh node means the counterpart is there to share, because take() without an old
            // node always makes one.
            items.add(i, t.fresh ? std::move(t.fresh) : counterpart);
        }
    }
    // The loop adds nothing for an empty value, so result() would give none, which means sharing
    // the old node. That is right only if the old node is an empty array as well.
    if (value.empty() && !same_size) {
        return {make(Array{}), false};
    }
    return {items.result(), equal};
}

// The hint is the member's position in the other object. Where both list their members in the same
// order each lookup is one comparison; otherwise the whole object is searched. The result points
// into the object and is null when the key is missing.
const NodePtr* member(const Object& object, std::size_t hint, const std::string& key) {
    if (hint < object.size() && object[hint].first == key) {
        return &object[hint].second;
    }
    for (const auto& [k, v] : object) {
        if (k == key) return &v;
    }
    return nullptr;
}

Taken take_object(const Fields& value, const Node* old, const HeldImageForm* form) {
    static const Object none;
    const Object* found = old ? std::get_if<Object>(&old->value) : nullptr;
    const bool same_size = found && found->size() == value.size();
    const Object& before = same_size ? *found : none;
    Lazy<Object> members(&before, value.size());
    bool equal = same_size;
    std::size_t position = 0;
    for (auto it = value.begin(); it != value.end(); ++it, ++position) {
        const NodePtr* counterpart = found ? member(*found, position, it.key()) : nullptr;
        static const NodePtr absent;
        const NodePtr& old_member = counterpart ? *counterpart : absent;
        Taken t = take(it.value(), old_member.get(), form);
        equal = equal && counterpart && t.equal;
        // Equality ignores the order of members, sharing does not. If the old node lists a, b and
        // the form lists b first, every member is equal, but b's counterpart is not at position 0,
        // so a new node with the new order is made from the old members. Testing same_size first
        // also keeps before[position] within range.
        const bool same = same_size && !t.fresh && counterpart == &before[position].second;
        if (members.needs(same)) {
            members.add(position, {it.key(), t.fresh ? std::move(t.fresh) : old_member});
        }
    }
    // As in take_array(), an empty object has no member that could make the new node, so it is
    // made here unless the old one is an empty object too.
    if (value.empty() && !same_size) {
        return {make(Object{}), false};
    }
    return {members.result(), equal};
}

}  // namespace

// A result without a fresh node tells the caller to keep old, so it is only given when old exists.
// The equal flag can still be false then: a NaN with the same bits is shared but not equal, and
// that false passes up through the arrays and objects around it.
Taken take(const Fields& value, const Node* old, const HeldImageForm* form) {
    switch (value.type()) {
        case Fields::value_t::null: {
            const bool same = old && std::holds_alternative<std::nullptr_t>(old->value);
            return {same ? nullptr : make(nullptr), same};
        }
        case Fields::value_t::boolean: {
            const bool b = value.get<bool>();
            const auto* o = old ? std::get_if<bool>(&old->value) : nullptr;
            const bool same = o && *o == b;
            return {same ? nullptr : make(b), same};
        }
        case Fields::value_t::number_integer:
        case Fields::value_t::number_unsigned:
        case Fields::value_t::number_float:
            return take_scalar_number(value, old);
        case Fields::value_t::string: {
            const std::string* o = old ? text_of(*old) : nullptr;
            // When the form holds this value's image text beside it, that buffer is what gets
            // compared and handed to the new node, not the string in the value itself.
            if (const auto* held = form ? form->image_text(value) : nullptr) {
                // The same buffer needs no comparison; the same text shares the old one.
                const bool same = o && (o == held->get() || *o == **held);
                return {same ? nullptr : make(*held), same};
            }
            const auto& s = value.get_ref<const std::string&>();
            const bool same = o && *o == s;
            return {same ? nullptr : make(s), same};
        }
        case Fields::value_t::array:
            return take_array(value, old, form);
        case Fields::value_t::object:
            return take_object(value, old, form);
        default:
            // Binary and discarded values end here, as the kinds a snapshot has no node for.
            throw TypeError(std::string("a lesson snapshot cannot hold ") + type_name(value));
    }
}

// The reverse of take(): builds a separate dictionary form, copying the text out of shared
// buffers.
Fields to_fields(const Node& node, bool no_image_text) {
    return std::visit(
        [&](const auto& v) -> Fields {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, Text>) {
                return Fields(*v);
            } else if constexpr (std::is_same_v<T, std::string>) {
                return Fields(v);
            } else if constexpr (std::is_same_v<T, Array>) {
                Fields out = Fields::array();
                for (const NodePtr& item : v) out.push_back(to_fields(*item, no_image_text));
                return out;
            } else if constexpr (std::is_same_v<T, Object>) {
                Fields out = Fields::object();
                for (const auto& [k, item] : v) {
                    // Only text held as a shared buffer is blanked. A data_base64 member kept as
                    // an ordinary string is written out in full even with no_image_text set.
                    const bool image_text =
                        no_image_text && k == "data_base64" && std::holds_alternative<Text>(item->value);
                    out[k] = image_text ? Fields("") : to_fields(*item, no_image_text);
                }
                return out;
            } else {
                return Fields(v);
            }
        },
        node.value);
}

// Compares by value across kinds, so 1 equals 1.0 and NaN equals nothing. same_number_print()
// differs on both points.
bool same_number_value(const Node& a, const Node& b) { return number_of(a) == number_of(b); }

namespace {

// As fingerprints are (see document_state.h): whole numbers by value whatever their width,
// floats bit for bit except that every NaN is alike, a whole number never equal to a float.
bool same_number_print(const Node& a, const Node& b) {
    const auto* da = std::get_if<double>(&a.value);
    const auto* db = std::get_if<double>(&b.value);
    if (da || db) {
        if (!da || !db) return false;
        if (std::isnan(*da) || std::isnan(*db)) return std::isnan(*da) && std::isnan(*db);
        return std::bit_cast<std::uint64_t>(*da) == std::bit_cast<std::uint64_t>(*db);
    }
    const auto* ia = std::get_if<std::int64_t>(&a.value);
    const auto* ua = std::get_if<std::uint64_t>(&a.value);
    const auto* ib = std::get_if<std::int64_t>(&b.value);
    const auto* ub = std::get_if<std::uint64_t>(&b.value);
    if (ia && ib) return *ia == *ib;
    if (ua && ub) return *ua == *ub;
    // Exactly one side is signed and the other unsigned by now, so neither choice reads a null
    // pointer.
    const std::int64_t i = ia ? *ia : *ib;
    const std::uint64_t u = ua ? *ua : *ub;
    // Without the sign test -1 would be cast to 18446744073709551615 and match that unsigned
    // value.
    return i >= 0 && static_cast<std::uint64_t>(i) == u;
}

}  // namespace

// Compares two trees under the caller's rule for numbers, ignoring the order of object members.
// The skipped name counts only for the outermost object, since the calls for items and members do
// not pass it on.
bool same_tree(const Node& a, const Node& b, SameNumber same_number, std::string_view skip) {
    // Shared subtrees are settled here without a walk, which makes comparing neighbouring
    // snapshots cheap. It also means that a shared NaN node is the same as itself under either
    // rule for numbers.
    if (&a == &b) {
        return true;
    }
    if (is_number(a) && is_number(b)) {
        return same_number(a, b);
    }
    const std::string* ta = text_of(a);
    const std::string* tb = text_of(b);
    if (ta || tb) {
        return ta && tb && (ta == tb || *ta == *tb);
    }
    // Numbers and text had to be settled before this test, because equal ones may be held as
    // different alternatives of the variant.
    if (a.value.index() != b.value.index()) {
        return false;
    }
    if (const auto* xa = std::get_if<Array>(&a.value)) {
        const Array& xb = std::get<Array>(b.value);
        if (xa->size() != xb.size()) return false;
        for (std::size_t i = 0; i < xa->size(); ++i) {
            if (!same_tree(*(*xa)[i], *xb[i], same_number)) return false;
        }
        return true;
    }
    if (const auto* oa = std::get_if<Object>(&a.value)) {
        const Object& ob = std::get<Object>(b.value);
        // Leaves the skipped member out of the size, so {x, current_index} and {x} both count 1
        // when current_index is skipped. With equal counts and unique keys, finding each member of
        // one object in the other is enough.
        const auto counted = [&](const Object& o) {
            return o.size() - (!skip.empty() && member(o, 0, std::string(skip)) ? 1 : 0);
        };
        if (counted(*oa) != counted(ob)) return false;
        for (std::size_t i = 0; i < oa->size(); ++i) {
            const auto& [key, value] = (*oa)[i];
            if (!skip.empty() && key == skip) continue;
            const NodePtr* other = member(ob, i, key);
            if (!other || !same_tree(*value, **other, same_number)) return false;
        }
        return true;
    }
    return a.value == b.value;
}

// Builds the lesson's root from its outline, putting the finished board list in place of the
// outline's own "boards" member. The outline must have that member, for the list is added only
// when its key is met. The root is always a new node, even when the flag says that nothing
// changed.
std::pair<NodePtr, bool> take_root(const Fields& outline, const Node* previous, NodePtr boards,
                                   bool boards_equal) {
    const Object* found = previous ? std::get_if<Object>(&previous->value) : nullptr;
    Object members;
    members.reserve(outline.size());
    bool equal = found && found->size() == outline.size();
    std::size_t position = 0;
    for (auto it = outline.begin(); it != outline.end(); ++it, ++position) {
        const NodePtr* old = found ? member(*found, position, it.key()) : nullptr;
        if (it.key() == "boards") {
            equal = equal && old && boards_equal;
            members.emplace_back(it.key(), boards);
            continue;
        }
        Taken t = take(it.value(), old ? old->get() : nullptr, nullptr);
        equal = equal && old && t.equal;
        // old is null only for a member the previous root lacks, and take() then returns a fresh
        // node, so the null is not read.
        members.emplace_back(it.key(), t.fresh ? std::move(t.fresh) : *old);
    }
    return {make(std::move(members)), equal};
}

// Returns previous itself when the whole form can be shared, so an unchanged lesson adds no root.
// With no previous snapshot a fresh node is certain.
std::pair<NodePtr, bool> take_lesson(const LessonForm& form, const NodePtr& previous) {
    Taken t = take(form.fields(), previous.get(), &form);
    return {t.fresh ? std::move(t.fresh) : previous, t.equal};
}

// Accepts null and gives null for a missing key or a node that is no object, so lookups can be
// nested and tested once at the end.
const Node* child(const Node* node, std::string_view key) {
    const auto* object = node ? std::get_if<Object>(&node->value) : nullptr;
    if (object) {
        for (const auto& [k, v] : *object) {
            if (k == key) return v.get();
        }
    }
    return nullptr;
}

const Node* child(const Node* node, std::size_t index) {
    const auto* array = node ? std::get_if<Array>(&node->value) : nullptr;
    return array && index < array->size() ? (*array)[index].get() : nullptr;
}

// Gives image components without text the buffers of the snapshot, as needed after a form made by
// to_fields() with no_image_text. Boards and components are paired by position alone, so root must
// list them in the same order as the lesson.
void share_image_text(const Lesson& lesson, const Node& root) {
    const Node* boards = child(&root, "boards");
    for (std::size_t b = 0; b < lesson.boards.size(); ++b) {
        const Node* components = child(child(boards, b), "components");
        const auto& list = lesson.boards[b]->components;
        for (std::size_t c = 0; c < list.size(); ++c) {
            auto* image = as_kind<ImageComponent>(list[c].get());
            const Node* text = child(child(components, c), "data_base64");
            const auto* held = text ? std::get_if<Text>(&text->value) : nullptr;
            // An image that has text of its own keeps it, and positions with no match in the
            // snapshot have a null held and are passed over.
            if (image && held && !(*held)->empty() && image->data_base64.empty()) {
                image->data_base64 = SharedText(*held);
            }
        }
    }
}

// A missing snapshot matches nothing, not even another missing one.
bool same_content(const NodePtr& a, const NodePtr& b) {
    return a && b && same_tree(*a, *b, same_number_print, "current_index");
}

// Gives the answer of same_tree() with same_number_print(), but straight from a form, so no tree
// has to be built to learn whether anything changed.
bool same_print(const Fields& value, const Node& node, const HeldImageForm* form,
                std::string_view skip, std::string_view also_skip) {
    switch (value.type()) {
        case Fields::value_t::null: return std::holds_alternative<std::nullptr_t>(node.value);
        case Fields::value_t::boolean: {
            const auto* b = std::get_if<bool>(&node.value);
            return b && *b == value.get<bool>();
        }
        case Fields::value_t::number_integer:
        case Fields::value_t::number_unsigned:
        case Fields::value_t::number_float: {
            if (!is_number(node)) return false;
            // Wrapped in a node so that the same number rule serves here too; the unsigned test is
            // first for the reason given in take_scalar_number().
            const Node number{value.is_number_unsigned() ? Node{value.get<std::uint64_t>()}
                              : value.is_number_integer() ? Node{value.get<std::int64_t>()}
                                                          : Node{value.get<double>()}};
            return same_number_print(number, node);
        }
        case Fields::value_t::string: {
            const std::string* text = text_of(node);
            if (!text) return false;
            if (const auto* held = form ? form->image_text(value) : nullptr) {
                return held->get() == text || **held == *text;
            }
            return value.get_ref<const std::string&>() == *text;
        }
        case Fields::value_t::array: {
            const auto* items = std::get_if<Array>(&node.value);
            if (!items || items->size() != value.size()) return false;
            for (std::size_t i = 0; i < value.size(); ++i) {
                if (!same_print(value[i], *(*items)[i], form)) return false;
            }
            return true;
        }
        case Fields::value_t::object: {
            const auto* members = std::get_if<Object>(&node.value);
            if (!members) return false;
            const auto skipped = [&](std::string_view key) {
                return (!skip.empty() && key == skip) || (!also_skip.empty() && key == also_skip);
            };
            std::size_t counted = 0;
            for (const auto& m : *members) counted += skipped(m.first) ? 0 : 1;
            std::size_t position = 0, compared = 0;
            // The position also advances over skipped members, so it stays a good hint for where
            // the node keeps the same key.
            for (auto it = value.begin(); it != value.end(); ++it, ++position) {
                if (skipped(it.key())) continue;
                const NodePtr* other = member(*members, position, it.key());
                if (!other || !same_print(it.value(), **other, form)) return false;
                ++compared;
            }
            // Catches members that only the node has: a form with a and b against a node with a, b
            // and c compares 2 but counts 3.
            return compared == counted;
        }
        default:
            throw TypeError(std::string("a lesson fingerprint cannot hold ") + type_name(value));
    }
}

NodePtr of(const Lesson& lesson) {
    // Each board's form is taken and turned into nodes on one thread, the boards shared out
    // between the workers and this thread, so a form is freed where it was made while it is
    // still in cache. A running timer moves as its form is taken: such a lesson is taken here,
    // board after board.
    const std::size_t count = lesson.boards.size();
    // Sized before the work starts, so each call fills its own slot and the workers need no lock.
    Array boards(count);
    const auto take_board = [&](std::size_t b) {
        // The form has to live through the take() below, which reads both its fields and the image
        // text held beside them.
        const BoardForm form(*lesson.boards[b]);
        boards[b] = take(form.fields(), nullptr, &form).fresh;
    };
    if (runs_a_timer(lesson)) {
        for (std::size_t b = 0; b < count; ++b) {
            take_board(b);
        }
    } else {
        WorkerPool::shared().each(count, take_board);
    }
    // There is no earlier snapshot to compare with, so only the node is kept and the equal flag is
    // dropped.
    return take_root(lesson.outline_dict(), nullptr, make(std::move(boards)), false).first;
}

NodePtr of(const Fields& form) { return take(form, nullptr, nullptr).fresh; }

std::size_t board_count(const Node& root) {
    const Node* boards = child(&root, "boards");
    const auto* list = boards ? std::get_if<Array>(&boards->value) : nullptr;
    return list ? list->size() : 0;
}

// child() gives null past the end of the list and the result is dereferenced at once, hence the
// limit on i.
const Node& board(const Node& root, std::size_t i) { return *child(child(&root, "boards"), i); }

}  // namespace lumora::snapshot

namespace lumora {

bool runs_a_timer(const Board& board) {
    for (const ComponentPtr& component : board.components) {
        const auto* timer = as_kind<TimerComponent>(component.get());
        if (timer && timer->running) {
            return true;
        }
    }
    return false;
}

// Stops at the first board with a running timer. One is enough for of() to take the whole lesson
// on the calling thread.
bool runs_a_timer(const Lesson& lesson) {
    return std::any_of(lesson.boards.begin(), lesson.boards.end(),
                       [](const BoardPtr& board) { return runs_a_timer(*board); });
}

}  // namespace lumora
