// Lessons whose names come near the file system's limit of 255 bytes a name: what can be opened
// can be saved back, with its backup, and exported beside, though the siblings made on the way
// add to the name.
#include <gtest/gtest.h>
#include <wx/string.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "components/components.h"
#include "platform/file_io.h"
#include "services/export/board_export.h"
#include "services/storage/lesson_backup.h"
#include "services/storage/persistence.h"
#include "support/board_bitmaps.h"
#include "support/killed_save.h"
#include "support/small_lessons.h"
#include "support/test_env.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;

using testing::named;
using testing::names_in;

std::string piece_repeated(const std::string& piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

bool whole_utf8(const std::string& text) {
    return text.empty() || !wxString::FromUTF8(text.data(), text.size()).empty();
}

struct LongName {
    const char* what;
    std::string name;
};

const LongName LONG_NAMES[] = {
    {"250 bytes", std::string(245, 'a') + ".json"},
    {"255 bytes, the most there is", std::string(250, 'b') + ".json"},
    {"200 bytes of \xc3\xa9", piece_repeated("\xc3\xa9", 97) + "e.json"},
    // Every cut falls inside a character here.
    {"254 bytes of \xc3\xa9", "x" + piece_repeated("\xc3\xa9", 124) + ".json"},
};

TEST(LongNames, ALessonIsSavedBackWithItsBackupAndExportedBeside) {
    for (const LongName& c : LONG_NAMES) {
        SCOPED_TRACE(c.what);
        ASSERT_LE(c.name.size(), 255u);
        const fs::path dir = testing::make_temp_dir("long");
        const fs::path target = dir / file_io::path_from_text(c.name);
        // A lesson given the name elsewhere (copied from a stick, say) opens.
        const fs::path made = testing::make_temp_dir("made") / "lesson.json";
        save_lesson(named("Given"), made.string());
        fs::copy_file(made, target);
        ASSERT_EQ(load_lesson(file_io::path_text(target))->name, "Given");

        save_lesson(named("First"), file_io::path_text(target));
        save_lesson(named("Second"), file_io::path_text(target));
        EXPECT_EQ(load_lesson(file_io::path_text(target))->name, "Second");
        const fs::path backup = backup_path(target);
        EXPECT_EQ(backup.parent_path(), dir);
        EXPECT_EQ(load_lesson(file_io::path_text(backup))->name, "First");
        const std::string backup_name = file_io::path_text(backup.filename());
        if (c.name.size() + 4 <= 255) {
            EXPECT_EQ(backup_name, c.name + ".bak");
        } else {
            EXPECT_LE(backup_name.size(), 255u);
            EXPECT_TRUE(backup_name.ends_with(".bak"));
            EXPECT_TRUE(c.name.starts_with(backup_name.substr(0, 200)));
        }
        EXPECT_TRUE(whole_utf8(backup_name));
        EXPECT_EQ(names_in(dir), (std::set<std::string>{c.name, backup_name}));

        // What a save stopped part way leaves under such a name goes with the next save.
        std::ofstream(file_io::fresh_sibling_name(target)) << "half";
        std::ofstream(backup_staging_path(backup)) << "half";
        save_lesson(named("Third"), file_io::path_text(target));
        EXPECT_EQ(names_in(dir), (std::set<std::string>{c.name, backup_name}));

        // An export of the same length beside it.
        const std::string png = c.name.substr(0, c.name.size() - 5) + ".png";
        const fs::path exported = dir / file_io::path_from_text(png);
        save_bitmap(testing::blocks_bitmap(320, 180), file_io::path_text(exported), "png");
        EXPECT_EQ(testing::read_file(exported).substr(0, 4), "\x89PNG");
        EXPECT_EQ(names_in(dir), (std::set<std::string>{c.name, backup_name, png}));
    }
}

TEST(LongNames, SiblingNamesFitAndEndBetweenCharacters) {
    const fs::path dir = testing::make_temp_dir("sibling-names");
    for (const LongName& c : LONG_NAMES) {
        SCOPED_TRACE(c.what);
        const fs::path target = dir / file_io::path_from_text(c.name);
        for (const fs::path& made : {file_io::fresh_sibling_name(target),
                                     backup_staging_path(backup_path(target))}) {
            const std::string name = file_io::path_text(made.filename());
            EXPECT_EQ(made.parent_path(), dir);
            EXPECT_LE(name.size(), 255u);
            EXPECT_TRUE(name.ends_with(".tmp"));
            EXPECT_TRUE(whole_utf8(name)) << name;
        }
    }
    // A short name keeps its whole name in its siblings, as before.
    EXPECT_EQ(file_io::path_text(file_io::fresh_sibling_name(dir / "week3.json").filename()).size(),
              std::string("week3.json.").size() + 12 + 4);
    EXPECT_EQ(backup_path(dir / "week3.json"), dir / "week3.json.bak");
}

// Two names of the most bytes that differ only past where the backup's name is cut.
TEST(LongNames, LongNamesThatStartAlikeKeepBackupsOfTheirOwn) {
    const fs::path dir = testing::make_temp_dir("alike");
    const fs::path first = dir / (std::string(249, 'c') + "1.json");
    const fs::path second = dir / (std::string(249, 'c') + "2.json");
    ASSERT_NE(backup_path(first), backup_path(second));
    for (const fs::path& target : {first, second}) {
        save_lesson(named(target.filename().string().substr(249, 1) + " first"), target.string());
        save_lesson(named("then"), target.string());
    }
    EXPECT_EQ(load_lesson(backup_path(first).string())->name, "1 first");
    EXPECT_EQ(load_lesson(backup_path(second).string())->name, "2 first");
    EXPECT_EQ(names_in(dir).size(), 4u);
}

}  // namespace
}  // namespace lumora
