/*
 * Builds the ready-made boards and finds the builder for a key. Each layout is a list of calls to
 * small makers, which join a content, a place and a size or style into one component, and board_of
 * puts these on a new board. TEMPLATES pairs the keys with plain function pointers, so a lookup
 * builds nothing: a board comes into being only when the caller runs build.
 */
#include "services/storage/templates.h"

#include <memory>

#include "components/components.h"

namespace lumora {

namespace {

// In the layouts below x + width never passes 0.95, y + height never passes 0.92, and no two
// components of one board overlap. The starter timer, for example, ends at 0.78 + 0.17 = 0.95 and
// begins right of the question, which ends at 0.05 + 0.7 = 0.75.
struct Place {
    double x, y, width, height;
};

Fields placed(const Place& p) {
    return Fields{{"x", p.x}, {"y", p.y}, {"width", p.width}, {"height", p.height}};
}

ComponentPtr text_box(const char* content, Place p, std::int64_t font_size) {
    Fields named = placed(p);
    named["font_size"] = font_size;
    return std::make_shared<TextComponent>(content, named);
}

ComponentPtr timer(std::int64_t seconds, const char* style, Place p) {
    Fields named = placed(p);
    named["visual_style"] = style;
    return std::make_shared<TimerComponent>(seconds, named);
}

ComponentPtr table(const TableRows& rows, Place p, std::int64_t font_size) {
    Fields named = placed(p);
    named["font_size"] = font_size;
    return std::make_shared<TableComponent>(rows, named);
}

// Components are added in stacking order: the first lies lowest.
BoardPtr board_of(const char* name, std::initializer_list<ComponentPtr> components) {
    auto board = std::make_shared<Board>();
    board->name = name;
    for (const ComponentPtr& c : components) {
        board->add(c);
    }
    return board;
}

// The table needs a function without parameters. A default argument is not part of a function's
// type, so blank_board itself does not fit the build pointer.
BoardPtr blank_default() { return blank_board(); }

}  // namespace

BoardPtr blank_board(const std::string& name) {
    auto board = std::make_shared<Board>();
    board->name = name;
    return board;
}

BoardPtr starter_board() {
    return board_of("Starter", {
        text_box("Starter question", {0.05, 0.05, 0.7, 0.22}, 38),
        timer(300, "sand", {0.78, 0.05, 0.17, 0.28}),
        text_box("Instructions", {0.05, 0.34, 0.9, 0.56}, 28),
    });
}

BoardPtr independent_work_board() {
    return board_of("Independent work", {
        text_box("Independent work", {0.05, 0.05, 0.62, 0.15}, 38),
        text_box("1. Task\n2. Success criteria\n3. What to do when finished",
             {0.05, 0.24, 0.66, 0.68}, 28),
        timer(1200, "bar", {0.75, 0.24, 0.2, 0.3}),
    });
}

BoardPtr discussion_board() {
    return board_of("Discussion", {
        text_box("Big Question: What do you think?", {0.05, 0.05, 0.9, 0.18}, 38),
        text_box("Class notes", {0.05, 0.28, 0.55, 0.64}, 28),
        table({{"Key word", "Meaning"}, {"", ""}, {"", ""}, {"", ""}},
              {0.63, 0.28, 0.32, 0.64}, 20),
    });
}

BoardPtr plenary_board() {
    return board_of("Plenary", {
        text_box("What did you learn today?", {0.05, 0.05, 0.9, 0.22}, 40),
        text_box("One thing I understand now...\nOne question I still have...",
             {0.05, 0.34, 0.7, 0.55}, 30),
        timer(180, "circle", {0.78, 0.56, 0.17, 0.3}),
    });
}

const std::vector<BoardTemplate> TEMPLATES{
    {"blank", &blank_default},
    {"starter", &starter_board},
    {"independent", &independent_work_board},
    {"discussion", &discussion_board},
    {"plenary", &plenary_board},
};

// Matches the whole key, case included. The result points into TEMPLATES, which is const and
// outlives the call, so the caller must not free it.
const BoardTemplate* find_template(std::string_view key) {
    for (const BoardTemplate& t : TEMPLATES) {
        if (t.key == key) {
            return &t;
        }
    }
    return nullptr;
}

}  // namespace lumora
