/*
 * Reads boards and lessons from their dictionary form, writes them back, and edits a lesson's
 * board list. Reading goes down from Lesson::from_dict through Board::from_dict to make_component;
 * writing takes the same path through to_dict, where each kind adds its keys in write_fields.
 * Boards and components are held by shared pointers, so duplicating a board goes through the
 * dictionary form to get separate components. The editing calls leave current_index on an existing
 * board, but it and the list are public, so current_position checks it before use.
 */
#include "components/models.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "core/convert.h"
#include "core/errors.h"
#include "core/pytext.h"
#include "core/sources.h"

namespace lumora {

std::string make_id() { return sources().uuid_hex().substr(0, 10); }

// ---- BoardComponent ---------------------------------------------------------------------------

std::optional<ComponentKind> kind_named(std::string_view text) {
    // A text's place in the table is its enum value, so both must keep the same order: "image" is
    // found at 2, which is ComponentKind::image.
    for (std::size_t i = 0; i < KNOWN_COMPONENT_KINDS.size(); ++i) {
        if (KNOWN_COMPONENT_KINDS[i] == text) {
            return static_cast<ComponentKind>(i);
        }
    }
    return std::nullopt;
}

BoardComponent::BoardComponent(ComponentKind kind_tag, const Fields& named)
    : kind(kind_name(kind_tag)), kind_tag_(kind_tag) {
    // Null counts as no named values; a key that is absent leaves the field at the default set in
    // the class.
    if (!named.is_null() && !named.is_object()) {
        throw TypeError("named values must be a map");
    }
    // The kind is already fixed by the tag, so a named one could contradict it. Board::from_dict
    // erases the key before it builds the component.
    if (find_field(named, "kind")) {
        throw TypeError("got an unexpected keyword argument 'kind'");
    }
    if (const Fields* v = find_field(named, "x")) {
        x = to_geometry(*v);
    }
    if (const Fields* v = find_field(named, "y")) {
        y = to_geometry(*v);
    }
    if (const Fields* v = find_field(named, "width")) {
        width = to_geometry(*v);
    }
    if (const Fields* v = find_field(named, "height")) {
        height = to_geometry(*v);
    }
    // An id that is given is kept, so a stored component reads back under the same one; a new id
    // is made only when none is named.
    if (const Fields* v = find_field(named, "id")) {
        id = to_text_field(*v, "id");
    } else {
        id = make_id();
    }
}

std::string BoardComponent::label() const { return text::title_case(kind); }

Fields BoardComponent::to_dict() const {
    Fields out = base_dict();
    write_fields(out);
    return out;
}

Fields BoardComponent::base_dict() const {
    Fields out = Fields::object();
    // Room for every kind's keys up front: growing the map would copy the values already in
    // it, image text included.
    out.get_ref<Fields::object_t&>().reserve(16);
    out["kind"] = kind;
    out["x"] = x;
    out["y"] = y;
    out["width"] = width;
    out["height"] = height;
    out["id"] = id;
    return out;
}

Fields BoardComponent::with_leading(const Fields& named, std::string_view name, Fields value) {
    // Works on a copy, so the caller's map stays as it was; null is treated as an empty map.
    Fields out = named.is_null() ? Fields::object() : named;
    if (!out.is_object()) {
        throw TypeError("named values must be a map");
    }
    if (out.contains(name)) {
        throw TypeError("got multiple values for argument '" + std::string(name) + "'");
    }
    out[std::string(name)] = std::move(value);
    return out;
}

// ---- Board ------------------------------------------------------------------------------------

Board::Board(std::vector<ComponentPtr> components_, std::string name_, std::string teacher_notes_)
    : components(std::move(components_)),
      name(std::move(name_)),
      teacher_notes(std::move(teacher_notes_)) {}

bool Board::add(ComponentPtr component) {
    // The id is read at once, so component must not be null. A repeated id leaves the board
    // unchanged.
    if (get(component->id)) {
        return false;
    }
    components.push_back(std::move(component));
    return true;
}

void Board::remove(std::string_view component_id) {
    std::erase_if(components, [&](const ComponentPtr& c) { return c->id == component_id; });
}

ComponentPtr Board::get(std::string_view component_id) const {
    for (const auto& c : components) {
        if (c->id == component_id) {
            return c;
        }
    }
    return nullptr;
}

Fields Board::to_dict() const {
    return to_dict([](const BoardComponent& c) { return c.to_dict(); });
}

Fields Board::to_dict(const ComponentForm& component_form) const {
    Fields out = Fields::object();
    out["name"] = name;
    out["teacher_notes"] = teacher_notes;
    Fields list = Fields::array();
    for (const auto& c : components) {
        list.push_back(component_form(*c));
    }
    out["components"] = std::move(list);
    return out;
}

namespace {

// The elements of the list under key; none when it is missing or none.
Fields::array_t& list_value(Fields& data, std::string_view key) {
    static Fields::array_t none;  // only ever iterated
    auto it = data.find(key);
    if (it == data.end() || it->is_null()) {
        return none;
    }
    if (!it->is_array()) {
        throw TypeError("\"" + std::string(key) + "\" must be a list");
    }
    return it->get_ref<Fields::array_t&>();
}

}  // namespace

// The copy made here is what the other overload empties, so the caller's data stays whole.
std::shared_ptr<Board> Board::from_dict(const Fields& data) { return from_dict(Fields(data)); }

std::shared_ptr<Board> Board::from_dict(Fields&& data) {
    if (!data.is_object()) {
        throw TypeError(std::string("a board must be a map, not ") + type_name(data));
    }
    auto board = std::make_shared<Board>();
    if (const Fields* v = find_field(data, "name")) {
        board->name = to_text_field(*v, "name");
    }
    // A value that does not count as true leaves the notes empty instead of being converted to
    // text.
    if (const Fields* v = find_field(data, "teacher_notes"); v && truth(*v)) {
        board->teacher_notes = to_text_field(*v, "teacher_notes");
    }
    Fields::array_t& entries = list_value(data, "components");
    // The ids already on the board, so that a board of many components is read in one pass
    // (add alone looks through the whole board for each); the first of a repeated id stays.
    std::unordered_set<std::string_view> ids;
    if (!entries.empty()) {
        ids.reserve(entries.size());
        board->components.reserve(entries.size());
    }
    for (Fields& entry : entries) {
        if (!entry.is_object()) {
            throw TypeError(std::string("a component must be a map, not ") + type_name(entry));
        }
        const Fields* kind = find_field(entry, "kind");
        if (!kind) {
            continue;
        }
        // A list or map as the kind fails the whole board, while a missing kind, a number or an
        // unknown word only skips that one component.
        if (kind->is_array() || kind->is_object()) {
            throw TypeError("a component kind must be text");
        }
        if (!kind->is_string() || !kind_named(kind->get_ref<const std::string&>())) {
            continue;
        }
        // Copied first, because the text lives inside entry, which is moved from and loses its
        // "kind" key in the next two steps.
        const std::string kind_text = kind->get<std::string>();
        Fields named = std::move(entry);
        named.erase("kind");
        if (auto component = make_component(kind_text, std::move(named))) {
            // The view names the id inside the component, which the board then holds.
            if (ids.insert(component->id).second) {
                // Moving the pointer leaves the component where it is, so the stored view stays
                // valid. A repeated id is not inserted, so no view is left of the component that
                // is dropped.
                board->components.push_back(std::move(component));
            }
        }
    }
    return board;
}

// ---- Lesson -----------------------------------------------------------------------------------

namespace {

// Stands in for an empty list in the constructor and for the last board when it is removed, so
// that neither leaves a lesson without a board.
BoardPtr first_board() {
    auto b = std::make_shared<Board>();
    b->name = "Board 1";
    return b;
}

}  // namespace

Lesson::Lesson() : Lesson(std::vector<BoardPtr>{}) {}

Lesson::Lesson(std::vector<BoardPtr> boards_, std::string name_, const Fields& current_index_)
    : boards(std::move(boards_)), name(std::move(name_)) {
    // Must come before the clamp: with an empty list the clamp would give 0, which names no board.
    if (boards.empty()) {
        boards.push_back(first_board());
    }
    current_index = clamp_position(to_int_field(current_index_, "current_index"));
}

std::int64_t Lesson::clamp_position(std::int64_t p) const {
    // Signed, so that an empty list gives -1 instead of wrapping round. With three boards last is
    // 2: 7 becomes 2 and -4 becomes 0.
    const auto last = static_cast<std::int64_t>(boards.size()) - 1;
    return std::max<std::int64_t>(0, std::min(p, last));
}

Board& Lesson::current_board() const { return *current_board_ptr(); }

std::int64_t Lesson::current_position() const {
    if (current_index < 0 || current_index >= static_cast<std::int64_t>(boards.size())) {
        throw IndexError("list index out of range");
    }
    return current_index;
}

BoardPtr Lesson::current_board_ptr() const {
    return boards[static_cast<std::size_t>(current_position())];
}

// Inserts the board behind position after, or at the end when none is given, and makes it the
// current one. A null board becomes a blank one numbered by its count, such as "Board 4" in a
// lesson of three.
std::int64_t Lesson::add_board(BoardPtr board, std::optional<std::int64_t> after) {
    const auto count = static_cast<std::int64_t>(boards.size());
    if (!board) {
        board = std::make_shared<Board>();
        board->name = "Board " + std::to_string(count + 1);
    }
    std::int64_t position = count;
    if (after) {
        // Compared with count before adding 1, so the largest integer cannot overflow. With three
        // boards, 0 gives 1, 9 gives 3 and -5 gives 0, the front.
        position = *after >= count ? count : std::max<std::int64_t>(0, *after + 1);
    }
    boards.insert(boards.begin() + position, std::move(board));
    current_index = position;
    return position;
}

std::int64_t Lesson::duplicate_board(std::optional<std::int64_t> index) {
    // A given index is clamped, but without one the current index must be in range, or
    // current_position throws.
    const std::int64_t source = index ? clamp_position(*index) : current_position();
    const Board& original = *boards[static_cast<std::size_t>(source)];
    auto copy = Board::from_dict(original.to_dict());
    // The dictionary form carries the ids along, so each copied component needs a new one to be
    // told from its source.
    for (auto& c : copy->components) {
        c->id = make_id();
    }
    // A nameless board is called by its place: the second one's copy becomes "Board 2 copy".
    copy->name = (original.name.empty() ? "Board " + std::to_string(source + 1) : original.name) +
                 " copy";
    return add_board(std::move(copy), source);
}

std::int64_t Lesson::remove_board(std::optional<std::int64_t> index) {
    // The only board is replaced by a blank one whatever index was given, since a lesson keeps at
    // least one.
    if (boards.size() == 1) {
        boards[0] = first_board();
        current_index = 0;
        return 0;
    }
    const std::int64_t position = index ? clamp_position(*index) : current_position();
    boards.erase(boards.begin() + position);
    // The board that moved up into the gap becomes current, or the new last one when the end was
    // removed: of three boards, removing 2 gives 1 and removing 0 gives 0.
    current_index = std::min(position, static_cast<std::int64_t>(boards.size()) - 1);
    return current_index;
}

std::int64_t Lesson::move_board(std::int64_t index, std::int64_t delta) {
    const auto count = static_cast<std::int64_t>(boards.size());
    if (index < 0 || index >= count) {
        throw IndexError("board index out of range");
    }
    std::int64_t raw = 0;
    // A sum beyond the integer range is held at its limit, so the clamp below still sends the
    // board to the right end. With four boards, index 1 and delta 5 give 6, then 3.
    if (__builtin_add_overflow(index, delta, &raw)) {
        raw = delta > 0 ? std::numeric_limits<std::int64_t>::max()
                        : std::numeric_limits<std::int64_t>::min();
    }
    const std::int64_t target = clamp_position(raw);
    if (target != index) {
        auto board = boards[static_cast<std::size_t>(index)];
        // The target is the place in the finished list, so it needs no shift after the erase:
        // moving A of A, B, C by 1 leaves B, C, and inserting at 1 gives B, A, C.
        boards.erase(boards.begin() + index);
        boards.insert(boards.begin() + target, std::move(board));
    }
    // The moved board becomes current even if it was not before, and also when the clamp left it
    // in place.
    current_index = target;
    return target;
}

Board& Lesson::go(std::int64_t index) {
    current_index = clamp_position(index);
    return current_board();
}

Fields Lesson::to_dict() const {
    return to_dict([](const BoardComponent& c) { return c.to_dict(); });
}

Fields Lesson::to_dict(const ComponentForm& component_form) const {
    Fields out = outline_dict();
    // The outline already holds the empty list in its place, so filling it here keeps the order of
    // the keys.
    Fields& list = out["boards"];
    for (const auto& b : boards) {
        list.push_back(b->to_dict(component_form));
    }
    return out;
}

// from_dict reads back the name, the index and the boards, but neither format nor version.
Fields Lesson::outline_dict() const {
    Fields out = Fields::object();
    out["format"] = "lumora-lesson";
    out["version"] = 1;
    out["name"] = name;
    out["current_index"] = current_index;
    out["boards"] = Fields::array();
    return out;
}

std::shared_ptr<Lesson> Lesson::from_dict(const Fields& data) { return from_dict(Fields(data)); }

std::shared_ptr<Lesson> Lesson::from_dict(Fields&& data) {
    if (!data.is_object()) {
        throw TypeError(std::string("a lesson must be a map, not ") + type_name(data));
    }
    // A single board's dictionary is accepted too and becomes a lesson of one board. Both take its
    // name; without one the board is "Untitled board" and the lesson "Imported board".
    if (!data.contains("boards") && data.contains("components")) {
        auto board = Board::from_dict(std::move(data));  // takes only the components out
        std::string lesson_name = "Imported board";
        if (const Fields* v = find_field(data, "name")) {
            lesson_name = to_text_field(*v, "name");
        }
        return std::make_shared<Lesson>(std::vector<BoardPtr>{board}, lesson_name, 0);
    }
    std::vector<BoardPtr> boards;
    for (Fields& entry : list_value(data, "boards")) {
        boards.push_back(Board::from_dict(std::move(entry)));
    }
    std::string lesson_name = UNTITLED_LESSON;
    if (const Fields* v = find_field(data, "name")) {
        lesson_name = to_text_field(*v, "name");
    }
    const Fields* index = find_field(data, "current_index");
    // The constructor adds a blank board when the list is empty and clamps the index, so a map
    // with neither key still gives a usable lesson.
    return std::make_shared<Lesson>(std::move(boards), lesson_name, index ? *index : Fields(0));
}

}  // namespace lumora
