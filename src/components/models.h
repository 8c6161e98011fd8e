#pragma once
// The lesson data model: the component base, boards and lessons. The kinds live in their own
// headers (models_*.h); other code includes components/components.h.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/fields.h"

namespace lumora {

// A new identifier: the first ten hexadecimal digits of a random version-4 UUID.
std::string make_id();

// The kind as a closed set, for components/visit.h; the kind text stays the stored name.
enum class ComponentKind {
    text, table, image, timer, question, list, clock, date, traffic_light, progress, reveal,
    scoreboard, random_picker,
};

// The thirteen kind texts, in the order of ComponentKind: the one place a kind's stored name is
// written.
inline constexpr std::array<std::string_view, std::size_t(ComponentKind::random_picker) + 1>
    KNOWN_COMPONENT_KINDS = {
        "text", "table",         "image",    "timer",  "question",   "list",         "clock",
        "date", "traffic_light", "progress", "reveal", "scoreboard", "random_picker",
};

constexpr std::string_view kind_name(ComponentKind kind) {
    return KNOWN_COMPONENT_KINDS[static_cast<std::size_t>(kind)];
}

// The kind a text names, or none for a text that is no kind's.
std::optional<ComponentKind> kind_named(std::string_view text);

class BoardComponent;
using ComponentPtr = std::shared_ptr<BoardComponent>;

class BoardComponent {
public:
    virtual ~BoardComponent() = default;
    BoardComponent& operator=(const BoardComponent&) = delete;

    std::string kind;
    double x = 0.05;
    double y = 0.05;
    double width = 0.9;
    double height = 0.2;
    std::string id;

    ComponentKind kind_tag() const { return kind_tag_; }

    // One-line spoken identity; every kind gives its own.
    virtual std::string label() const;
    // The dictionary form: the six base keys, then the kind's own keys in field order.
    virtual Fields to_dict() const;
    // An exact copy as the same kind: the same id and every field, so an editor's candidate
    // stands for this component. A running timer's copy runs on; an image's shares its data.
    ComponentPtr clone() const;

protected:
    // Copies are made by clone(), which copies the whole kind; the base alone never is.
    BoardComponent(const BoardComponent&) = default;

    // Takes the base fields from the named values; refuses a named value "kind".
    BoardComponent(ComponentKind kind_tag, const Fields& named);

    // The six base keys, with room for the kind's own.
    Fields base_dict() const;

    // Writes the kind's own keys after the base keys.
    virtual void write_fields(Fields& out) const = 0;

    // The named values with one leading parameter added under its name; giving it both ways
    // is a TypeError, as for any keyword call.
    static Fields with_leading(const Fields& named, std::string_view name, Fields value);

private:
    ComponentKind kind_tag_;
};

// How a board's or a lesson's dictionary form takes each component's: to_dict unless a service
// needs it otherwise (without embedded image text, say).
using ComponentForm = std::function<Fields(const BoardComponent&)>;

// Builds a component of a known kind from named values (without "kind"); nullptr when the kind
// text has no record type.
ComponentPtr make_component(std::string_view kind, const Fields& named);
// The same taking large texts (image data) out of named instead of copying them.
ComponentPtr make_component(std::string_view kind, Fields&& named);

// The names of a board and of a lesson that were given none.
inline constexpr const char* UNTITLED_BOARD = "Untitled board";
inline constexpr const char* UNTITLED_LESSON = "Untitled lesson";

class Board {
public:
    std::vector<ComponentPtr> components;
    std::string name = UNTITLED_BOARD;
    std::string teacher_notes;

    Board() = default;
    explicit Board(std::vector<ComponentPtr> components_, std::string name_ = UNTITLED_BOARD,
                   std::string teacher_notes_ = "");

    // Appends unless a component with the same id is already on this board.
    bool add(ComponentPtr component);
    // Removes every component with this id.
    void remove(std::string_view component_id);
    // The first component with this id, or nullptr.
    ComponentPtr get(std::string_view component_id) const;

    Fields to_dict() const;
    Fields to_dict(const ComponentForm& component_form) const;
    static std::shared_ptr<Board> from_dict(const Fields& data);
    // The same taking the components out of data instead of copying them (image data is
    // megabytes); the rest of data stays as it was.
    static std::shared_ptr<Board> from_dict(Fields&& data);
};

using BoardPtr = std::shared_ptr<Board>;

class Lesson {
public:
    std::vector<BoardPtr> boards;
    std::string name = UNTITLED_LESSON;
    std::int64_t current_index = 0;

    // A new lesson: one blank board, "Board 1".
    Lesson();
    // current_index takes the integer conversion, then is clamped into the board list; no
    // boards is a new lesson's one.
    explicit Lesson(std::vector<BoardPtr> boards_, std::string name_ = UNTITLED_LESSON,
                    const Fields& current_index_ = 0);

    // The board at current_index; IndexError when something left it out of range.
    Board& current_board() const;
    BoardPtr current_board_ptr() const;

    std::int64_t add_board(BoardPtr board = nullptr, std::optional<std::int64_t> after = {});
    std::int64_t duplicate_board(std::optional<std::int64_t> index = {});
    std::int64_t remove_board(std::optional<std::int64_t> index = {});
    // index must name an existing board (IndexError otherwise); the target is clamped.
    std::int64_t move_board(std::int64_t index, std::int64_t delta);
    Board& go(std::int64_t index);

    Fields to_dict() const;
    Fields to_dict(const ComponentForm& component_form) const;
    // The dictionary form with an empty board list: the lesson's own members, in their order.
    Fields outline_dict() const;
    static std::shared_ptr<Lesson> from_dict(const Fields& data);
    // The same taking the boards' components out of data instead of copying them.
    static std::shared_ptr<Lesson> from_dict(Fields&& data);

private:
    std::int64_t clamp_position(std::int64_t p) const;
    // current_index, checked: code outside the model may have left it out of range.
    std::int64_t current_position() const;
};

using LessonPtr = std::shared_ptr<Lesson>;

}  // namespace lumora
