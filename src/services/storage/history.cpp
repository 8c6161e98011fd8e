#include "services/storage/history.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <new>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>

#include "components/visit.h"
#include "core/convert.h"
#include "core/errors.h"
#include "core/sources.h"
#include "core/worker_pool.h"
#include "services/storage/lesson_form.h"

namespace lumora {

namespace snapshot {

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

}  // namespace snapshot

namespace {

using namespace snapshot;

// Every node is one block of one size (the node with its reference count). A snapshot of a
// large lesson is tens of thousands of them, made and dropped together, so freed blocks are kept
// on a list of the thread that made them, for its next snapshot, instead of going back to the
// general heap, whose merging of small freed blocks costs more than the nodes themselves. A
// block freed on another thread goes back to its maker through a second list, which the maker
// takes whole once its own runs dry. The blocks stay with the program, at most as many as the
// largest set of snapshots held at once, and so do the pools.
class BlockPool {
public:
    explicit BlockPool(std::size_t size) : size_(std::max(size, sizeof(Free))) {}
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    void* take() {
        if (free_ == nullptr) {
            free_ = returned_.exchange(nullptr, std::memory_order_acquire);
            if (free_ == nullptr) {
                grow();
            }
        }
        Free* block = free_;
        free_ = block->next;
        return block;
    }
    // Gives a block back to the pool that made it; here is the calling thread's own.
    static void give(void* block, BlockPool& here) {
        auto* freed = static_cast<Free*>(block);
        BlockPool* maker = reinterpret_cast<const Chunk*>(
                               reinterpret_cast<std::uintptr_t>(block) & ~(CHUNK - 1))
                               ->maker;
        if (maker == &here) {
            freed->next = here.free_;
            here.free_ = freed;
            return;
        }
        // Only pushed onto by others and taken whole by its maker, so no block is seen twice.
        freed->next = maker->returned_.load(std::memory_order_relaxed);
        while (!maker->returned_.compare_exchange_weak(freed->next, freed, std::memory_order_release,
                                                       std::memory_order_relaxed)) {
        }
    }

private:
    struct Free {
        Free* next;
    };
    // A chunk of blocks begins with its maker, found from any block by the chunk's alignment.
    struct Chunk {
        BlockPool* maker;
    };
    static constexpr std::size_t CHUNK = std::size_t{64} << 10;

    void grow() {
        auto* chunk = static_cast<unsigned char*>(::operator new(CHUNK, std::align_val_t{CHUNK}));
        ::new (chunk) Chunk{this};
        constexpr std::size_t ALIGN = alignof(std::max_align_t);
        const std::size_t first = (sizeof(Chunk) + ALIGN - 1) / ALIGN * ALIGN;
        for (std::size_t at = first + (CHUNK - first) / size_ * size_; at > first;) {
            at -= size_;
            auto* block = reinterpret_cast<Free*>(chunk + at);
            block->next = free_;
            free_ = block;
        }
    }

    std::size_t size_;
    Free* free_ = nullptr;
    std::atomic<Free*> returned_{nullptr};
};

template <typename T>
struct NodeAllocator {
    using value_type = T;
    NodeAllocator() = default;
    template <typename U>
    NodeAllocator(const NodeAllocator<U>&) {}

    static BlockPool& pool() {
        static_assert(alignof(T) <= alignof(std::max_align_t));
        // Never freed: a block may come back to it after its thread has ended.
        thread_local BlockPool* const blocks =
            new BlockPool((sizeof(T) + alignof(std::max_align_t) - 1) /
                          alignof(std::max_align_t) * alignof(std::max_align_t));
        return *blocks;
    }
    T* allocate(std::size_t n) {
        return n == 1 ? static_cast<T*>(pool().take())
                      : static_cast<T*>(::operator new(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) {
        if (n == 1) {
            BlockPool::give(p, pool());
        } else {
            ::operator delete(p);
        }
    }
    template <typename U>
    bool operator==(const NodeAllocator<U>&) const {
        return true;
    }
};

NodePtr pooled(Node node) {
    return std::allocate_shared<const Node>(NodeAllocator<Node>{}, std::move(node));
}

NodePtr make(auto value) { return pooled(Node{std::move(value)}); }

// Nodes are never changed, so the commonest values are made once and shared by every snapshot:
// most of a lesson's numbers are small whole ones and flags.
NodePtr make(std::nullptr_t) {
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

// The text a node holds, its own or an image's; nullptr for any other value.
const std::string* text_of(const Node& n) {
    if (const auto* own = std::get_if<std::string>(&n.value)) return own;
    if (const auto* shared = std::get_if<Text>(&n.value)) return shared->get();
    return nullptr;
}

bool is_number(const Node& n) {
    return std::holds_alternative<std::int64_t>(n.value) ||
           std::holds_alternative<std::uint64_t>(n.value) ||
           std::holds_alternative<double>(n.value);
}

Fields number_of(const Node& n) {
    if (const auto* i = std::get_if<std::int64_t>(&n.value)) return Fields(*i);
    if (const auto* u = std::get_if<std::uint64_t>(&n.value)) return Fields(*u);
    return Fields(std::get<double>(n.value));
}

// The result of taking one value into a snapshot next to its counterpart in the previous one:
// a new node, or none when the old one is kept because nothing differs (so it is shared, and
// no reference count is touched), and whether the two are equal by value (numbers by numeric
// value, objects in any key order).
struct Taken {
    NodePtr fresh;
    bool equal;
};

Taken take(const Fields& value, const Node* old, const HeldImageForm* form);

Taken take_scalar_number(const Fields& value, const Node* old) {
    NodePtr fresh;
    bool identical = false;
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
    const Items* before_;
    std::size_t size_;
    bool made_ = false;
    Items items_;
};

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
            items.add(i, t.fresh ? std::move(t.fresh) : counterpart);
        }
    }
    if (value.empty() && !same_size) {
        return {make(Array{}), false};
    }
    return {items.result(), equal};
}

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
        const bool same = same_size && !t.fresh && counterpart == &before[position].second;
        if (members.needs(same)) {
            members.add(position, {it.key(), t.fresh ? std::move(t.fresh) : old_member});
        }
    }
    if (value.empty() && !same_size) {
        return {make(Object{}), false};
    }
    return {members.result(), equal};
}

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
            throw TypeError(std::string("a lesson snapshot cannot hold ") + type_name(value));
    }
}

// The dictionary form of a snapshot; with no_image_text each image's text is left empty, for
// share_image_text to give the lesson the snapshot's own buffer instead of a copy.
Fields to_fields(const Node& node, bool no_image_text = false) {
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

// The two number rules of same_tree. By value, as take() judges it: any two numbers by numeric
// value.
bool same_number_value(const Node& a, const Node& b) { return number_of(a) == number_of(b); }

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
    const std::int64_t i = ia ? *ia : *ib;
    const std::uint64_t u = ua ? *ua : *ub;
    return i >= 0 && static_cast<std::uint64_t>(i) == u;
}

using SameNumber = bool (*)(const Node&, const Node&);

// Two snapshot trees equal with numbers compared by the given rule, objects in any key order,
// and a node shared by both equal to itself; skip names a member of the outer object left out.
bool same_tree(const Node& a, const Node& b, SameNumber same_number, std::string_view skip = {}) {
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

// The snapshot of the lesson's own members next to the previous one, holding the given board
// list; equal when every member is and the board list is (boards_equal).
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
        members.emplace_back(it.key(), t.fresh ? std::move(t.fresh) : *old);
    }
    return {make(std::move(members)), equal};
}

// The snapshot of the form next to the previous one, and whether the two are equal.
std::pair<NodePtr, bool> take_lesson(const LessonForm& form, const NodePtr& previous) {
    Taken t = take(form.fields(), previous.get(), &form);
    return {t.fresh ? std::move(t.fresh) : previous, t.equal};
}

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

// A lesson rebuilt from a snapshot without its image text gets the snapshot's buffer of each,
// so there is one copy of each image however often it is undone, and none is copied.
void share_image_text(const Lesson& lesson, const Node& root) {
    const Node* boards = child(&root, "boards");
    for (std::size_t b = 0; b < lesson.boards.size(); ++b) {
        const Node* components = child(child(boards, b), "components");
        const auto& list = lesson.boards[b]->components;
        for (std::size_t c = 0; c < list.size(); ++c) {
            auto* image = as_kind<ImageComponent>(list[c].get());
            const Node* text = child(child(components, c), "data_base64");
            const auto* held = text ? std::get_if<Text>(&text->value) : nullptr;
            if (image && held && !(*held)->empty() && image->data_base64.empty()) {
                image->data_base64 = SharedText(*held);
            }
        }
    }
}

// Each item by its id, with every id met more than once left out: no counterpart can be told
// for it.
template <class Item>
class ById {
public:
    void add(const std::string& id, Item item) {
        if (!items_.emplace(id, item).second) {
            twice_.insert(id);
        }
    }
    const Item* find(const std::string& id) const {
        const auto it = items_.find(id);
        return it == items_.end() || twice_.contains(id) ? nullptr : &it->second;
    }
    template <class Each>
    void each(Each each) const {
        for (const auto& [id, item] : items_) {
            if (!twice_.contains(id)) {
                each(id, item);
            }
        }
    }

private:
    std::unordered_map<std::string, Item> items_;
    std::unordered_set<std::string> twice_;
};

template <class LessonT, class TimerT>
ById<TimerT*> timers_of(LessonT& lesson) {
    ById<TimerT*> found;
    for (const BoardPtr& board : lesson.boards) {
        for (const ComponentPtr& component : board->components) {
            if (auto* timer = as_kind<TimerComponent>(component.get())) {
                found.add(timer->id, timer);
            }
        }
    }
    return found;
}

ById<const Node*> timer_nodes(const Node& root) {
    ById<const Node*> found;
    const Node* boards = child(&root, "boards");
    for (std::size_t b = 0; b < snapshot::board_count(root); ++b) {
        const Node* components = child(child(boards, b), "components");
        const auto* list = components ? std::get_if<Array>(&components->value) : nullptr;
        for (std::size_t c = 0; list && c < list->size(); ++c) {
            const Node* component = (*list)[c].get();
            const Node* kind = child(component, "kind");
            const std::string* kind_text = kind ? text_of(*kind) : nullptr;
            const Node* id = child(component, "id");
            const std::string* id_text = id ? text_of(*id) : nullptr;
            if (kind_text && *kind_text == "timer" && id_text) {
                found.add(*id_text, component);
            }
        }
    }
    return found;
}

// Every timer of the restored lesson that the step between the two snapshots left alone (the
// same fields in both but the time left, and not timed by hand) takes the time of the timer of
// the same id in the live lesson: what the clock did since is no step of the lesson.
void keep_live_time(Lesson& restored, const Lesson& live, const Node& left, const Node& entered,
                    const std::vector<std::string>& hand_timed) {
    const auto live_timers = timers_of<const Lesson, const TimerComponent>(live);
    const auto left_nodes = timer_nodes(left);
    const auto entered_nodes = timer_nodes(entered);
    const std::unordered_set<std::string> by_hand(hand_timed.begin(), hand_timed.end());
    timers_of<Lesson, TimerComponent>(restored).each([&](const std::string& id, TimerComponent* timer) {
        const auto* counterpart = live_timers.find(id);
        const auto* before = left_nodes.find(id);
        const auto* after = entered_nodes.find(id);
        if (counterpart && before && after && !by_hand.contains(id) &&
            same_tree(**before, **after, same_number_value, "remaining_seconds")) {
            // A run of its own from now, at the live time left.
            timer->remaining_seconds = (*counterpart)->current_remaining();
            if ((*counterpart)->running) {
                timer->start();
            }
        }
    });
}

}  // namespace

namespace snapshot {

bool same_content(const NodePtr& a, const NodePtr& b) {
    return a && b && same_tree(*a, *b, same_number_print, "current_index");
}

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
            for (auto it = value.begin(); it != value.end(); ++it, ++position) {
                if (skipped(it.key())) continue;
                const NodePtr* other = member(*members, position, it.key());
                if (!other || !same_print(it.value(), **other, form)) return false;
                ++compared;
            }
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
    Array boards(count);
    const auto take_board = [&](std::size_t b) {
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
    return take_root(lesson.outline_dict(), nullptr, make(std::move(boards)), false).first;
}

NodePtr of(const Fields& form) { return take(form, nullptr, nullptr).fresh; }

std::size_t board_count(const Node& root) {
    const Node* boards = child(&root, "boards");
    const auto* list = boards ? std::get_if<Array>(&boards->value) : nullptr;
    return list ? list->size() : 0;
}

const Node& board(const Node& root, std::size_t i) { return *child(child(&root, "boards"), i); }

}  // namespace snapshot

bool runs_a_timer(const Board& board) {
    for (const ComponentPtr& component : board.components) {
        const auto* timer = as_kind<TimerComponent>(component.get());
        if (timer && timer->running) {
            return true;
        }
    }
    return false;
}

bool runs_a_timer(const Lesson& lesson) {
    return std::any_of(lesson.boards.begin(), lesson.boards.end(),
                       [](const BoardPtr& board) { return runs_a_timer(*board); });
}

LessonHistory::LessonHistory(const Lesson& lesson, const Fields& limit)
    : limit_(std::max<std::int64_t>(2, to_int(limit))) {
    reset(lesson);
}

void LessonHistory::reset(const Lesson& lesson) {
    // A reset starts a new document. The old snapshots go first, so that the new one is built
    // in their memory while it is still in cache (their blocks, and the heap's freed memory).
    snapshots_.clear();
    hand_timed_.assign(1, HandTimed{});
    index_ = 0;
    live_.clear();
    timed_boards_.clear();
    timers_seen_.clear();
    try {
        snapshots_.push_back(snapshot::of(lesson));
    } catch (...) {
        // The history keeps one snapshot, of nothing, so any lesson differs from it.
        static const NodePtr nothing = std::make_shared<const Node>(Node{Object{}});
        snapshots_.push_back(nothing);
        throw;
    }
    follow(lesson);
}

void LessonHistory::record(const Lesson& lesson) {
    push(LessonForm(lesson), hand_timed_since_seen(lesson));
    follow(lesson);
}

void LessonHistory::record(const LessonForm& form) {
    // The boards and timers the form was taken from are not known.
    push(form, HandTimed{true, {}});
    live_.clear();
    timed_boards_.clear();
    timers_seen_.clear();
}

void LessonHistory::push(const LessonForm& form, HandTimed hand_timed) {
    auto [snapshot, equal] = take_lesson(form, snapshots_[index_]);
    if (!equal) {
        push(std::move(snapshot), std::move(hand_timed));
    }
}

void LessonHistory::push(snapshot::NodePtr snapshot, HandTimed hand_timed) {
    snapshots_.resize(index_ + 1);
    hand_timed_.resize(index_ + 1);
    snapshots_.push_back(std::move(snapshot));
    hand_timed_.push_back(std::move(hand_timed));
    const auto keep = static_cast<std::size_t>(limit_);
    if (snapshots_.size() > keep) {
        const auto dropped = static_cast<std::ptrdiff_t>(snapshots_.size() - keep);
        snapshots_.erase(snapshots_.begin(), snapshots_.begin() + dropped);
        hand_timed_.erase(hand_timed_.begin(), hand_timed_.begin() + dropped);
    }
    index_ = snapshots_.size() - 1;
}

// Paused with the same time left, running on from where it was by the time gone (a few
// microseconds of rounding aside), or stopped at 0 where that time ran out. Starting, pausing,
// resetting or adjusting it by hand is anything else.
bool LessonHistory::only_the_clock_moved(const TimerSeen& seen, double left, bool running,
                                         double now) {
    constexpr double ROUNDING = 1e-6;
    const double by_the_clock = std::max(0.0, seen.remaining - (now - seen.at));
    if (!seen.running) {
        return !running && left == seen.remaining;
    }
    if (left > 0.0) {
        return running && std::abs(left - by_the_clock) <= ROUNDING;
    }
    // Run out, whether or not a tick has stopped it yet.
    return by_the_clock <= ROUNDING;
}

LessonHistory::HandTimed LessonHistory::hand_timed_since_seen(const Lesson& lesson) const {
    const double now = sources().monotonic();
    HandTimed hand_timed;
    for (const BoardPtr& board : lesson.boards) {
        for (const ComponentPtr& component : board->components) {
            const auto* timer = as_kind<TimerComponent>(component.get());
            if (!timer) {
                continue;
            }
            const auto seen = timers_seen_.find(timer->id);
            if (seen == timers_seen_.end() || seen->second.timer.lock() != component ||
                !only_the_clock_moved(seen->second, timer->current_remaining(), timer->running,
                                      now)) {
                hand_timed.ids.push_back(timer->id);
            }
        }
    }
    return hand_timed;
}

void LessonHistory::record(const Lesson& lesson, std::span<const Board* const> changed) {
    const NodePtr previous = snapshots_[index_];
    const Node* old_boards = child(previous.get(), "boards");
    const Array* old_list = old_boards ? std::get_if<Array>(&old_boards->value) : nullptr;
    // Where each board of the last record stands in its snapshot.
    std::unordered_map<const Board*, std::size_t> known;
    if (old_list && live_.size() == old_list->size()) {
        for (std::size_t k = 0; k < live_.size(); ++k) {
            if (const auto held = live_[k].lock()) {
                known.emplace(held.get(), k);
            }
        }
    }
    const std::unordered_set<const Board*> named(changed.begin(), changed.end());
    Array boards;
    boards.reserve(lesson.boards.size());
    bool equal = old_list && old_list->size() == lesson.boards.size();
    for (std::size_t b = 0; b < lesson.boards.size(); ++b) {
        const Board& board = *lesson.boards[b];
        const auto found = known.find(&board);
        const NodePtr* same_place = old_list && b < old_list->size() ? &(*old_list)[b] : nullptr;
        const NodePtr* before = found != known.end() ? &(*old_list)[found->second] : same_place;
        NodePtr node;
        bool same_as_before = false;
        if (found != known.end() && !named.contains(&board) && !timed_boards_.contains(&board) &&
            !runs_a_timer(board)) {
            node = *before;
            same_as_before = true;
        } else {
            const BoardForm form(board);
            Taken t = take(form.fields(), before ? before->get() : nullptr, &form);
            node = t.fresh ? std::move(t.fresh) : *before;
            same_as_before = t.equal;
        }
        if (equal) {
            equal = before == same_place ? same_as_before
                                         : same_tree(*node, **same_place, same_number_value);
        }
        boards.push_back(std::move(node));
    }
    auto [root, root_equal] =
        take_root(lesson.outline_dict(), previous.get(), make(std::move(boards)), equal);
    HandTimed hand_timed = hand_timed_since_seen(lesson);
    follow(lesson);
    if (!root_equal) {
        push(std::move(root), std::move(hand_timed));
    }
}

bool LessonHistory::holds(const LessonForm& form) const {
    return take(form.fields(), snapshots_[index_].get(), &form).equal;
}

bool LessonHistory::holds(const Lesson& lesson) const { return holds(LessonForm(lesson)); }

void LessonHistory::follow(const Lesson& lesson) {
    live_.assign(lesson.boards.begin(), lesson.boards.end());
    timed_boards_.clear();
    timers_seen_.clear();
    const double now = sources().monotonic();
    for (const BoardPtr& board : lesson.boards) {
        if (runs_a_timer(*board)) {
            timed_boards_.insert(board.get());
        }
        for (const ComponentPtr& component : board->components) {
            if (const auto* timer = as_kind<TimerComponent>(component.get())) {
                timers_seen_[timer->id] = {component, now, timer->current_remaining(),
                                           timer->running};
            }
        }
    }
}

void LessonHistory::sync_navigation(const Lesson& lesson) {
    const auto* root = std::get_if<Object>(&snapshots_[index_]->value);
    if (!root) {
        return;
    }
    Object members = *root;  // shallow: the boards stay shared
    NodePtr position = make(lesson.current_index);
    auto it = std::find_if(members.begin(), members.end(),
                           [](const auto& m) { return m.first == "current_index"; });
    if (it != members.end()) {
        it->second = std::move(position);
    } else {
        members.emplace_back("current_index", std::move(position));
    }
    snapshots_[index_] = make(std::move(members));
}

LessonPtr LessonHistory::restore(const Lesson* live, const snapshot::NodePtr& left,
                                 const HandTimed* step) {
    LessonPtr lesson = Lesson::from_dict(to_fields(*snapshots_[index_], true));
    share_image_text(*lesson, *snapshots_[index_]);
    if (live && left && step && !step->all) {
        keep_live_time(*lesson, *live, *left, *snapshots_[index_], step->ids);
    }
    follow(*lesson);
    return lesson;
}

LessonPtr LessonHistory::undo() {
    if (!can_undo()) {
        return nullptr;
    }
    --index_;
    return restore();
}

LessonPtr LessonHistory::redo() {
    if (!can_redo()) {
        return nullptr;
    }
    ++index_;
    return restore();
}

LessonPtr LessonHistory::undo(const Lesson& live) {
    if (!can_undo()) {
        return nullptr;
    }
    const NodePtr left = snapshots_[index_];
    const HandTimed step = hand_timed_[index_];
    --index_;
    return restore(&live, left, &step);
}

LessonPtr LessonHistory::redo(const Lesson& live) {
    if (!can_redo()) {
        return nullptr;
    }
    const NodePtr left = snapshots_[index_];
    ++index_;
    return restore(&live, left, &hand_timed_[index_]);
}

}  // namespace lumora
