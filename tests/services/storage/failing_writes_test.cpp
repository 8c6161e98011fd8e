// Writes that fail part way: a link planted beside the target, a file-size limit, a folder
// removed while the file is written. Each reports failure and leaves the previous file whole.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <wx/image.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>

#include "app/settings.h"
#include "components/components.h"
#include "platform/file_io.h"
#include "services/export/board_export.h"
#include "services/storage/app_logging.h"
#include "services/storage/app_paths.h"
#include "services/storage/autosave.h"
#include "services/storage/component_library.h"
#include "services/storage/persistence.h"
#include "services/tables/table_files.h"
#include "support/board_bitmaps.h"
#include "support/bounded_child.h"
#include "support/small_lessons.h"
#include "support/test_env.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;

using testing::named;

// Every way the program writes a file over an existing one.
struct Writer {
    const char* name;
    const char* file;
    std::function<void(const fs::path&)> write;
};

std::vector<Writer> writers() {
    // The order counts: a test below takes the entry at index 3 and expects the xlsx export there.
    // The tables have thousands of rows, so their files outgrow the size limits set further down.
    return {
        {"lesson save", "lesson.json", [](const fs::path& p) { save_lesson(named("New"), p.string()); }},
        {"recovery copy", "recovery.json", [](const fs::path& p) { save_recovery(named("New"), p.string(), std::nullopt); }},
        {"csv export", "table.csv", [](const fs::path& p) {
             export_table_file(TableComponent(TableRows(4000, {"a cell of text", "another"})), p.string());
         }},
        {"xlsx export", "table.xlsx", [](const fs::path& p) {
             TableRows rows;
             for (int r = 0; r < 3000; ++r) rows.push_back({"row " + std::to_string(r), std::to_string(r * 7)});
             export_table_file(TableComponent(rows), p.string());
         }},
        {"png export", "board.png", [](const fs::path& p) { save_bitmap(testing::blocks_bitmap(), p.string(), "png"); }},
        {"jpeg export", "board.jpg", [](const fs::path& p) { save_bitmap(testing::blocks_bitmap(), p.string(), "jpg"); }},
        {"pdf export", "board.pdf", [](const fs::path& p) { save_bitmap_pdf(testing::blocks_bitmap(), p.string()); }},
    };
}

// Its 24 bytes are well below the size limits the tests set and unlike what a writer produces, so
// finding them again shows that the target was not replaced.
const std::string PREVIOUS = "the previous file, whole";

TEST(FailingWrites, ALinkPlantedAtTheOldTemporaryNameIsNotWrittenThrough) {
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.name);
        const fs::path dir = testing::make_temp_dir("planted");
        const fs::path target = dir / w.file;
        const fs::path victim = dir / "victim.txt";
        std::ofstream(victim, std::ios::binary) << "not yours";
        // The name is the target's with .tmp added. A writer that used it for its half-written
        // file would write through the link into victim.txt.
        fs::create_symlink(victim, fs::path(target.string() + ".tmp"));
        w.write(target);
        EXPECT_EQ(testing::read_file(victim), "not yours");
        // symlink_status() looks at the entry itself. fs::status() would follow a link and so
        // accept one standing at the target.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(target.string() + ".tmp")));
    }
}

// A link planted at the very name the sibling is about to be created under (as a process
// racing the write would) is refused and left as it is; the write goes on under another name.
TEST(FailingWrites, ALinkPlantedAtTheSiblingsNameIsNotWrittenThrough) {
    struct Planted {
        const char* name;
        bool dangling;  // pointing at a file not there yet, which a plain create would make
    };
    for (const Planted planted : {Planted{"link to a file", false}, Planted{"dangling link", true}}) {
        for (const Writer& w : writers()) {
            SCOPED_TRACE(std::string(planted.name) + ", " + w.name);
            const fs::path dir = testing::make_temp_dir("planted-sibling");
            const fs::path target = dir / w.file;
            const fs::path victim = dir / "victim.txt";
            if (!planted.dangling) {
                std::ofstream(victim, std::ios::binary) << "not yours";
            }
            const fs::path link = dir / "planted.tmp";
            int attempts = 0;
            // The hook supplies the names tried for the sibling. The first call plants the link at
            // that moment, so no earlier look at the folder could have found it, and returns its
            // path; the next call gives a free name.
            file_io::set_sibling_names_for_testing([&](const fs::path& for_target) {
                EXPECT_EQ(for_target, target);
                if (attempts++ == 0) {
                    fs::create_symlink(victim, link);
                    return link;
                }
                return dir / "fresh.tmp";
            });
            EXPECT_NO_THROW(w.write(target));
            // The hook holds this round's variables by reference, so it is taken out before they
            // go. EXPECT_NO_THROW above lets the test reach this line even when the write fails.
            file_io::set_sibling_names_for_testing(nullptr);
            // One refused name and one that worked: a writer that gave up would stop at 1.
            EXPECT_EQ(attempts, 2);
            if (planted.dangling) {
                // Creating a file through a dangling link makes the file it names, so its absence
                // shows that the link was not followed.
                EXPECT_FALSE(fs::exists(fs::symlink_status(victim)));
            } else {
                EXPECT_EQ(testing::read_file(victim), "not yours");
            }
            EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
            EXPECT_EQ(fs::read_symlink(link), victim);
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
            EXPECT_GT(fs::file_size(target), 0u);
            EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "fresh.tmp")));
        }
    }
}

TEST(FailingWrites, PastAFileSizeLimitTheWriteFailsAndThePreviousFileStays) {
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.name);
        const fs::path dir = testing::make_temp_dir("fsize");
        const fs::path target = dir / w.file;
        std::ofstream(target, std::ios::binary) << PREVIOUS;
        const auto outcome = testing::run_bounded(
            [&] {
                w.write(target);
                return std::string("written");
            },
            std::size_t{1} << 30, 8, [] {
                // By default SIGXFSZ ends the process at the limit. Ignored, it lets the write
                // call fail with an error that the writer can report, which is why signal is
                // expected to be 0 below.
                std::signal(SIGXFSZ, SIG_IGN);  // as the program does
                // 256 bytes is both the soft and the hard limit. It holds for a single file, not
                // for the sum of what is written.
                const rlimit limit{256, 256};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            });
        EXPECT_EQ(outcome.signal, 0);
        EXPECT_TRUE(outcome.text.starts_with("error: ")) << outcome.text;
        EXPECT_EQ(testing::read_file(target), PREVIOUS);
        std::vector<fs::path> left;
        for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename());
        // The target is the one entry left, so the part-written sibling was cleaned up after the
        // failure as well.
        EXPECT_EQ(left, std::vector<fs::path>{w.file});
    }
}

// Limits at which the library's own temporary parts are cut while it still reports success:
// only reading the package back finds it short.
TEST(FailingWrites, AWorkbookCutByAFileSizeLimitIsReportedAsNotCompletelyWritten) {
    // Taken by position, so the name is checked next: a reordered list must stop the test instead
    // of testing another writer.
    const Writer xlsx = writers()[3];
    ASSERT_STREQ(xlsx.name, "xlsx export");
    for (const rlim_t bytes : {20'000, 40'000, 60'000, 100'000}) {
        SCOPED_TRACE(bytes);
        const fs::path dir = testing::make_temp_dir("fsize-xlsx");
        const fs::path target = dir / xlsx.file;
        std::ofstream(target, std::ios::binary) << PREVIOUS;
        const auto outcome = testing::run_bounded(
            [&] {
                xlsx.write(target);
                return std::string("written");
            },
            std::size_t{1} << 30, 8, [bytes] {
                std::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{bytes, bytes};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            });
        EXPECT_EQ(outcome.signal, 0);
        // The whole message is compared, because another failure would also begin with "error: "
        // and hide that the read-back did not catch the short file.
        EXPECT_EQ(outcome.text,
                  "error: The table file could not be written: the workbook was not completely "
                  "written.");
        EXPECT_EQ(testing::read_file(target), PREVIOUS);
        std::vector<fs::path> left;
        for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename());
        EXPECT_EQ(left, std::vector<fs::path>{xlsx.file});
    }
}

TEST(FailingWrites, AFolderRemovedWhileTheFileIsWrittenFailsTheWrite) {
    const fs::path dir = testing::make_temp_dir("removed") / "exports";
    fs::create_directories(dir);
    EXPECT_THROW(file_io::replace_file(dir / "board.png",
                                       [&](const file_io::ByteSink& write) {
                                           write("first half");
                                           // The sibling is already open and half written. An open
                                           // file can go on taking bytes after its name is gone,
                                           // so the failure may come as late as the step that puts
                                           // it in place, and must still be reported.
                                           fs::remove_all(dir);
                                           write("second half");
                                       }),
                 std::system_error);
    EXPECT_FALSE(fs::exists(dir));
    // The whole export road, into a folder that went after it was chosen (a save makes the
    // lesson's folder anew, so it is not among them).
    for (const Writer& w : writers()) {
        if (std::string_view(w.name).ends_with("export")) {
            SCOPED_TRACE(w.name);
            EXPECT_ANY_THROW(w.write(dir / w.file));
            EXPECT_FALSE(fs::exists(dir));
        }
    }
}

// A sibling a replacement still writes is locked by it; one left by a killed replacement is
// not, and goes. A link under such a name is nobody's sibling and stays, as does what it names.
TEST(AbandonedSiblings, OnlyAnAbandonedSiblingOfTheTargetGoes) {
    const fs::path dir = testing::make_temp_dir("abandoned");
    const fs::path target = dir / "lesson.json";
    const auto plant = [&](const char* name) {
        std::ofstream(dir / name) << "x";
        return dir / name;
    };
    plant("lesson.json");
    plant("lesson.json.abandoned001.tmp");
    const fs::path written = plant("lesson.json.stillwritten.tmp");
    fs::create_symlink(plant("elsewhere"), dir / "lesson.json.alinkplanted.tmp");
    // An flock() lock belongs to the opened file, not to the process, so remove_stale_siblings()
    // meets it even though the test itself holds it. writer has to stay open across that call, as
    // closing it drops the lock.
    file_io::Fd writer(::open(written.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(::flock(writer.get(), LOCK_EX | LOCK_NB), 0);

    file_io::remove_stale_siblings(target);
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    // lesson.json.abandoned001.tmp is the one name missing from the five planted. A set is used
    // because a folder is listed in no fixed order.
    EXPECT_EQ(names, (std::set<std::string>{"elsewhere", "lesson.json", "lesson.json.alinkplanted.tmp",
                                            "lesson.json.stillwritten.tmp"}));
}

TEST(PrivateData, TheDataFolderAndItsFilesAreTheTeachersAlone) {
    const fs::path appdata = testing::make_temp_dir("private");
    const char* before = std::getenv("APPDATA");
    // Copied at once, because setenv() may invalidate the text getenv() returned.
    const std::string saved = before ? before : "";
    ::setenv("APPDATA", appdata.c_str(), 1);
    const fs::path data = data_dir();
    // The mask leaves the nine read, write and execute bits and drops special ones such as
    // set-group-ID, which a folder may inherit.
    const auto mode = [](const fs::path& p) { return fs::status(p).permissions() & fs::perms::all; };
    EXPECT_EQ(mode(data), fs::perms::owner_all);
    save_recovery(named("Notes"), recovery_path().string(), std::nullopt);
    EXPECT_EQ(mode(recovery_path()), fs::perms::owner_read | fs::perms::owner_write);
    ComponentLibrary library(data / "component-library.json");
    library.save("Preset", TextComponent("x"));
    EXPECT_EQ(mode(data / "component-library.json"), fs::perms::owner_read | fs::perms::owner_write);
    const fs::path log = file_io::path_from_text(configure_logging(file_io::path_text(logs_dir())));
    EXPECT_EQ(mode(log), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(mode(logs_dir()), fs::perms::owner_all);
    {
        // The inner block ends the Settings object before the mode of its file is read, so
        // whatever it does on closing is included.
        Settings settings;
        ASSERT_TRUE(settings.set_screen_reader_mode(false));
    }
    EXPECT_EQ(mode(settings_file_path()), fs::perms::owner_read | fs::perms::owner_write);
    // A folder the teacher opened up keeps its mode.
    fs::permissions(data, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    // Asking for the folder again must not tighten it: 0700 is what it starts with, and the 0750
    // set here stays, unlike the image cache's folder, which is closed again on use.
    EXPECT_EQ(data_dir(), data);
    EXPECT_EQ(mode(data), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    ::setenv("APPDATA", saved.c_str(), 1);
}

}  // namespace
}  // namespace lumora
