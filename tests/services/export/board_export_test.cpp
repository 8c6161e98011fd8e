// Board export to PNG, JPEG and PDF, each file read back by a reader we did not write.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>
#include <wx/image.h>

#include <signal.h>
#include <sys/resource.h>

#include "core/errors.h"
#include "services/export/board_export.h"
#include "platform/file_io.h"
#include "support/board_bitmaps.h"
#include "support/export_checks.h"
#include "support/run_command.h"
#include "support/test_env.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;
using testing::error_of;
using testing::identify;
using testing::pdf_images;
using testing::pdfinfo;
using testing::qpdf_check_passes;
using testing::run_command;
using testing::shell_quoted;

// Every test gets a fresh TMPDIR of its own, so it can see what the export leaves there.
class BoardExport : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("TMPDIR")) {
            // Copied into a string because the later setenv() may invalidate the pointer from
            // getenv().
            old_tmpdir_ = old;
        }
        // Both folders are made while the old TMPDIR is still in force, so neither lands in the
        // new one, which has to start empty for tmpdir_empty() to mean anything.
        dir_ = testing::make_temp_dir("export");
        tmpdir_ = testing::make_temp_dir("tmpdir");
        setenv("TMPDIR", tmpdir_.c_str(), 1);
    }
    void TearDown() override {
        // The environment belongs to the whole process. An unset variable is unset again, because
        // setting it to an empty string would be a different state.
        if (old_tmpdir_) {
            setenv("TMPDIR", old_tmpdir_->c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
    }
    bool tmpdir_empty() const { return fs::is_empty(tmpdir_); }
    // A path whose folder is a file, so any attempt to write it fails.
    fs::path unwritable() const {
        // The unnamed stream closes at the end of the statement, so the file exists before its
        // path is used. Writing beneath a regular file fails for every user, root included, which
        // permission bits would not ensure.
        std::ofstream(dir_ / "plain-file", std::ios::binary) << "x";
        return dir_ / "plain-file" / "board.out";
    }

    fs::path dir_;
    fs::path tmpdir_;
    std::optional<std::string> old_tmpdir_;
};

TEST_F(BoardExport, ImageKindsMatchWithoutCase) {
    const wxBitmap bitmap = testing::blocks_bitmap();
    struct Case {
        const char* kind;
        const char* format;
    };
    for (const Case c : {Case{"PNG", "PNG"}, Case{"png", "PNG"}, Case{"JpEg", "JPEG"},
                         Case{"JPG", "JPEG"}, Case{"jpg", "JPEG"}}) {
        SCOPED_TRACE(c.kind);
        // The name has no dot, as in "board-JpEg", so the format can only come from the kind
        // passed in and not from an extension.
        const fs::path file = dir_ / (std::string("board-") + c.kind);
        save_bitmap(bitmap, file.string(), c.kind);
        EXPECT_EQ(identify(file, "%m %w %h"), std::string(c.format) + " 1600 900");
        if (std::string(c.format) == "JPEG") {
            // An image saved as JPEG uses quality 92, while the JPEG inside a PDF is compared
            // below with an encoding at 94.
            EXPECT_EQ(identify(file, "%Q"), "92");
        } else {
            // The 32-bit bitmap's alpha is kept, and the board is opaque everywhere.
            EXPECT_EQ(identify(file, "%[channels] %[opaque]"), "srgba true");
        }
        wxImage read(file.string());
        ASSERT_TRUE(read.IsOk());
        for (const auto& block : testing::BOARD_BLOCKS) {
            // The centre is sampled because JPEG compression smears colours near the edges of a
            // block.
            const wxPoint centre(block.rect.x + block.rect.width / 2,
                                 block.rect.y + block.rect.height / 2);
            EXPECT_TRUE(testing::near_colour(read, centre, block.colour, 6));
        }
        EXPECT_TRUE(testing::near_colour(read, wxPoint(5, 5), *wxWHITE, 6));
    }
}

TEST_F(BoardExport, OtherKindsAreRefusedInLowerCaseAndWriteNothing) {
    const wxBitmap bitmap = testing::blocks_bitmap(160, 90);
    struct Case {
        const char* kind;
        const char* lowered;
    };
    // Lower-cased by the full Unicode rules: a final sigma, a dotted capital I.
    const Case cases[] = {{"GIF", "gif"}, {"pdf", "pdf"}, {"PDF", "pdf"}, {"", ""},
                          {" png", " png"}, {"ΑΣ", "ας"}, {"İ", "i\xCC\x87"}};
    // "pdf" is refused because PDF has a function of its own, and " png" because blanks are not
    // trimmed. "ΑΣ" must end in the final form of sigma, and "İ" becomes an i followed by a
    // combining dot; lower-casing byte by byte would give neither.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const fs::path file = dir_ / "refused";
        EXPECT_EQ(error_of<ValueError>([&] { save_bitmap(bitmap, file.string(), c.kind); }),
                  std::string("Unsupported image export format: ") + c.lowered);
        EXPECT_FALSE(fs::exists(file));
    }
}

TEST_F(BoardExport, ABitmapNeverMadeIsRefusedBeforeWriting) {
    // A default-constructed wxBitmap holds no image, so its IsOk() is false.
    const wxBitmap none;
    const std::string file = (dir_ / "none").string();
    const char* message = "The board image could not be created.";
    EXPECT_EQ(error_of<ValueError>([&] { save_bitmap(none, file, "png"); }), message);
    EXPECT_EQ(error_of<ValueError>([&] { save_bitmap(none, file, "jpeg"); }), message);
    EXPECT_EQ(error_of<ValueError>([&] { save_bitmap_pdf(none, file); }), message);
    EXPECT_FALSE(fs::exists(file));
    // The PDF export works through a temporary JPEG, so an empty folder shows that the bitmap was
    // refused without leaving one behind.
    EXPECT_TRUE(tmpdir_empty());
}

// The toolkit's save reports only success or failure, so the error carries a fixed sentence. The
// PDF tests that follow expect the system's error code instead.
TEST_F(BoardExport, FailedImageSavesAreSentencesOfTheToolkit) {
    const wxBitmap bitmap = testing::blocks_bitmap(160, 90);
    struct Case {
        const char* kind;
        const char* message;
    };
    for (const Case c : {Case{"png", "wxWidgets could not save the PNG file."},
                         Case{"JPEG", "wxWidgets could not save the JPEG file."}}) {
        EXPECT_EQ(error_of<OSError>([&] { save_bitmap(bitmap, unwritable().string(), c.kind); }),
                  c.message);
    }
}

TEST_F(BoardExport, APdfTargetThatCannotBeWrittenIsTheSystemsError) {
    try {
        save_bitmap_pdf(testing::blocks_bitmap(160, 90), unwritable().string());
        // Reached only if nothing was thrown; without it the test would pass in silence.
        ADD_FAILURE() << "no error";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code(), std::errc::not_a_directory);
        EXPECT_EQ(file_io::describe(e), "Not a directory");
    }
    // However far the export got before it failed, its temporary JPEG must not stay behind.
    EXPECT_TRUE(tmpdir_empty());
}

TEST_F(BoardExport, ATemporaryFolderThatIsAFileIsTheSystemsError) {
    const fs::path plain = dir_ / "tmp-is-a-file";
    std::ofstream(plain, std::ios::binary) << "x";
    // Replaces the fixture's value for this test alone; TearDown() puts back the one from before
    // SetUp().
    setenv("TMPDIR", plain.c_str(), 1);
    const fs::path target = dir_ / "board.pdf";
    try {
        save_bitmap_pdf(testing::blocks_bitmap(160, 90), target.string());
        ADD_FAILURE() << "no error";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code(), std::errc::not_a_directory);
    }
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(testing::read_file(plain), "x");
}

// Runs the call with a file-size limit, so the encoder's writes fail part way, as on a full disk.
template <class Call>
void with_file_size_limit(rlim_t bytes, Call call) {
    rlimit old{};
    // A failed ASSERT leaves only this function, not the test. The call is then not made, the
    // caller's strings stay empty, and its comparisons fail as well.
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default this signal ends the process. When it is ignored, a write past the limit fails
    // with an error that the export can notice.
    const auto old_handler = signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again without special rights.
    small.rlim_cur = bytes;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    call();
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, old_handler);
}

// The toolkit's encoders report success over a write that failed; the export does not.
TEST_F(BoardExport, AnEncodingCutShortIsAFailure) {
    const wxBitmap bitmap = testing::blocks_bitmap();
    const fs::path target = dir_ / "board.pdf";
    // The messages are kept and compared after the limit is lifted, so that test output going to a
    // file is not cut short by it.
    std::string png, jpeg, pdf;
    with_file_size_limit(1000, [&] {
        png = error_of<OSError>([&] { save_bitmap(bitmap, (dir_ / "b.png").string(), "png"); });
        jpeg = error_of<OSError>([&] { save_bitmap(bitmap, (dir_ / "b.jpg").string(), "jpg"); });
        pdf = error_of<OSError>([&] { save_bitmap_pdf(bitmap, target.string()); });
    });
    EXPECT_EQ(png, "wxWidgets could not save the PNG file.");
    EXPECT_EQ(jpeg, "wxWidgets could not save the JPEG file.");
    // The PDF export already fails on its temporary JPEG, which is why the target is never
    // created.
    EXPECT_EQ(pdf, "wxWidgets could not create the temporary JPEG used for PDF export.");
    EXPECT_FALSE(fs::exists(target));
    EXPECT_TRUE(tmpdir_empty());
}

TEST_F(BoardExport, APdfOfTheBoardReadsBackInEveryReader) {
    const wxBitmap bitmap = testing::blocks_bitmap();
    const fs::path pdf = dir_ / "board.pdf";
    std::ofstream(pdf, std::ios::binary) << std::string(3'000'000, 'z');  // replaced whole
    save_bitmap_pdf(bitmap, pdf.string());
    EXPECT_TRUE(tmpdir_empty());

    const auto info = pdfinfo(pdf);
    EXPECT_EQ(info.at("Pages"), "1");
    // The page is always 960 points wide and takes its height from the bitmap: 960 * 900 / 1600 =
    // 540.
    EXPECT_EQ(info.at("Page size"), "960 x 540 pts");
    EXPECT_EQ(info.at("PDF version"), "1.4");
    EXPECT_TRUE(qpdf_check_passes(pdf));

    const auto images = pdf_images(pdf);
    ASSERT_EQ(images.size(), 1u);
    // Guards the range of nine columns taken from the row below.
    ASSERT_GE(images[0].size(), 9u);
    // page, num, type, width, height, color, comp, bpc, enc
    EXPECT_EQ(std::vector(images[0].begin(), images[0].begin() + 9),
              (std::vector<std::string>{"1", "0", "image", "1600", "900", "rgb", "3", "8", "jpeg"}));

    // With -j, pdfimages writes a JPEG stream out as it stands, so equal bytes show that the
    // picture was embedded without being encoded a second time.
    ASSERT_EQ(run_command("pdfimages -j " + shell_quoted(pdf) + " " + shell_quoted(dir_ / "img"))
                  .exit_code,
              0);
    EXPECT_EQ(testing::read_file(dir_ / "img-000.jpg"), testing::jpeg_encoding(bitmap, 94));

    // Rendered at the bitmap's own size, so the block positions apply to the page without scaling.
    const fs::path png = testing::pdf_page_png(pdf, 1600, 900);
    ASSERT_FALSE(png.empty());
    wxImage page(png.string());
    ASSERT_TRUE(page.IsOk());
    ASSERT_EQ(page.GetSize(), wxSize(1600, 900));
    for (const auto& block : testing::BOARD_BLOCKS) {
        const wxPoint centre(block.rect.x + block.rect.width / 2,
                             block.rect.y + block.rect.height / 2);
        EXPECT_TRUE(testing::near_colour(page, centre, block.colour, 8));
    }
    EXPECT_TRUE(testing::near_colour(page, wxPoint(800, 50), *wxWHITE, 8));
}

TEST_F(BoardExport, ThePdfPageFollowsTheBitmapsShape) {
    const fs::path pdf = dir_ / "tall.pdf";
    save_bitmap_pdf(testing::blocks_bitmap(90, 160), pdf.string());
    // 960 * 160 / 90 is 1706.666..., rounded to two decimals.
    EXPECT_EQ(pdfinfo(pdf).at("Page size"), "960 x 1706.67 pts");
    EXPECT_TRUE(qpdf_check_passes(pdf));
    EXPECT_TRUE(tmpdir_empty());
}

}  // namespace
}  // namespace lumora
