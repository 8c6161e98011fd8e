// The dictionary form is how lessons leave memory and come back (files, recovery, undo,
// clipboard, presets), so what goes out must come back unchanged.
#include <gtest/gtest.h>

#include "components/components.h"
#include "core/errors.h"
#include "core/sources.h"
#include "support/field_keys.h"

namespace lumora {
namespace {

// One component map of every kind, with values away from the defaults where that is possible.
std::vector<Fields> every_kind() {
    // Order matters: the round trip pairs entries with components by position, and the board
    // duplication test expects the timer at index 3. The table rows use Fields::array because a
    // braced list of pairs that start with text, such as {{"a", "b"}, {"c", "d"}}, would be read
    // as a map from "a" to "b" and "c" to "d".
    return {
        {{"kind", "text"}, {"x", 0.1}, {"y", 0.2}, {"width", 0.3}, {"height", 0.4},
         {"text", "Fractions\nhalves"}, {"font_size", 40}, {"bold", true},
         {"spans", {{{"start", 0}, {"end", 3}, {"italic", true}, {"foreground", "#ff0000"}}}},
         {"wrap_mode", "clip"}},
        {{"kind", "table"}, {"rows", Fields::array({Fields::array({"a", "b"}), Fields::array({"c", "d"})})}, {"heading_rows", 1},
         {"highlighted_rows", {1}}, {"highlighted_columns", {0}}, {"highlighted_cells", {{1, 1}}}},
        {{"kind", "image"}, {"data_base64", "iVBORw0KGgo="}, {"alt_text", "A cat"},
         {"source_name", "cat.png"}, {"fit_mode", "stretch"}},
        {{"kind", "timer"}, {"duration_seconds", 120}, {"remaining_seconds", 61.5},
         {"visual_style", "digital"}, {"teacher_alerts", true}, {"alert_seconds", {60, 30}}},
        {{"kind", "question"}, {"text", "Why?"}, {"font_size", 30}},
        {{"kind", "list"}, {"items", {"one", "two"}}, {"font_size", 24}, {"ordered", true}},
        {{"kind", "clock"}, {"show_seconds", true}, {"use_24_hour", false}},
        {{"kind", "date"}, {"format_style", "weekday"}, {"font_size", 20}},
        {{"kind", "traffic_light"}, {"state", "amber"}},
        {{"kind", "progress"}, {"value", 40}, {"label_text", "Done"}},
        {{"kind", "reveal"}, {"prompt", "Capital of France?"}, {"answer", "Paris"},
         {"revealed", true}, {"font_size", 28}},
        {{"kind", "scoreboard"}, {"left_name", "Reds"}, {"right_name", "Blues"},
         {"left_score", 3}, {"right_score", 5}},
        {{"kind", "random_picker"}, {"names", {"Ada", "Grace"}}, {"current_choice", "Ada"}},
    };
}

using testing::keys_of;

// Every value given is found again in what is written (written maps carry more keys).
bool carries(const Fields& written, const Fields& given) {
    // The check runs one way only: each given key must be present, and extra written keys are
    // ignored. A span given with four keys therefore matches one written with all eight, since the
    // rule also applies to maps inside arrays.
    if (given.is_object()) {
        for (const auto& item : given.items()) {
            // contains() has to come first, because indexing a const map with a missing key is not
            // allowed.
            if (!written.contains(item.key()) || !carries(written[item.key()], item.value())) {
                return false;
            }
        }
        return true;
    }
    if (given.is_array()) {
        // Arrays get no such leeway: a different length means an item was lost or added. The check
        // also keeps the index below within the written array.
        if (!written.is_array() || written.size() != given.size()) {
            return false;
        }
        for (std::size_t i = 0; i < given.size(); ++i) {
            if (!carries(written[i], given[i])) {
                return false;
            }
        }
        return true;
    }
    return written == given;
}

TEST(DictionaryForm, EveryKindSurvivesARoundTrip) {
    const std::vector<std::string> base = {"kind", "x", "y", "width", "height", "id"};
    Fields board = {{"name", "All kinds"}, {"teacher_notes", "n"}, {"components", every_kind()}};
    const auto read = Board::from_dict(board);
    // Reading a board can skip entries without an error, so the count is checked before components
    // are matched by position. Together with the set of kinds below it shows that each known kind
    // came back exactly once.
    ASSERT_EQ(read->components.size(), KNOWN_COMPONENT_KINDS.size());
    std::set<std::string> kinds;
    for (const auto& c : read->components) {
        kinds.insert(c->kind);
        const auto keys = keys_of(c->to_dict());
        // Guards the begin() + 6 on the next line, which would run past the end if fewer than six
        // keys were written.
        ASSERT_GE(keys.size(), base.size()) << c->kind;
        EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 6), base) << c->kind;
    }
    EXPECT_EQ(kinds.size(), KNOWN_COMPONENT_KINDS.size());
    const auto given = every_kind();
    for (std::size_t i = 0; i < given.size(); ++i) {
        // Most given maps leave out geometry and id, which reading fills in, so plain equality
        // would fail here.
        EXPECT_TRUE(carries(read->components[i]->to_dict(), given[i]))
            << read->components[i]->to_dict().dump() << "\n does not carry " << given[i].dump();
    }

    // Two boards make current_index 1 valid, so it is not pulled back to 0 while reading.
    Lesson lesson({read, Board::from_dict(board)}, "Everything", 1);
    const Fields written = lesson.to_dict();
    // Comparing two written forms allows strict equality: the first writing already holds the ids
    // and defaults that the given maps lacked.
    const Fields again = Lesson::from_dict(written)->to_dict();
    EXPECT_EQ(again, written);
    EXPECT_EQ(again.dump(), written.dump());  // same key order too
}

TEST(DictionaryForm, KeyOrders) {
    Lesson lesson;
    // Compares key lists in sequence, so moving a field in to_dict fails here even if the values
    // stay right.
    EXPECT_EQ(keys_of(lesson.to_dict()),
              (std::vector<std::string>{"format", "version", "name", "current_index", "boards"}));
    EXPECT_EQ(keys_of(lesson.boards[0]->to_dict()),
              (std::vector<std::string>{"name", "teacher_notes", "components"}));
    EXPECT_EQ(keys_of(ClockComponent().to_dict()),
              (std::vector<std::string>{"kind", "x", "y", "width", "height", "id", "show_seconds",
                                        "use_24_hour"}));
    // A span given only its start and end still writes all eight keys, so unset styling is written
    // out and not left out.
    TextComponent t(Fields{{"spans", {{{"start", 0}, {"end", 1}}}}});
    EXPECT_EQ(keys_of(t.to_dict()["spans"][0]),
              (std::vector<std::string>{"start", "end", "bold", "italic", "underline",
                                        "foreground", "background", "font_size"}));
}

TEST(DictionaryForm, WrittenMapSharesNothingWithTheComponent) {
    TableComponent table(TableRows{{"a", "b"}});
    Fields map = table.to_dict();
    // Changes the map at two depths, one cell and the row list, so a form that shared either with
    // the table would be noticed.
    map["rows"][0][0] = "changed";
    map["rows"].push_back({"x", "y"});
    EXPECT_EQ(table.get_cell(0, 0), "a");
    EXPECT_EQ(table.rows.size(), 1u);
}

// A lesson always ends up with at least one board, named "Board 1" when none are given. A map with
// components but no boards is read as a single board that passes its name to the lesson; if both
// keys are present, boards is used. The index is converted to an integer and then held within the
// list: 99 with three boards gives 2, -4 gives 0, and 1.9 is cut to 1.
TEST(DictionaryForm, ReadingLessons) {
    struct Case {
        const char* what;
        Fields map;
        std::string lesson_name;
        std::vector<std::string> board_names;
        std::int64_t index;
    } cases[] = {
        {"empty boards", {{"boards", Fields::array()}}, "Untitled lesson", {"Board 1"}, 0},
        {"nothing at all", Fields::object(), "Untitled lesson", {"Board 1"}, 0},
        {"legacy named", {{"name", "Maths"}, {"components", Fields::array()}}, "Maths", {"Maths"}, 0},
        {"legacy unnamed", {{"components", Fields::array()}}, "Imported board", {"Untitled board"}, 0},
        {"boards win over components",
         {{"boards", {{{"name", "A"}}}}, {"components", {{{"kind", "clock"}}}}},
         "Untitled lesson", {"A"}, 0},
        {"index 99", {{"boards", {Fields::object(), Fields::object(), Fields::object()}}, {"current_index", 99}},
         "Untitled lesson", {"Untitled board", "Untitled board", "Untitled board"}, 2},
        {"index -4", {{"boards", {Fields::object(), Fields::object()}}, {"current_index", -4}},
         "Untitled lesson", {"Untitled board", "Untitled board"}, 0},
        {"index 1.9", {{"boards", {Fields::object(), Fields::object()}}, {"current_index", 1.9}},
         "Untitled lesson", {"Untitled board", "Untitled board"}, 1},
        {"index text", {{"boards", {Fields::object(), Fields::object(), Fields::object()}}, {"current_index", "2"}},
         "Untitled lesson", {"Untitled board", "Untitled board", "Untitled board"}, 2},
    };
    for (const auto& c : cases) {
        const auto lesson = Lesson::from_dict(c.map);
        EXPECT_EQ(lesson->name, c.lesson_name) << c.what;
        std::vector<std::string> names;
        for (const auto& b : lesson->boards) {
            names.push_back(b->name);
        }
        EXPECT_EQ(names, c.board_names) << c.what;
        EXPECT_EQ(lesson->current_index, c.index) << c.what;
    }
    // The table above checks only names and index, so this confirms that the components of a
    // single-board map really reach the board.
    const auto legacy = Lesson::from_dict(
        {{"name", "Maths"}, {"components", {{{"kind", "clock"}}, {{"kind", "date"}}}}});
    EXPECT_EQ(legacy->boards[0]->components.size(), 2u);
}

// Six entries go in and three stay. "Text" is dropped because kinds are case-sensitive, the next
// for having no kind, and the first date because the clock before it already took the id "same".
// An unknown key such as "colour" does not cost a component its place.
TEST(DictionaryForm, ReadingBoardsSkipsWhatItCannotPlace) {
    const auto board = Board::from_dict({
        {"name", "B"},
        {"teacher_notes", nullptr},
        {"components",
         {{{"kind", "Text"}, {"id", "capital"}},
          {{"id", "no-kind"}},
          {{"kind", "clock"}, {"id", "same"}},
          {{"kind", "date"}, {"id", "same"}},
          {{"kind", "date"}, {"id", "later"}, {"colour", "red"}},
          {{"kind", "progress"}}}},
    });
    // A null for the notes is read as empty text and not as an error or the word "None".
    EXPECT_EQ(board->teacher_notes, "");
    ASSERT_EQ(board->components.size(), 3u);
    EXPECT_EQ(board->components[0]->kind, "clock");
    EXPECT_EQ(board->components[1]->id, "later");
    EXPECT_EQ(board->components[2]->kind, "progress");
    // An entry without an id is given one of ten characters.
    EXPECT_EQ(board->components[2]->id.size(), 10u);
    // The same id on two boards is fine.
    const Fields entry = {{"kind", "clock"}, {"id", "shared"}};
    const auto lesson = Lesson::from_dict(
        {{"boards", {{{"components", {entry}}}, {{"components", {entry}}}}}});
    // Ids are tracked per board; one record for the whole lesson would leave the second board
    // empty.
    EXPECT_EQ(lesson->boards[0]->components.size(), 1u);
    EXPECT_EQ(lesson->boards[1]->components.size(), 1u);
}

// Entries of unknown kind are skipped, but malformed ones stop the whole reading. A wrong shape
// gives TypeError, and a value of a usable type that cannot be converted gives ValueError: NaN and
// 1e300 have no 64-bit integer. An unknown key inside a span is an error, although one on a
// component is not. The last case shows that the index is converted even when the board list is
// empty.
TEST(DictionaryForm, BadInputIsAnErrorNeverACrash) {
    struct Case {
        const char* what;
        Fields map;
        bool type_error;
    } cases[] = {
        {"lesson not a map", Fields::array(), true},
        {"board entry not a map", {{"boards", {1}}}, true},
        {"component entry not a map", {{"boards", {{{"components", {"text"}}}}}}, true},
        {"kind a list", {{"boards", {{{"components", {{{"kind", {"text"}}}}}}}}}, true},
        {"table row that is text", {{"boards", {{{"components", {{{"kind", "table"}, {"rows", {"ab"}}}}}}}}}, true},
        {"span with unknown key",
         {{"boards", {{{"components", {{{"kind", "text"}, {"spans", {{{"start", 0}, {"end", 1}, {"colour", "x"}}}}}}}}}}},
         true},
        {"NaN font size", {{"boards", {{{"components", {{{"kind", "text"}, {"font_size", std::nan("")}}}}}}}}, false},
        {"1e300 score", {{"boards", {{{"components", {{{"kind", "scoreboard"}, {"left_score", 1e300}}}}}}}}, false},
        {"index not a number", {{"boards", Fields::array()}, {"current_index", "first"}}, false},
    };
    for (const auto& c : cases) {
        if (c.type_error) {
            EXPECT_THROW(Lesson::from_dict(c.map), TypeError) << c.what;
        } else {
            EXPECT_THROW(Lesson::from_dict(c.map), ValueError) << c.what;
        }
    }
}

TEST(DictionaryForm, DuplicatedBoardCopiesEverythingButIds) {
    double now = 1000.0;
    // Declared after now, so it is destroyed first, while the variable captured by the lambda
    // still exists.
    ScopedSources scoped;
    sources().monotonic = [&] { return now; };
    Lesson lesson;
    auto source = Board::from_dict({{"name", "Intro"}, {"teacher_notes", "secret"},
                                    {"components", every_kind()}});
    // The lesson holds the same board object as source, so starting the timer through source
    // affects the board about to be duplicated.
    lesson.boards[0] = source;
    auto timer = std::dynamic_pointer_cast<TimerComponent>(source->components[3]);
    // The cast gives null if index 3 is no longer a timer, so a reordered every_kind() stops here
    // and not at the call below.
    ASSERT_TRUE(timer);
    timer->start();
    now += 10.0;
    // The returned number is the new board's index, directly after its source.
    EXPECT_EQ(lesson.duplicate_board(0), 1);
    const Board& copy = *lesson.boards[1];
    EXPECT_EQ(copy.name, "Intro copy");
    EXPECT_EQ(copy.teacher_notes, "secret");
    ASSERT_EQ(copy.components.size(), source->components.size());
    for (std::size_t i = 0; i < copy.components.size(); ++i) {
        Fields a = source->components[i]->to_dict();
        Fields b = copy.components[i]->to_dict();
        // Ids must differ, so they are compared first and then erased; everything left in the two
        // maps has to be equal. Time stands still at 1010 during the loop, so both timers are
        // written at the same moment.
        EXPECT_NE(a["id"], b["id"]);
        a.erase("id");
        b.erase("id");
        EXPECT_EQ(a, b) << a["kind"];
    }
    // Duplicating leaves the source timer running but its copy stopped, unlike clone(), whose copy
    // of a running timer runs on.
    EXPECT_TRUE(timer->running);
    EXPECT_FALSE(std::dynamic_pointer_cast<TimerComponent>(copy.components[3])->running);
}

}  // namespace
}  // namespace lumora
