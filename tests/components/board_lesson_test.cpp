/*
 * Checks text components, their style spans, boards and lessons through public fields and calls.
 * Component constructors take named values in a Fields object and convert them or throw TypeError
 * or ValueError. A board finds its components by id; a lesson holds boards in order and moves
 * current_index as boards are added, removed, moved or copied. Each test builds its own objects,
 * so the tests do not depend on the order they run in.
 */
#include <gtest/gtest.h>

#include <regex>

#include "components/components.h"
#include "core/errors.h"

namespace lumora {
namespace {

std::shared_ptr<Board> named_board(const std::string& name) {
    auto b = std::make_shared<Board>();
    b->name = name;
    return b;
}

// Names count from zero, B0 to B(n-1), so a name in a result still tells where its board stood at
// the start.
std::vector<BoardPtr> boards(int n) {
    std::vector<BoardPtr> out;
    for (int i = 0; i < n; ++i) {
        out.push_back(named_board("B" + std::to_string(i)));
    }
    return out;
}

std::vector<std::string> names(const Lesson& l) {
    std::vector<std::string> out;
    for (const auto& b : l.boards) {
        out.push_back(b->name);
    }
    return out;
}

TEST(Component, DefaultsAndIdentifiers) {
    TextComponent a;
    TextComponent b;
    EXPECT_EQ(a.kind, "text");
    EXPECT_EQ(a.x, 0.05);
    EXPECT_EQ(a.y, 0.05);
    EXPECT_EQ(a.width, 0.9);
    EXPECT_EQ(a.height, 0.2);
    const std::regex hex10("[0-9a-f]{10}");
    EXPECT_TRUE(std::regex_match(a.id, hex10)) << a.id;
    EXPECT_TRUE(std::regex_match(b.id, hex10)) << b.id;
    EXPECT_NE(a.id, b.id);
}

TEST(Component, NamedValuesFollowTheConstructionRule) {
    // The class fixes the kind, so naming it is refused even when the value is the right one.
    EXPECT_THROW(TextComponent(Fields{{"kind", "text"}}), TypeError);
    EXPECT_THROW(TextComponent(Fields{{"kind", "table"}}), TypeError);
    // An unknown name is ignored, and an id given as empty text is kept, not replaced by a
    // generated one.
    TextComponent extra(Fields{{"colour", "red"}, {"id", ""}});
    EXPECT_EQ(extra.id, "");
    EXPECT_EQ(extra.text, "New text");
    TextComponent kept(Fields{{"id", "Abc 123"}, {"x", 0.5}, {"y", "0.25"}, {"width", true}});
    EXPECT_EQ(kept.id, "Abc 123");
    EXPECT_EQ(kept.x, 0.5);
    EXPECT_EQ(kept.y, 0.25);
    EXPECT_EQ(kept.width, 1.0);
    // Geometry that cannot be drawn is never stored as text.
    TextComponent odd(Fields{{"x", "left"}, {"height", nullptr}});
    EXPECT_TRUE(std::isnan(odd.x));
    EXPECT_TRUE(std::isnan(odd.height));
    // A leading parameter given both ways is refused like a doubled keyword.
    EXPECT_THROW(TextComponent("a", Fields{{"text", "b"}}), TypeError);
    EXPECT_EQ(TextComponent("Hello").text, "Hello");
}

TEST(TextComponent, DefaultsAndConversions) {
    TextComponent t;
    EXPECT_EQ(t.label(), "Text: New text");
    EXPECT_EQ(t.font_size, 32);
    EXPECT_FALSE(t.bold);
    EXPECT_FALSE(t.underline);
    EXPECT_TRUE(t.spans.empty());
    EXPECT_EQ(t.wrap_mode, "wrap");
    // Letter case is ignored but spaces are not trimmed: "CLIP" is read as clip, while "clip " is
    // unknown and falls back to wrap.
    EXPECT_EQ(TextComponent(Fields{{"wrap_mode", "CLIP"}}).wrap_mode, "clip");
    EXPECT_EQ(TextComponent(Fields{{"wrap_mode", "clip "}}).wrap_mode, "wrap");
    EXPECT_EQ(TextComponent(Fields{{"wrap_mode", "Scroll"}}).wrap_mode, "wrap");
    EXPECT_EQ(TextComponent(Fields{{"font_size", " 40 "}}).font_size, 40);
    EXPECT_EQ(TextComponent(Fields{{"bold", "False"}}).bold, true);
    EXPECT_THROW(TextComponent(Fields{{"font_size", "big"}}), ValueError);
    EXPECT_THROW(TextComponent(Fields{{"font_size", nullptr}}), TypeError);
    EXPECT_THROW(TextComponent(Fields{{"text", nullptr}}), TypeError);
    EXPECT_THROW(TextComponent(Fields{{"text", Fields::array()}}), TypeError);
    EXPECT_EQ(TextComponent(Fields{{"text", 42}}).text, "42");
}

TEST(TextComponent, Spans) {
    for (const Fields& none : {Fields(nullptr), Fields::array(), Fields(false)}) {
        EXPECT_TRUE(TextComponent(Fields{{"spans", none}}).spans.empty());
    }
    TextComponent t(Fields{{"spans", {{{"start", 0}, {"end", 4}, {"bold", true}}}}});
    ASSERT_EQ(t.spans.size(), 1u);
    EXPECT_EQ(t.spans[0], TextStyleSpan(0, 4, true));
    // A span needs both start and end, and unlike a component it refuses a name it does not know.
    EXPECT_THROW(TextComponent(Fields{{"spans", {{{"start", 0}}}}}), TypeError);
    EXPECT_THROW(TextComponent(Fields{{"spans", {{{"start", 0}, {"end", 2}, {"colour", "red"}}}}}),
                 TypeError);
    EXPECT_THROW(TextComponent(Fields{{"spans", {"bold"}}}), TypeError);
    EXPECT_THROW(TextComponent(Fields{{"spans", "bold"}}), TypeError);
    // A number is the right type for end, but 1e300 fits no integer position, so this is a
    // ValueError where the wrong shapes above are TypeErrors.
    EXPECT_THROW(TextComponent(Fields{{"spans", {{{"start", 0}, {"end", 1e300}}}}}), ValueError);
}

TEST(TextComponent, StyleAtTakesTheFirstCoveringSpan) {
    TextComponent t;
    EXPECT_EQ(t.style_at(0), nullptr);
    // Both spans cover position 4 and the earlier one in the list wins. The end is exclusive, so 5
    // belongs to the second span and 8 to none. The result points into t.spans, so it is valid
    // only while that vector stays unchanged.
    t.spans = {TextStyleSpan(0, 5, true), TextStyleSpan(3, 8, false, true)};
    EXPECT_EQ(t.style_at(4), &t.spans[0]);
    EXPECT_EQ(t.style_at(5), &t.spans[1]);
    EXPECT_EQ(t.style_at(8), nullptr);
    EXPECT_EQ(t.style_at(-1), nullptr);
}

TEST(TextStyleSpan, Describes) {
    // The size is described before the colours, although the constructor takes it after them.
    TextStyleSpan s(0, 3, true, false, true, "#ff0000", std::nullopt, 28);
    EXPECT_EQ(s.describes(),
              (std::vector<std::string>{"bold", "underlined", "28 point", "text colour #ff0000"}));
    // An empty highlight and a size of 0 count as not set, just like a missing value.
    TextStyleSpan quiet(0, 3, false, false, false, std::nullopt, "", 0);
    EXPECT_TRUE(quiet.describes().empty());
    TextStyleSpan all(0, 1, true, true, true, "#000000", "#ffff00", 12);
    EXPECT_EQ(all.describes(),
              (std::vector<std::string>{"bold", "italic", "underlined", "12 point",
                                        "text colour #000000", "highlight #ffff00"}));
}

TEST(TextComponent, Label) {
    // Line breaks become spaces and the ends are trimmed before the text is cut to 45 characters.
    // Nothing is trimmed after the cut: in the last case the 45th character is a space, and it
    // stays in the label.
    struct Case {
        const char* text;
        const char* label;
    } cases[] = {
        {" \n \n\t", "Text: Empty text"},
        {"first\nsecond", "Text: first second"},
        {"  padded  ", "Text: padded"},
        {"0123456789012345678901234567890123456789012345678", "Text: 012345678901234567890123456789012345678901234"},
        {"123456789 123456789 123456789 123456789 1234 678", "Text: 123456789 123456789 123456789 123456789 1234 "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextComponent(c.text).label(), c.label) << c.text;
    }
    // The limit counts characters, not bytes. Each emoji takes 4 bytes in UTF-8, so a cut at 45
    // bytes would leave 11 whole ones and a broken twelfth.
    std::string emoji;
    for (int i = 0; i < 50; ++i) {
        emoji += "\U0001F600";
    }
    std::string expected = "Text: ";
    for (int i = 0; i < 45; ++i) {
        expected += "\U0001F600";
    }
    EXPECT_EQ(TextComponent(emoji).label(), expected);
}

TEST(Board, AddRemoveGet) {
    Board board;
    EXPECT_EQ(board.name, "Untitled board");
    auto a = std::make_shared<TextComponent>(Fields{{"id", "same"}});
    auto b = std::make_shared<TextComponent>(Fields{{"id", "same"}});
    EXPECT_TRUE(board.add(a));
    EXPECT_FALSE(board.add(b));
    EXPECT_EQ(board.components.size(), 1u);
    EXPECT_EQ(board.get("same"), a);
    Board other;
    EXPECT_TRUE(other.add(b));
    board.components.push_back(b);  // only direct list changes can double an id
    board.add(std::make_shared<TextComponent>(Fields{{"id", "keep"}}));
    // Both components called "same" have to go, so remove may not stop at the first match.
    board.remove("same");
    ASSERT_EQ(board.components.size(), 1u);
    EXPECT_EQ(board.components[0]->id, "keep");
    board.remove("missing");
    EXPECT_EQ(board.get("missing"), nullptr);
}

TEST(Lesson, MadeWithClampedIndex) {
    Lesson empty;
    ASSERT_EQ(empty.boards.size(), 1u);
    EXPECT_EQ(empty.boards[0]->name, "Board 1");
    EXPECT_EQ(empty.name, "Untitled lesson");
    // With two boards the index is held to 0 and 1: 7 comes down to 1, -3 comes up to 0.
    struct Case {
        Fields index;
        std::int64_t expected;
    } cases[] = {{7, 1}, {-3, 0}, {"1", 1}, {1.9, 1}, {0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(Lesson(boards(2), "L", c.index).current_index, c.expected) << c.index.dump();
    }
    // The index is converted before it is clamped, so a value with no integer meaning is an error,
    // not board 0.
    EXPECT_THROW(Lesson(boards(2), "L", "one"), ValueError);
    EXPECT_THROW(Lesson(boards(2), "L", nullptr), TypeError);
    EXPECT_THROW(Lesson(boards(2), "L", std::nan("")), ValueError);
}

TEST(Lesson, AddBoardPositions) {
    Lesson l(boards(3));
    auto fourth = named_board("Board 4");
    // The default name is the number of boards plus one, here 3 + 1, with no look at names in use:
    // the lesson ends up with two boards called Board 4.
    l.boards[1] = fourth;
    EXPECT_EQ(l.add_board(), 3);
    EXPECT_EQ(l.boards[3]->name, "Board 4");
    EXPECT_EQ(l.current_index, 3);
    // The new board goes to after + 1, held between 0 and the number of boards: -5 gives 0 and 99
    // gives 3. The largest 64-bit value must be limited before one is added, or the sum overflows.
    struct Case {
        std::int64_t after;
        std::int64_t position;
    } cases[] = {{-5, 0}, {99, 3}, {0, 1}, {2, 3}, {std::numeric_limits<std::int64_t>::max(), 3}};
    for (const auto& c : cases) {
        Lesson m(boards(3));
        auto b = named_board("new");
        EXPECT_EQ(m.add_board(b, c.after), c.position) << c.after;
        EXPECT_EQ(m.boards[static_cast<std::size_t>(c.position)], b);
        EXPECT_EQ(m.current_index, c.position);
    }
}

TEST(Lesson, RemoveBoard) {
    Lesson only(boards(1));
    only.boards[0]->add(std::make_shared<TextComponent>());
    only.boards[0]->teacher_notes = "notes";
    EXPECT_EQ(only.remove_board(), 0);
    ASSERT_EQ(only.boards.size(), 1u);
    EXPECT_EQ(only.boards[0]->name, "Board 1");
    EXPECT_TRUE(only.boards[0]->components.empty());
    EXPECT_EQ(only.boards[0]->teacher_notes, "");

    Lesson three(boards(3));
    // The result is the new current index, not the one removed: taking out the last of three
    // leaves 1 as the highest index.
    EXPECT_EQ(three.remove_board(2), 1);
    Lesson front(boards(3));
    EXPECT_EQ(front.remove_board(0), 0);
    EXPECT_EQ(front.current_board().name, "B1");
    // The current board was B3, yet the selection moves to B2, which slid into the gap at index 1.
    Lesson four(boards(4), "L", 3);
    EXPECT_EQ(four.remove_board(1), 1);
    EXPECT_EQ(four.current_board().name, "B2");
    Lesson clamp(boards(3), "L", 0);
    EXPECT_EQ(clamp.remove_board(50), 1);
    EXPECT_EQ(names(clamp), (std::vector<std::string>{"B0", "B1"}));
}

TEST(Lesson, MoveBoardAndGo) {
    Lesson l(boards(3));
    EXPECT_EQ(l.move_board(0, -1), 0);
    EXPECT_EQ(names(l), (std::vector<std::string>{"B0", "B1", "B2"}));
    EXPECT_EQ(l.move_board(1, 5), 2);
    EXPECT_EQ(names(l), (std::vector<std::string>{"B0", "B2", "B1"}));
    EXPECT_EQ(l.current_index, 2);
    // The board is taken out and put in again, not swapped: B0, B2, B1 becomes B1, B0, B2, where a
    // swap of the ends would give B1, B2, B0.
    EXPECT_EQ(l.move_board(2, -2), 0);
    EXPECT_EQ(names(l), (std::vector<std::string>{"B1", "B0", "B2"}));
    EXPECT_EQ(l.move_board(0, std::numeric_limits<std::int64_t>::max()), 2);
    // Only the target is clamped; a starting position outside the list throws and leaves the order
    // alone.
    EXPECT_THROW(l.move_board(3, -1), IndexError);
    EXPECT_THROW(l.move_board(-1, 1), IndexError);
    EXPECT_EQ(names(l), (std::vector<std::string>{"B0", "B2", "B1"}));
    EXPECT_EQ(&l.go(10), l.boards[2].get());
    EXPECT_EQ(l.current_index, 2);
    l.go(-10);
    EXPECT_EQ(l.current_index, 0);
}

// current_index is a public field; the operations that default to it must not index past the
// list when outside code left it out of range.
TEST(Lesson, OperationsOnTheCurrentBoardRefuseAnIndexOutOfRange) {
    for (std::int64_t bad : {3, -1}) {
        Lesson l(boards(3));
        l.current_index = bad;
        EXPECT_THROW(l.remove_board(), IndexError) << bad;
        EXPECT_THROW(l.duplicate_board(), IndexError) << bad;
        EXPECT_EQ(names(l), (std::vector<std::string>{"B0", "B1", "B2"}));
    }
    // Removing the sole board replaces it whatever the index says, so nothing is thrown here.
    Lesson single(boards(1));
    single.current_index = 4;
    EXPECT_EQ(single.remove_board(), 0);
    EXPECT_EQ(names(single), (std::vector<std::string>{"Board 1"}));
}

TEST(Lesson, DictionaryFormOfTextBoards) {
    Lesson l(boards(2), "Maths", 1);
    l.boards[1]->teacher_notes = "Ask about fractions";
    auto t = std::make_shared<TextComponent>("Half", Fields{{"spans", {{{"start", 0}, {"end", 2}, {"italic", true}}}}});
    l.boards[1]->add(t);
    const Fields d = l.to_dict();
    std::vector<std::string> keys;
    for (const auto& item : d.items()) {
        keys.push_back(item.key());
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"format", "version", "name", "current_index", "boards"}));
    auto back = Lesson::from_dict(d);
    EXPECT_EQ(back->to_dict(), d);
    EXPECT_EQ(back->current_index, 1);
    EXPECT_EQ(back->boards[1]->get(t->id)->label(), "Text: Half");
}

TEST(Lesson, DuplicateBoard) {
    Lesson l(boards(2));
    l.boards[0]->name = "Intro";
    auto t = std::make_shared<TextComponent>("Hello");
    l.boards[0]->add(t);
    EXPECT_EQ(l.duplicate_board(0), 1);
    EXPECT_EQ(names(l), (std::vector<std::string>{"Intro", "Intro copy", "B1"}));
    ASSERT_EQ(l.boards[1]->components.size(), 1u);
    // The copied component needs its own id and its own object, or editing one board would change
    // the other.
    EXPECT_NE(l.boards[1]->components[0]->id, t->id);
    EXPECT_NE(l.boards[1]->components[0], t);
    EXPECT_EQ(l.duplicate_board(1), 2);
    EXPECT_EQ(l.boards[2]->name, "Intro copy copy");
    // The list is now Intro, Intro copy, Intro copy copy, B1, so this empties the name of B1. A
    // nameless board is copied under its position counted from one: index 3 gives "Board 4 copy".
    l.boards[4 - 1]->name = "";
    EXPECT_EQ(l.duplicate_board(3), 4);
    EXPECT_EQ(l.boards[4]->name, "Board 4 copy");
}

}  // namespace
}  // namespace lumora
