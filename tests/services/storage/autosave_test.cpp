#include "services/storage/autosave.h"
#include "services/storage/persistence.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "components/components.h"
#include "core/errors.h"
#include "core/json_text.h"
#include "core/sources.h"
#include "platform/file_io.h"
#include "support/bounded_child.h"
#include "support/hostile_files.h"
#include "support/test_env.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;

struct RecoveryFixture : ::testing::Test {
    RecoveryFixture() : dir(testing::make_temp_dir("rec")), path(dir / "data" / "lesson-recovery.json") {}
    std::string p() const { return path.string(); }
    void plant(const std::string& text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string bytes() const { return file_io::read_file(path); }
    std::string value_error(const std::function<void()>& f) {
        try {
            f();
        } catch (const ValueError& e) {
            return e.what();
        }
        return "(none)";
    }

    fs::path dir;
    fs::path path;
};

// Seven integrity errors, each with its own message, all on the first board.
Lesson broken_lesson() {
    Lesson lesson;
    Board& board = *lesson.boards[0];
    auto no_id = std::make_shared<TextComponent>("a");
    no_id->id = "";
    auto flat = std::make_shared<TextComponent>("b");
    flat->width = 0;
    auto lost = std::make_shared<TextComponent>("c");
    lost->x = std::numeric_limits<double>::quiet_NaN();
    auto ragged = std::make_shared<TableComponent>(TableRows{{"a"}, {"a", "b"}});
    auto spans = std::make_shared<TextComponent>("d");
    spans->spans.emplace_back(0, 40);
    auto timer = std::make_shared<TimerComponent>(60);
    timer->duration_seconds = 0;
    auto headings = std::make_shared<TableComponent>(TableRows{{"a"}});
    headings->heading_rows = 9;
    for (const ComponentPtr& c : {ComponentPtr(no_id), ComponentPtr(flat), ComponentPtr(lost),
                                  ComponentPtr(ragged), ComponentPtr(spans), ComponentPtr(timer),
                                  ComponentPtr(headings)}) {
        board.add(c);
    }
    return lesson;
}

TEST_F(RecoveryFixture, ALessonWithIntegrityErrorsIsNotWritten) {
    Lesson good;
    save_recovery(good, p());
    const std::string before = bytes();
    EXPECT_EQ(value_error([&] { save_recovery(broken_lesson(), p()); }),
              "Lesson failed integrity checks and will not replace the recovery copy: "
              "component has no ID; width and height must be greater than zero; geometry "
              "contains a non-finite value; table rows have inconsistent column counts; "
              "rich-text span 1 lies outside the text");
    EXPECT_EQ(bytes(), before);
    EXPECT_FALSE(fs::exists(p() + ".tmp"));
}

TEST_F(RecoveryFixture, WarningsDoNotBlockAndTheCopyIsAsciiJson) {
    Lesson lesson;
    lesson.name = "Café ☕";
    auto wide = std::make_shared<TextComponent>("Outside");
    wide->x = 0.9;  // a warning only
    lesson.boards[0]->add(wide);
    save_recovery(lesson, p(), std::string("/home/teacher/Cells.json"));
    EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), fs::directory_iterator()), 1);
    const std::string text = bytes();
    for (unsigned char c : text) ASSERT_LT(c, 0x80);
    const Fields document = Fields::parse(text);
    EXPECT_EQ(document.begin().key(), "format");
    EXPECT_EQ(document["format"], "lumora-recovery");
    EXPECT_EQ(document["version"], 1);
    EXPECT_EQ(document["lesson"], lesson.to_dict());
    EXPECT_NE(text.find("\\u00e9"), std::string::npos);

    auto [back, source] = load_recovery(p());
    EXPECT_EQ(back->name, "Café ☕");
    EXPECT_EQ(source, "/home/teacher/Cells.json");
}

TEST_F(RecoveryFixture, TheSourcePathIsTextOrNone) {
    save_recovery(Lesson(), p());
    EXPECT_TRUE(Fields::parse(bytes())["source_path"].is_null());
    EXPECT_EQ(load_recovery(p()).second, std::nullopt);
    for (const char* stored : {R"("")", "5", "null", "[]"}) {
        SCOPED_TRACE(stored);
        plant(std::string(R"({"format": "lumora-recovery", "version": 2, "source_path": )") +
              stored + "}");
        EXPECT_EQ(load_recovery(p()).second, std::nullopt);
    }
}

TEST_F(RecoveryFixture, OnlyRecoveryFilesAreRead) {
    for (const char* text : {R"({"format": "lumora-lesson", "version": 1, "boards": []})",
                             R"({"version": 1})", R"(["lumora-recovery"])",
                             R"({"format": "LUMORA-RECOVERY"})"}) {
        SCOPED_TRACE(text);
        plant(text);
        EXPECT_EQ(value_error([&] { load_recovery(p()); }), "Not an Lumora recovery file");
    }
    plant(R"({"format": "lumora-recovery"})");
    const LessonPtr lesson = load_recovery(p()).first;
    EXPECT_EQ(lesson->name, "Untitled lesson");
    ASSERT_EQ(lesson->boards.size(), 1u);
    EXPECT_EQ(lesson->boards[0]->name, "Board 1");
    EXPECT_TRUE(lesson->boards[0]->components.empty());
}

TEST_F(RecoveryFixture, ALessonReadBackPassesTheSameGate) {
    plant(R"({"format": "lumora-recovery", "lesson": {"boards": [{"components": [
              {"kind": "text", "id": "a1b2c3d4e5", "width": 0}]}]}})");
    EXPECT_EQ(value_error([&] { load_recovery(p()); }),
              "Lesson failed integrity checks and will not replace the recovery copy: "
              "width and height must be greater than zero");
    plant("{\"format\": ");
    EXPECT_ANY_THROW(load_recovery(p()));
    EXPECT_THROW(load_recovery((dir / "missing.json").string()), std::system_error);
}

TEST_F(RecoveryFixture, ARunningTimerIsWrittenStoppedAtItsTimeLeft) {
    ScopedSources restore;
    double now = 50.0;
    sources().monotonic = [&now] { return now; };
    Lesson lesson;
    auto timer = std::make_shared<TimerComponent>(300);
    lesson.boards[0]->add(timer);
    timer->start();
    now += 20.5;
    save_recovery(lesson, p());
    EXPECT_TRUE(timer->running);
    // The lesson is held: the pair load_recovery returns goes at the end of its statement.
    const LessonPtr recovered = load_recovery(p()).first;
    const auto& back = dynamic_cast<TimerComponent&>(*recovered->boards[0]->components[0]);
    EXPECT_FALSE(back.running);
    EXPECT_DOUBLE_EQ(back.remaining_seconds, 279.5);
}

// Read in a bounded child, as the lesson files are: each ends at once in the reader's error.
TEST_F(RecoveryFixture, SpecialCopiesAndCopiesPastTheMemoryEndInAnErrorAtOnce) {
    const struct {
        const char* name;
        std::function<void()> plant;
        const char* ending;
    } cases[] = {
        {"a pipe", [&] { testing::plant_fifo(path); }, ": Not a regular file"},
        {"a link to /dev/zero", [&] { testing::plant_link_to_zero(path); }, ": Not a regular file"},
        {"past the size of any lesson",
         [&] { testing::plant_sparse(path, MAX_LESSON_FILE_BYTES + 1); }, ": File too large"},
        {"more than the memory holds",
         [&] {
             testing::plant_many_boards(path, 4'000'000, "{\"format\": \"lumora-recovery\", \"lesson\": ", "}");
         },
         ": Cannot allocate memory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(path);
        c.plant();
        const auto outcome = testing::run_bounded(
            [&] {
                load_recovery(p());
                return std::string("read");
            },
            std::size_t{192} << 20, 8);
        EXPECT_EQ(outcome.signal, 0);
        EXPECT_EQ(outcome.text, "error: read " + path.string() + c.ending);
    }
}

TEST_F(RecoveryFixture, AFailedReplacementLeavesNoTemporaryFile) {
    fs::create_directories(path / "in the way");  // the target is a folder that is not empty
    EXPECT_ANY_THROW(save_recovery(Lesson(), p()));
    EXPECT_FALSE(fs::exists(p() + ".tmp"));
    EXPECT_TRUE(fs::exists(path / "in the way"));
}

// A lesson left dirty is saved every half minute. The copy is written only when its bytes
// would differ from the private copy already there.
TEST_F(RecoveryFixture, TheCopyIsWrittenOnlyWhenItsBytesWouldChange) {
    auto inode = [this] {
        struct stat st {};
        EXPECT_EQ(::stat(path.c_str(), &st), 0);
        return st.st_ino;
    };
    Lesson lesson;
    auto text = std::make_shared<TextComponent>("Plants make food.");
    lesson.boards[0]->add(text);
    EXPECT_TRUE(save_recovery(lesson, p(), std::string("/lessons/plants.lumora")));
    const std::string written = bytes();
    const auto first = inode();
    EXPECT_FALSE(save_recovery(lesson, p(), std::string("/lessons/plants.lumora")))
        << "a copy already current was reported as written";
    EXPECT_EQ(inode(), first) << "an unchanged lesson was written again";
    EXPECT_EQ(bytes(), written);

    text->text = "Plants make sugar.";
    save_recovery(lesson, p(), std::string("/lessons/plants.lumora"));
    EXPECT_NE(inode(), first);
    EXPECT_NE(bytes().find("Plants make sugar."), std::string::npos);
    save_recovery(lesson, p(), std::string("/lessons/other.lumora"));
    EXPECT_NE(bytes().find("/lessons/other.lumora"), std::string::npos);

    // A copy that is no longer what would be written is replaced, whatever made it so.
    const std::string now_written = bytes();
    const struct {
        const char* what;
        std::function<void()> spoil;
    } spoiled[] = {
        {"one byte changed", [&] { plant(std::string(now_written).replace(10, 1, "#")); }},
        {"cut short", [&] { plant(now_written.substr(0, now_written.size() - 1)); }},
        {"longer", [&] { plant(now_written + " "); }},
        {"empty", [&] { plant(""); }},
        {"readable by others",
         [&] {
             plant(now_written);
             fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write |
                                       fs::perms::group_read | fs::perms::others_read);
         }},
        {"gone", [&] { fs::remove(path); }},
    };
    for (const auto& c : spoiled) {
        c.spoil();
        EXPECT_TRUE(save_recovery(lesson, p(), std::string("/lessons/other.lumora"))) << c.what;
        EXPECT_EQ(bytes(), now_written) << c.what;
        EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write)
            << c.what;
    }
}

// The copy is streamed from the lesson's form with each picture's text from its own buffer:
// byte for byte the text of the whole recovery document as the writer makes it in one piece.
TEST_F(RecoveryFixture, TheStreamedCopyIsTheWritersTextOfTheWholeDocument) {
    Lesson lesson;
    lesson.name = "Café ☕";
    lesson.boards[0]->add(std::make_shared<TextComponent>("Line one\nLine \"two\""));
    // Larger than a piece of the stream, so that a picture's text is cut across pieces.
    const std::string picture(3 << 20, 'Q');
    lesson.boards[0]->add(std::make_shared<ImageComponent>(picture, "Volcano"));
    lesson.add_board();
    lesson.boards[1]->add(std::make_shared<ImageComponent>(std::string("iVBORw0KGgo="), "Dot"));
    lesson.boards[1]->add(std::make_shared<TableComponent>(TableRows{{"a", "b"}, {"1.5", ""}}));
    for (const std::optional<std::string>& source :
         {std::optional<std::string>(), std::optional<std::string>("/home/teacher/Week 3.json")}) {
        Fields document = Fields::object();
        document["format"] = "lumora-recovery";
        document["version"] = 1;
        document["source_path"] = source ? Fields(*source) : Fields(nullptr);
        document["lesson"] = lesson.to_dict();
        fs::remove(path);
        EXPECT_TRUE(save_recovery(lesson, p(), source));
        EXPECT_EQ(bytes(), json::dump_ascii(document));
    }
}

// A copy taken holds the lesson as it stood: what changes after, pictures included, is not in
// the file it writes.
TEST_F(RecoveryFixture, ACopyTakenIsWrittenAsTheLessonStoodThen) {
    Lesson lesson;
    auto image = std::make_shared<ImageComponent>(std::string("R0lGODdh"), "Before");
    lesson.boards[0]->add(image);
    const RecoveryCopy copy(lesson, std::string("/lessons/before.json"));
    const Fields before = lesson.to_dict();
    image->data_base64 = std::string("iVBORw0KGgo=");
    image->alt_text = "After";
    lesson.boards[0]->name = "Renamed";
    lesson.add_board();
    EXPECT_TRUE(copy.write(p()));
    const Fields document = Fields::parse(bytes());
    EXPECT_EQ(document["lesson"], before);
    EXPECT_EQ(document["source_path"], "/lessons/before.json");
}

TEST_F(RecoveryFixture, DeletingAndTesting) {
    EXPECT_FALSE(recovery_exists(p()));
    EXPECT_NO_THROW(delete_recovery(p()));
    save_recovery(Lesson(), p());
    EXPECT_TRUE(recovery_exists(p()));
    delete_recovery(p());
    EXPECT_FALSE(fs::exists(path));

    fs::create_directories(path);
    EXPECT_FALSE(recovery_exists(p()));
    EXPECT_THROW(delete_recovery(p()), std::system_error);
    EXPECT_TRUE(fs::exists(path));
}

// Each running copy holds the lock of its own slot; the first takes the plain file.
TEST_F(RecoveryFixture, EachRunningCopyClaimsTheLowestFreeSlot) {
    fs::create_directories(path.parent_path());
    RecoverySlot first = claim_recovery_slot(path);
    EXPECT_EQ(first.number, 1);
    EXPECT_EQ(first.file, path);
    std::optional<RecoverySlot> second = claim_recovery_slot(path);
    EXPECT_EQ(second->number, 2);
    EXPECT_EQ(second->file.filename(), "lesson-recovery-2.json");
    EXPECT_EQ(claim_recovery_slot(path).number, 3);  // released as soon as it goes

    // A copy that ended frees its slot for the next start.
    second.reset();
    EXPECT_EQ(claim_recovery_slot(path).number, 2);
    // A lock file planted as a link or a folder is no one's: that slot is passed over.
    for (const char* name : {"lesson-recovery-2.lock", "lesson-recovery-3.lock"}) {
        fs::remove(path.parent_path() / name);
    }
    fs::create_symlink(dir / "elsewhere", path.parent_path() / "lesson-recovery-2.lock");
    fs::create_directory(path.parent_path() / "lesson-recovery-3.lock");
    EXPECT_EQ(claim_recovery_slot(path).number, 4);
    EXPECT_FALSE(fs::exists(dir / "elsewhere"));
    // Recovery files themselves are never made by claiming.
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(fs::exists(path.parent_path() / "lesson-recovery-4.json"));

    // Where nothing can be made, nothing is claimed.
    std::ofstream(dir / "a file") << "x";
    EXPECT_THROW(claim_recovery_slot(dir / "a file" / "lesson-recovery.json"), std::system_error);
}

// A copy that did not offer the files beside it at its start (its data folder came back while it
// ran) passes over every slot that holds one: that work is still owed to the next start.
TEST_F(RecoveryFixture, AClaimForUnusedSlotsPassesOverWorkNotYetOffered) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "ended copy's work";
    std::ofstream(recovery_slot_path(path, 3)) << "another";
    std::optional<RecoverySlot> running = claim_recovery_slot(path, true);
    EXPECT_EQ(running->number, 2);
    EXPECT_EQ(claim_recovery_slot(path, true).number, 4);
    EXPECT_EQ(file_io::read_file(path), "ended copy's work");
    // The slot passed over is free for a start to offer its file.
    EXPECT_EQ(claim_recovery_slot(path).number, 1);
}

// The slot's lock goes with its folder: the holder can tell, since a copy started afterwards
// can take the same slot in the new folder.
TEST_F(RecoveryFixture, ASlotWhoseLockFileWentWithItsFolderIsNoLongerHeld) {
    fs::create_directories(path.parent_path());
    RecoverySlot mine = claim_recovery_slot(path);
    EXPECT_TRUE(recovery_slot_held(mine));
    fs::remove_all(path.parent_path());
    EXPECT_FALSE(recovery_slot_held(mine));
    fs::create_directories(path.parent_path());
    RecoverySlot newcomer = claim_recovery_slot(path);
    EXPECT_EQ(newcomer.number, 1);
    EXPECT_FALSE(recovery_slot_held(mine));
    EXPECT_TRUE(recovery_slot_held(newcomer));
}

// The copies that have ended are the ones whose files a start may offer; the files of running
// copies are listed apart and never handed over.
TEST_F(RecoveryFixture, OnlyTheCopiesOfEndedCopiesAreHandedOver) {
    const fs::path folder = path.parent_path();
    for (const char* name : {"lesson-recovery.json", "lesson-recovery-2.json",
                             "lesson-recovery-3.json", "lesson-recovery-10.json"}) {
        save_recovery(Lesson(), (folder / name).string());
    }
    // Names that only look like a slot's, and a folder, are nobody's recovery copy.
    for (const char* name : {"lesson-recovery-02.json", "lesson-recovery-1.json",
                             "lesson-recovery-x.json", "lesson-recovery.json.damaged",
                             "lesson-recovery-4.json.tmp", "lesson-recovery-99999999999.json"}) {
        std::ofstream(folder / name) << "{}";
    }
    fs::create_directory(folder / "lesson-recovery-5.json");

    RecoverySlot mine = claim_recovery_slot(path);                      // slot 1
    std::optional<RecoverySlot> running = claim_recovery_slot(path);  // slot 2, another copy
    ASSERT_EQ(running->number, 2);
    std::vector<fs::path> held;
    std::vector<RecoverySlot> ended = claim_ended_recovery_copies(path, mine.number, &held);
    ASSERT_EQ(ended.size(), 2u);
    EXPECT_EQ(ended[0].number, 3);
    EXPECT_EQ(ended[0].file.filename(), "lesson-recovery-3.json");
    EXPECT_EQ(ended[1].number, 10);
    EXPECT_EQ(held, std::vector<fs::path>{folder / "lesson-recovery-2.json"});

    // While this start holds them, another start sees them as running.
    held.clear();
    EXPECT_TRUE(claim_ended_recovery_copies(path, 0, &held).empty());
    EXPECT_EQ(held.size(), 4u);

    // Once let go (declined elsewhere and removed, say), they are not offered twice.
    fs::remove(ended[0].file);
    ended.clear();
    running.reset();
    std::vector<RecoverySlot> now = claim_ended_recovery_copies(path, mine.number);
    ASSERT_EQ(now.size(), 2u);
    EXPECT_EQ(now[0].number, 2);
    EXPECT_EQ(now[1].number, 10);
}

}  // namespace
}  // namespace lumora
