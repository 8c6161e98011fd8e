// Workbooks are read in the reader program, one process for every import, started again when
// it died; the editor's process is never forked for it, even while its workers are busy
// decoding pictures (a fork then would copy a lock some worker holds).
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/worker_pool.h"
#include "platform/workbook_reader.h"
#include "services/storage/image_decoding.h"
#include "services/tables/table_files.h"
#include "support/test_env.h"
#include "support/turned_pictures.h"
#include "workbook_fixture.h"

namespace lumora {
namespace {

std::atomic<int> forks{0};

std::string marks_workbook(const std::filesystem::path& dir) {
    testing::FixtureWorkbook book;
    book.sheets = {{"Marks",
                    "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Ann</t></is></c>"
                    "<c r=\"B1\"><v>12</v></c></row>",
                    false}};
    const std::string path = (dir / "marks.xlsx").string();
    std::ofstream(path, std::ios::binary) << testing::fixture_package(book);
    return path;
}

TEST(WorkbookReader, AnImportWhilePicturesAreDecodedCompletesWithoutForkingTheEditor) {
    ASSERT_EQ(::pthread_atfork([] { ++forks; }, nullptr, nullptr), 0);
    const std::string path = marks_workbook(testing::make_temp_dir("reader"));
    std::vector<std::future<bool>> decodes;
    {
        // Every worker is inside a decode, held there until the import is done.
        DecodingHold hold;
        for (int i = 0; i < 6; ++i) {
            decodes.push_back(WorkerPool::shared().submit(
                [bytes = testing::one_colour_png(20 + i, 5, 200, 30, 10)] {
                    return decoded_pixels(bytes) != nullptr;
                }));
        }
        EXPECT_EQ(import_table_file(path), (TableRows{{"Ann", "12"}}));
        EXPECT_EQ(forks.load(), 0);
        const int reader = workbook::reader_pid();
        EXPECT_GT(reader, 0);
        EXPECT_NE(reader, ::getpid());
    }
    for (auto& decode : decodes) {
        EXPECT_TRUE(decode.get());
    }
}

// The reader serves one import after another; one that died is started afresh for the next.
TEST(WorkbookReader, OneReaderServesEveryImportAndIsStartedAgainAfterItDied) {
    const std::string path = marks_workbook(testing::make_temp_dir("reader"));
    ASSERT_EQ(import_table_file(path), (TableRows{{"Ann", "12"}}));
    const int first = workbook::reader_pid();
    ASSERT_EQ(import_table_file(path), (TableRows{{"Ann", "12"}}));
    EXPECT_EQ(workbook::reader_pid(), first);
    ASSERT_EQ(::kill(first, SIGKILL), 0);
    // The import that finds it gone is refused as a workbook that could not be read, or is
    // served by a new reader; the one after is served by a new reader.
    try {
        import_table_file(path);
    } catch (const TableFileError& e) {
        EXPECT_STREQ(e.what(),
                     "The workbook could not be read: the file is not a valid .xlsx or .xlsm "
                     "workbook.");
    }
    EXPECT_EQ(import_table_file(path), (TableRows{{"Ann", "12"}}));
    EXPECT_GT(workbook::reader_pid(), 0);
    EXPECT_NE(workbook::reader_pid(), first);
}

}  // namespace
}  // namespace lumora
