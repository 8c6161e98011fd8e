/*
 * Tests how lesson and board files are read, refused and written. The reading tests put a text in
 * a temporary folder, load it and compare the whole refusal sentence, or look at the lesson that
 * opened. They go from syntax and structure through field values and the version to the integrity
 * check, and include special files and very large ones. The saving tests write a small sample
 * lesson, then examine the bytes on disk, the backup and what remains after a failure.
 */
#include "services/storage/persistence.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/json_text.h"
#include "support/bounded_child.h"
#include "support/hostile_files.h"
#include "support/test_env.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;

// Each test gets its own folder, and the helpers turn a load into one string, so that a table of
// contents and expected sentences can be checked in a loop.
class LessonFiles : public ::testing::Test {
protected:
    fs::path dir = testing::make_temp_dir("files");

    // Calls without a name overwrite the same lesson.json, so a path returned earlier then leads
    // to the newer content. Binary mode keeps carriage returns and invalid bytes as they are
    // given, which the line and column cases depend on.
    std::string file(const std::string& content, const std::string& name = "lesson.json") {
        const fs::path p = dir / name;
        std::ofstream(p, std::ios::binary) << content;
        return p.string();
    }

    std::string refusal(const std::string& content) { return refusal_of_path(file(content)); }

    // Only a LessonFileError counts as a refusal. Any other exception leaves this method and fails
    // the test, so an error that was not put into a sentence cannot pass unnoticed.
    static std::string refusal_of_path(const std::string& path) {
        try {
            load_lesson(path);
        } catch (const LessonFileError& e) {
            return e.what();
        }
        // Stands for success. Tests compare with this word where a file must open, so it must
        // differ from every refusal text.
        return "opened";
    }
};

// Begins with the full stop because it is appended directly to the offending type, as in 'sticker'
// followed by this tail.
const std::string UNSUPPORTED_TAIL =
    ". The file may have been created by a newer Lumora version. It has not been opened, so no "
    "content was discarded.";
const std::string NEWER_2 =
    "This lesson uses file format version 2, but this Lumora build supports version 1. Open it "
    "with the newer application instead; this copy has not modified the file.";

// The table also fixes the order of the checks. Version 3 with a boards field of 5 is refused for
// its version, so the version is judged before the boards. Component IDs are compared across the
// whole lesson and as text: the number 7 and the string "7" collide, and so do equal IDs on two
// different boards.
TEST_F(LessonFiles, EveryRefusalOfTheReadingRoad) {
    struct Case {
        std::string content;
        std::string text;
    };
    // Columns count characters as written, from 1. In the invalid UTF-8 case the two bytes of the
    // accented letter take column 11 together, so the bad byte is at 12. An escape counts as its
    // two written characters, and a carriage return with line feed is one line break. An
    // unfinished string is placed at its opening quote, column 13. In the nesting case the object
    // is level 1 and the brackets start at column 12, so the 256th bracket opens level 257 at
    // column 267.
    const Case cases[] = {
        {"", "This is not valid Lumora JSON. JSON error at line 1, column 1."},
        {"\xEF\xBB\xBF{\"boards\": []}", "This is not valid Lumora JSON. JSON error at line 1, column 1."},
        {"{\r\n  \"boards\": [\r\n  }\r\n}", "This is not valid Lumora JSON. JSON error at line 3, column 3."},
        {"{\"name\": \"\xC3\xA9\xFF\"}", "The file could not be read: the text is not valid UTF-8 at line 1, column 12."},
        {"{\"name\": \"\\u00e9\\n\",\n \"boards\": [\"\\t\" 1]}", "This is not valid Lumora JSON. JSON error at line 2, column 18."},
        {"{\"boards\": [\"Sta", "This is not valid Lumora JSON. JSON error at line 1, column 13."},
        {"{\"boards\": " + std::string(300, '['),
         "This is not valid Lumora JSON. It is nested too deeply: more than 256 levels at line 1, "
         "column 267."},
        {"[1, 2]", "The file contains JSON, but its top level is not an object."},
        {R"({"format": "lumora-lesson", "version": "one", "boards": []})", "The lesson file version is invalid."},
        {R"({"format": "lumora-lesson", "version": 3, "boards": 5})",
         "This lesson uses file format version 3, but this Lumora build supports version 1. Open "
         "it with the newer application instead; this copy has not modified the file."},
        {R"({"format": "lumora-lesson", "version": -4, "boards": []})", "Unsupported lesson file version -4."},
        {R"({"boards": {}})", "The lesson's boards field is damaged; it must be a list."},
        {R"({"boards": [{}, 1]})", "Board 2 is damaged; each board must be an object."},
        {R"({"boards": [{"components": null}]})", "Board 1's components field is damaged; it must be a list."},
        {R"({"components": "none"})", "Legacy board's components field is damaged; it must be a list."},
        {R"({"components": [{"kind": "text"}, 3]})", "Legacy board, component 2 is damaged; each component must be an object."},
        {R"({"components": [{"x": 0}]})", "Legacy board, component 1 uses unsupported component type None" + UNSUPPORTED_TAIL},
        {R"({"components": [{"kind": null}]})", "Legacy board, component 1 uses unsupported component type None" + UNSUPPORTED_TAIL},
        {R"({"boards": [{"components": [{"kind": "Text"}]}]})", "Board 1, component 1 uses unsupported component type 'Text'" + UNSUPPORTED_TAIL},
        {R"({"boards": [{"components": [{"kind": "sticker"}]}]})", "Board 1, component 1 uses unsupported component type 'sticker'" + UNSUPPORTED_TAIL},
        {R"({"components": [{"kind": 7}]})", "Legacy board, component 1 uses unsupported component type 7" + UNSUPPORTED_TAIL},
        {R"({"components": [{"kind": true}]})", "Legacy board, component 1 uses unsupported component type True" + UNSUPPORTED_TAIL},
        {R"({"components": [{"kind": ["text"]}]})", "Legacy board, component 1 uses unsupported component type ['text']" + UNSUPPORTED_TAIL},
        {R"({"boards": [{"components": [{"kind": "text", "id": "a1b2c3d4e5"}]}, {"components": [{"kind": "clock", "id": "a1b2c3d4e5"}]}]})",
         "Board 2, component 1 has duplicate component ID 'a1b2c3d4e5'."},
        {R"({"components": [{"kind": "text", "id": 7}, {"kind": "text", "id": "x"}, {"kind": "text", "id": "7"}]})",
         "Legacy board, component 3 has duplicate component ID '7'."},
        {R"({"name": "Not a lesson"})", "This JSON file does not look like a Lumora lesson or legacy board."},
        {R"({"format": "lumora-recovery", "version": 1, "lesson": {"boards": []}})",
         "This JSON file does not look like a Lumora lesson or legacy board."},
        {R"({"boards": [{"name": ["x"]}]})",
         "The lesson data is damaged or unsupported: the \"name\" field holds a list, where text "
         "belongs."},
        {R"({"boards": [], "current_index": "first"})",
         "The lesson data is damaged or unsupported: the \"current_index\" field holds the text "
         "\"first\", where a whole number belongs."},
        {R"({"boards": [{"components": [{"kind": "text", "x": NaN}]}]})",
         "The lesson cannot be opened safely because its model failed integrity checks: geometry "
         "contains a non-finite value."},
    };
    for (const Case& c : cases) {
        // The content is printed on failure, since all cases run under one test name.
        EXPECT_EQ(refusal(c.content), c.text) << c.content;
    }
}

// A value that does not convert is named by its field and what it holds, in words a teacher
// reads; never in a language's own terms.
TEST_F(LessonFiles, ADamagedLessonNamesTheFieldAndWhatItHoldsInPlainWords) {
    const std::string lead = "The lesson data is damaged or unsupported: ";
    // Wraps one component in a single board, so that the component's field is the only thing wrong
    // with the file.
    const auto one = [](const std::string& component) {
        return R"({"boards": [{"components": [)" + component + "]}]}";
    };
    struct Case {
        std::string content;
        std::string text;
    };
    // For a list, the sentence names the list's field but shows the element that failed: [60,
    // "half"] reports "half". An object in place of the list is reported as a whole. The value
    // 1e300 is a number, yet it is refused where a whole number belongs.
    const Case cases[] = {
        {one(R"({"kind": "table", "font_size": "big"})"),
         R"(the "font_size" field holds the text "big", where a whole number belongs.)"},
        {one(R"({"kind": "timer", "duration_seconds": [5]})"),
         R"(the "duration_seconds" field holds a list, where a whole number belongs.)"},
        {one(R"({"kind": "timer", "remaining_seconds": "soon"})"),
         R"(the "remaining_seconds" field holds the text "soon", where a number belongs.)"},
        {one(R"({"kind": "timer", "alert_seconds": [60, "half"]})"),
         R"(the "alert_seconds" field holds the text "half", where a whole number belongs.)"},
        {one(R"({"kind": "table", "highlighted_rows": [1, "two"]})"),
         R"(the "highlighted_rows" field holds the text "two", where a whole number belongs.)"},
        {one(R"({"kind": "table", "highlighted_rows": {"first": 1}})"),
         R"(the "highlighted_rows" field holds a group of fields, where a list belongs.)"},
        {one(R"({"kind": "text", "spans": [{"start": "a", "end": 2}]})"),
         R"(the "start" field holds the text "a", where a whole number belongs.)"},
        {one(R"({"kind": "table", "heading_rows": 1e300})"),
         R"(the "heading_rows" field holds the number 1e+300, where a whole number belongs.)"},
    };
    for (const Case& c : cases) {
        const std::string refused = refusal(c.content);
        EXPECT_EQ(refused, lead + c.text) << c.content;
        // The exact comparison above already excludes these words for the current table. This loop
        // also guards a case whose expected text is itself written with such a term.
        for (const char* internal : {"int()", "float()", "literal", "NoneType", "dict", "json."}) {
            EXPECT_EQ(refused.find(internal), std::string::npos) << refused;
        }
    }
}

// A directory can be opened for reading on Linux and fails only when it is read, so the two cases
// cover different steps.
TEST_F(LessonFiles, OperatingSystemFailuresCarryTheSystemsDescription) {
    EXPECT_EQ(refusal_of_path((dir / "missing.json").string()),
              "The file could not be read: No such file or directory");
    EXPECT_EQ(refusal_of_path(dir.string()), "The file could not be read: Is a directory");
}

// Each read in a child bounded in processor time and memory: a reader that blocked or read
// without end would be ended by its bound, one that let the memory failure out would say
// "error: ". The memory run-out costs a few processor seconds; the bound is far above them.
TEST_F(LessonFiles, SpecialFilesAndFilesPastTheMemoryEndInTheirSentenceAtOnce) {
    // The files are planted while this table is built, before any child starts, so the memory
    // bound does not apply to making them. The sparse file is one byte over the size limit and
    // tests that limit alone. The file with four million boards has to get past the limit to reach
    // the memory failure.
    const struct {
        const char* name;
        fs::path path;
        const char* text;
    } cases[] = {
        {"a pipe", testing::plant_fifo(dir / "pipe.json"),
         "The file could not be read: Not a regular file"},
        {"a link to /dev/zero", testing::plant_link_to_zero(dir / "zero.json"),
         "The file could not be read: Not a regular file"},
        {"past the size of any lesson", testing::plant_sparse(dir / "huge.json", MAX_LESSON_FILE_BYTES + 1),
         "The file could not be read: File too large"},
        {"more than the memory holds", testing::plant_many_boards(dir / "many.json", 4'000'000),
         "The file could not be read: Cannot allocate memory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both loaders have to meet the same ends, so each file is read once as a lesson and once
        // as a board.
        for (const bool board : {false, true}) {
            // The memory bound is 192 shifted left by 20, which is 201,326,592 bytes or 192 MiB.
            // Running in a child keeps that bound away from the test process.
            const auto outcome = testing::run_bounded(
                [&] {
                    try {
                        // The casts to void give both branches one type, as the loaders return
                        // different pointers. The result is dropped because only the outcome
                        // matters.
                        board ? (void)load_board(c.path.string()) : (void)load_lesson(c.path.string());
                    } catch (const LessonFileError& e) {
                        return std::string(e.what());
                    }
                    return std::string("opened");
                },
                std::size_t{192} << 20, 30);
            // Zero means that no signal ended the child, so the text below is the reader's own
            // answer and not the effect of a bound.
            EXPECT_EQ(outcome.signal, 0);
            EXPECT_EQ(outcome.text, c.text);
        }
    }
}

TEST_F(LessonFiles, VersionRule) {
    // Left open after the version key. Each case appends its value and the closing brace.
    const std::string lead = R"({"format": "lumora-lesson", "boards": [], "version": )";
    // Fractions are cut off, so 1.9 counts as 1. Text may carry spaces and a sign, and true counts
    // as 1.
    for (const char* passes : {"1", "1.9", "\"1\"", "\" +1 \"", "true"}) {
        EXPECT_EQ(refusal(lead + passes + "}"), "opened") << passes;
    }
    // The text "1.0" is not a whole number, although the number 1.9 passes above. The value false
    // does convert, to 0, and so gets the sentence for an unsupported version instead of an
    // invalid one.
    for (const char* invalid : {"\"1.0\"", "null", "[]", "{}", "NaN", "-Infinity", "false"}) {
        const std::string expected = std::string(invalid) == "false"
                                         ? "Unsupported lesson file version 0."
                                         : "The lesson file version is invalid.";
        EXPECT_EQ(refusal(lead + invalid + "}"), expected) << invalid;
    }
    // 2.5 is cut to 2, so all three give the same sentence.
    for (const char* newer : {"2", "2.5", "\"2\""}) {
        EXPECT_EQ(refusal(lead + newer + "}"), NEWER_2) << newer;
    }
    // Cutting goes toward zero: -0.5 becomes 0, where rounding down would report version -1.
    for (const char* older : {"0", "0.5", "-0.5"}) {
        EXPECT_EQ(refusal(lead + older + "}"), "Unsupported lesson file version 0.") << older;
    }
    // 1e20 is beyond the range of a 64-bit integer, about 1.8e19 even when unsigned, and still has
    // to be printed with all its digits.
    EXPECT_EQ(refusal(lead + "1e20}"),
              "This lesson uses file format version 100000000000000000000, but this Lumora build "
              "supports version 1. Open it with the newer application instead; this copy has not "
              "modified the file.");
    // Only the lesson tag makes the version count; without one the document is version 1.
    EXPECT_EQ(refusal(R"({"format": "other", "version": 99, "boards": []})"), "opened");
    EXPECT_EQ(refusal(R"({"version": 99, "boards": []})"), "opened");
    EXPECT_EQ(refusal(R"({"format": "lumora-lesson", "boards": []})"), "opened");
}

TEST_F(LessonFiles, WhatOpens) {
    // An empty list of boards is no damage: the lesson receives one board, because a lesson
    // without boards would have nothing to show.
    auto empty = load_lesson(file(R"({"boards": [], "name": "Week 3"})"));
    ASSERT_EQ(empty->boards.size(), 1u);
    EXPECT_EQ(empty->boards[0]->name, "Board 1");
    EXPECT_EQ(empty->name, "Week 3");

    auto legacy = load_lesson(file(R"({"name": "Old board", "components": [{"kind": "text", "text": "Hi"}]})"));
    ASSERT_EQ(legacy->boards.size(), 1u);
    EXPECT_EQ(legacy->name, "Old board");
    ASSERT_EQ(legacy->boards[0]->components.size(), 1u);
    EXPECT_EQ(legacy->boards[0]->components[0]->id.size(), 10u);  // a fresh id
    // A legacy board without a name gives the lesson this one.
    EXPECT_EQ(load_lesson(file(R"({"components": []})"))->name, "Imported board");

    auto lesson = load_lesson(file(
        R"({"boards": [{"name": "A"}, {"name": "B", "components": [{"kind": "text", "x": 0.5, "id": "k"}]}],
            "current_index": 9})"));
    // The index 9 is past the end of two boards and is brought back to the last one, 1, instead of
    // being refused.
    EXPECT_EQ(lesson->current_index, 1);
    EXPECT_TRUE(lesson->boards[0]->components.empty());
    EXPECT_EQ(lesson->boards[1]->components[0]->id, "k");  // a warning only: it opens
}

// A lesson of tens of megabytes of image text, which the reader gives back as it goes: the
// pictures open whole, and a damage after them is placed in the file as it is, escapes (a line
// break written as one) before it and all.
TEST_F(LessonFiles, ALargeLessonOpensWholeAndItsDamageIsPlacedInTheFile) {
    std::vector<std::string> images;
    std::string components;
    // Four images of 9 << 20, or 9,437,184, characters each make about 36 MiB of text.
    for (int i = 0; i < 4; ++i) {
        std::string image(9 << 20, 'A');
        // The marks break up the run of equal letters. Since 4099 is not a multiple of a power of
        // two, they fall at shifting places within any block of such a size, so a piece lost or
        // repeated by the reader shows. Adding i starts each image at another of the eight
        // characters, B for the first and Z for the second, so swapped images show as well.
        for (std::size_t at = 0; at < image.size(); at += 4099) {
            image[at] = "BZaz09+/"[(at / 4099 + i) % 8];
        }
        components += std::string(i ? "," : "") + "\n    {\"kind\": \"image\", \"data_base64\": \"" +
                      image + "\"}";
        // Moved only after its text has been copied into components; the loop makes a new string
        // next time.
        images.push_back(std::move(image));
    }
    const std::string head = "{\"name\": \"Two\\nlines\", \"boards\": [{\"components\": [" + components;
    const std::string whole = head + "]}]}";
    const LessonPtr lesson = load_lesson(file(whole));
    ASSERT_EQ(lesson->boards[0]->components.size(), images.size());
    EXPECT_EQ(lesson->name, "Two\nlines");
    for (std::size_t i = 0; i < images.size(); ++i) {
        const auto* image =
            dynamic_cast<const ImageComponent*>(lesson->boards[0]->components[i].get());
        ASSERT_NE(image, nullptr);
        // A plain comparison inside EXPECT_TRUE keeps a failure from printing two texts of nine
        // megabytes.
        EXPECT_TRUE(image->data_base64 == images[i]) << i;
    }
    const std::size_t lines = 1 + images.size();
    const struct {
        std::string text;
        std::string refusal;
    } damaged[] = {
        {head + ",\n  x]}]}",
         "This is not valid Lumora JSON. JSON error at line " + std::to_string(lines + 1) +
             ", column 3."},
        {head + ", {\"name\": \"\xC3\"}]}]}",
         "The file could not be read: the text is not valid UTF-8 at line " +
             std::to_string(lines) + ", column " +
             std::to_string(images.back().size() + 53) + "."},
    };
    for (const auto& c : damaged) {
        EXPECT_EQ(refusal(c.text), c.refusal);
    }
}

// An ID of 7 is taken as text in the earlier table, but these values count as having no ID. The
// sentence is the integrity check's, so the file has passed the structure checks by then.
TEST_F(LessonFiles, IdsThatStandForNoneAreRefusedByTheGate) {
    const std::string gate =
        "The lesson cannot be opened safely because its model failed integrity checks: component "
        "has no ID.";
    for (const char* id : {"\"\"", "null", "false", "0", "0.0"}) {
        EXPECT_EQ(refusal(std::string(R"({"components": [{"kind": "clock", "id": )") + id + "}]}"), gate)
            << id;
    }
    // Two of them on one board are not merged into one silently.
    EXPECT_NE(refusal(R"({"components": [{"kind": "clock", "id": 0}, {"kind": "clock", "id": 0}]})"),
              "opened");
}

TEST_F(LessonFiles, LoadBoard) {
    // Of a lesson, load_board returns the board at current_index, here the second.
    auto from_lesson = load_board(file(
        R"({"boards": [{"name": "A"}, {"name": "B"}], "current_index": 1})"));
    EXPECT_EQ(from_lesson->name, "B");
    auto legacy = load_board(file(R"({"name": "Legacy", "teacher_notes": "n", "components": []})"));
    EXPECT_EQ(legacy->name, "Legacy");
    EXPECT_EQ(legacy->teacher_notes, "n");
    try {
        // The catch below compares only the start of the sentence, which must speak of the board
        // data where load_lesson speaks of the lesson data.
        load_board(file(R"({"components": [], "name": null})"));
        FAIL();
    } catch (const LessonFileError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("The board data is damaged or unsupported: ", 0), 0u)
            << e.what();
    }
}

// ---- Saving -----------------------------------------------------------------------------------

LessonPtr sample_lesson(const std::string& name = "Caf\xC3\xA9 \xF0\x9F\x98\x80") {
    // Fixed IDs make the written text predictable. The default name holds a two-byte letter and a
    // four-byte character, so that saving must write both a simple escape and a surrogate pair.
    auto board = std::make_shared<Board>();
    board->name = "Board 1";
    board->add(std::make_shared<TextComponent>("Hello", Fields{{"id", "aaaaaaaaaa"}}));
    board->add(std::make_shared<TableComponent>(Fields{{"id", "bbbbbbbbbb"}}));
    auto lesson = std::make_shared<Lesson>(std::vector<BoardPtr>{board});
    lesson->name = name;
    return lesson;
}

TEST_F(LessonFiles, SavedFileIsPureAsciiStableAndReadsBack) {
    const fs::path target = dir / "week3.json";
    auto lesson = sample_lesson();
    save_lesson(*lesson, target.string());
    const std::string first = testing::read_file(target);
    // The cast is needed because char may be signed: a byte of 0x80 or more would then be negative
    // and pass the comparison.
    for (char c : first) {
        ASSERT_LT(static_cast<unsigned char>(c), 0x80);
    }
    // In a raw string the backslashes are literal, so this looks for the escapes themselves. The
    // character U+1F600 lies above U+FFFF and becomes the pair d83d and de00.
    EXPECT_NE(first.find(R"("name": "Caf\u00e9 \ud83d\ude00")"), std::string::npos);
    EXPECT_EQ(first.rfind("{\n  \"format\": \"lumora-lesson\",\n  \"version\": 1,", 0), 0u);
    EXPECT_EQ(first.back(), '}');
    // The file must match the text made in memory byte for byte, with no line break added at the
    // end.
    EXPECT_EQ(first, json::dump_ascii(lesson->to_dict()));
    save_lesson(*lesson, target.string());
    EXPECT_EQ(testing::read_file(target), first);
    EXPECT_EQ(load_lesson(target.string())->to_dict(), lesson->to_dict());
}

// The first save also has to create two missing folders. With no earlier file there is nothing to
// back up.
TEST_F(LessonFiles, SavingKeepsTheOldVersionAndLeavesNoTemporaryFile) {
    const fs::path target = dir / "deeper" / "still" / "lesson";
    save_lesson(*sample_lesson("First"), target.string());
    EXPECT_FALSE(fs::exists(dir / "deeper" / "still" / "lesson.bak"));
    const std::string first = testing::read_file(target);
    save_lesson(*sample_lesson("Second"), target.string());
    EXPECT_EQ(testing::read_file(dir / "deeper" / "still" / "lesson.bak"), first);
    EXPECT_NE(testing::read_file(target).find("Second"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "deeper" / "still" / "lesson.tmp"));
    // Only one earlier version is kept: after the third save the backup holds the second, and the
    // first is gone.
    save_lesson(*sample_lesson("Third"), target.string());
    EXPECT_NE(testing::read_file(dir / "deeper" / "still" / "lesson.bak").find("Second"), std::string::npos);
}

TEST_F(LessonFiles, FailedRenameIsReportedAndCleanedUp) {
    const fs::path target = dir / "taken.json";
    // A directory at the target's name cannot be replaced by a file, which makes the last step of
    // the save fail while the steps before it succeed.
    fs::create_directories(target / "inside");
    try {
        save_lesson(*sample_lesson(), target.string());
        FAIL();
    } catch (const LessonFileError& e) {
        EXPECT_EQ(std::string(e.what()), "The lesson could not be saved: Is a directory");
    }
    EXPECT_FALSE(fs::exists(dir / "taken.json.tmp"));
    EXPECT_TRUE(fs::is_directory(target / "inside"));
}

// The text is streamed into the temporary file, so a text that cannot be written is found once
// that file exists: the old file stays and the temporary one goes.
TEST_F(LessonFiles, TextThatCannotBeWrittenLeavesTheOldFile) {
    const fs::path target = dir / "kept.json";
    save_lesson(*sample_lesson("First"), target.string());
    const std::string first = testing::read_file(target);
    auto lesson = sample_lesson("First");
    // The byte 0xFF cannot occur in UTF-8. The lesson passes the integrity check, and the fault is
    // met only while the text is written.
    lesson->boards[0]->name = "Bad \xFF";
    try {
        save_lesson(*lesson, target.string());
        FAIL();
    } catch (const LessonFileError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "The lesson could not be saved: a text to be written is not valid UTF-8");
    }
    EXPECT_EQ(testing::read_file(target), first);
    EXPECT_FALSE(fs::exists(dir / "kept.json.tmp"));
}

// A width of zero breaks the model itself, not its text, so the save is refused before it touches
// the disk.
TEST_F(LessonFiles, IntegrityRefusalWritesNothing) {
    auto lesson = sample_lesson();
    lesson->boards[0]->components[0]->width = 0;
    const fs::path target = dir / "never" / "lesson.json";
    try {
        save_lesson(*lesson, target.string());
        FAIL();
    } catch (const LessonFileError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "The lesson cannot be saved safely because its model failed integrity checks: "
                  "width and height must be greater than zero.");
    }
    // Even the missing parent folder was not created, so the integrity check has to stay ahead of
    // the folder step.
    EXPECT_FALSE(fs::exists(dir / "never"));
    EXPECT_THROW(save_board(lesson->boards[0], (dir / "board.json").string()), LessonFileError);
    EXPECT_FALSE(fs::exists(dir / "board.json"));
}

TEST_F(LessonFiles, FolderThatCannotBeCreatedIsTheSystemsError) {
    // A plain file stands where a folder is needed, so nothing can be created beneath it. The
    // error arrives as a filesystem_error, not wrapped in a lesson sentence, and callers of
    // save_lesson have to expect both kinds.
    std::ofstream(dir / "plain").close();
    EXPECT_THROW(save_lesson(*sample_lesson(), (dir / "plain" / "x" / "l.json").string()),
                 fs::filesystem_error);
}

TEST_F(LessonFiles, SaveBoardWritesALessonDocument) {
    auto lesson = sample_lesson();
    const fs::path target = dir / "board.json";
    // The board is wrapped in a new lesson, which is why the file carries the default lesson name
    // and exactly one board.
    save_board(lesson->boards[0], target.string());
    const Fields written = json::parse(testing::read_file(target));
    EXPECT_EQ(written["format"], "lumora-lesson");
    EXPECT_EQ(written["name"], "Untitled lesson");
    EXPECT_EQ(written["boards"].size(), 1u);
    EXPECT_EQ(load_board(target.string())->to_dict(), lesson->boards[0]->to_dict());
    // Unlike save_lesson, save_board does not create a missing folder: it throws.
    EXPECT_THROW(save_board(lesson->boards[0], (dir / "no" / "board.json").string()),
                 std::system_error);
}

}  // namespace
}  // namespace lumora
