// A board drawn by the renderer, exported to each format and read back by outside readers.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>

#include "components/components.h"
#include "core/errors.h"
#include "services/export/board_export.h"
#include "support/board_bitmaps.h"
#include "support/export_checks.h"
#include "support/test_env.h"
#include "ui/presentation/board_canvas.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;
using testing::error_of;
using testing::identify;

// A red traffic light on the left and a half-full progress bar on the right of a white board:
// the lit and an unlit lamp's centres, the bar's fill and track, and an empty corner.
struct Probe {
    wxPoint at;
    wxColour colour;
};
// Positions follow from the fractions in exported_board on a 1600 by 900 surface. The light spans
// x 160 to 480 and y 90 to 810, so its centre is (320, 450). The bar spans x 720 to 1520, so at
// half full x 900 falls in the fill and x 1300 in the track. Moving either component means working
// these points out again.
const Probe PROBES[] = {
    {wxPoint(320, 234), wxColour(210, 40, 40)},
    {wxPoint(320, 450), wxColour(105, 105, 105)},
    {wxPoint(900, 700), wxColour(80, 150, 230)},
    {wxPoint(1300, 700), wxColour(235, 235, 235)},
    {wxPoint(1500, 50), wxColour(255, 255, 255)},
};

BoardPtr exported_board() {
    auto light = std::make_shared<TrafficLightComponent>(
        Fields{{"state", "red"}, {"x", 0.1}, {"y", 0.1}, {"width", 0.2}, {"height", 0.8}});
    auto progress = std::make_shared<ProgressComponent>(
        Fields{{"value", 50}, {"x", 0.45}, {"y", 0.6}, {"width", 0.5}, {"height", 0.3}});
    return std::make_shared<Board>(std::vector<ComponentPtr>{light, progress}, "Export");
}

class RenderedBoardExport : public ::testing::Test {
protected:
    void SetUp() override {
        // Copied into a string before setenv below, which may invalidate the pointer getenv
        // returned.
        if (const char* old = std::getenv("TMPDIR")) {
            old_tmpdir_ = old;
        }
        // A directory of its own for temporary files, so that the PDF test can tell from its being
        // empty that the export left nothing behind.
        tmpdir_ = testing::make_temp_dir("tmpdir");
        setenv("TMPDIR", tmpdir_.c_str(), 1);
        dir_ = testing::make_temp_dir("rendered");
        frame_ = new wxFrame(nullptr, wxID_ANY, "Export");
        auto* canvas = new BoardCanvas(frame_, exported_board());
        bitmap_ = canvas->render_bitmap(EXPORT_WIDTH, EXPORT_HEIGHT);
    }
    void TearDown() override {
        // The canvas is a child of the frame and goes with it; the tests use only the bitmap taken
        // in SetUp.
        frame_->Destroy();
        if (old_tmpdir_) {
            setenv("TMPDIR", old_tmpdir_->c_str(), 1);
        } else {
            // A variable that was not set before must end up unset, which is not the same as set
            // to an empty string.
            unsetenv("TMPDIR");
        }
    }

    static void expect_board_colours(const wxImage& image, int tolerance) {
        // A wrong size ends the helper here, before any probe could read outside the image.
        ASSERT_EQ(image.GetSize(), wxSize(EXPORT_WIDTH, EXPORT_HEIGHT));
        for (const Probe& p : PROBES) {
            // The channels are bytes, so without the int casts a failure would print them as
            // characters.
            EXPECT_TRUE(testing::near_colour(image, p.at, p.colour, tolerance))
                << p.at.x << "," << p.at.y << " is " << int(image.GetRed(p.at.x, p.at.y)) << " "
                << int(image.GetGreen(p.at.x, p.at.y)) << " " << int(image.GetBlue(p.at.x, p.at.y));
        }
    }

    wxFrame* frame_ = nullptr;
    wxBitmap bitmap_;
    fs::path dir_;
    fs::path tmpdir_;
    std::optional<std::string> old_tmpdir_;
};

TEST_F(RenderedBoardExport, PngKeepsTheBoardExactly) {
    const fs::path file = dir_ / "board.png";
    save_bitmap(bitmap_, file.string(), "PNG");
    EXPECT_EQ(identify(file, "%m %w %h"), "PNG 1600 900");
    // RGBA from the 32-bit bitmap, opaque everywhere.
    EXPECT_EQ(identify(file, "%[channels] %[opaque]"), "srgba true");
    expect_board_colours(wxImage(file.string()), 0);
}

TEST_F(RenderedBoardExport, JpegAtQuality92AndOtherKindsRefused) {
    for (const char* kind : {"JpEg", "JPG"}) {
        SCOPED_TRACE(kind);
        // The name has no image extension, so the format has to come from the kind argument,
        // whatever its letter case.
        const fs::path file = dir_ / (std::string("board-") + kind);
        save_bitmap(bitmap_, file.string(), kind);
        EXPECT_EQ(identify(file, "%m %w %h %Q"), "JPEG 1600 900 92");
        // JPEG is lossy, so the colours may drift a little, where PNG is held to a tolerance of 0.
        expect_board_colours(wxImage(file.string()), 8);
    }
    const fs::path gif = dir_ / "board.gif";
    EXPECT_EQ(error_of<ValueError>([&] { save_bitmap(bitmap_, gif.string(), "GIF"); }),
              "Unsupported image export format: gif");
    EXPECT_FALSE(fs::exists(gif));
}

TEST_F(RenderedBoardExport, PdfEmbedsTheQuality94Jpeg) {
    const fs::path pdf = dir_ / "board.pdf";
    save_bitmap_pdf(bitmap_, pdf.string());
    EXPECT_TRUE(fs::is_empty(tmpdir_));

    const auto info = testing::pdfinfo(pdf);
    EXPECT_EQ(info.at("Pages"), "1");
    // 1600 and 900 pixels at 0.6 point each, which is 120 pixels to the inch.
    EXPECT_EQ(info.at("Page size"), "960 x 540 pts");
    EXPECT_EQ(info.at("PDF version"), "1.4");
    EXPECT_TRUE(testing::qpdf_check_passes(pdf));

    const auto images = testing::pdf_images(pdf);
    ASSERT_EQ(images.size(), 1u);
    // Guards the iterator range below, which reads columns 3 to 8 of the row: width, height,
    // colour, components, bits and encoding.
    ASSERT_GE(images[0].size(), 9u);
    EXPECT_EQ(std::vector(images[0].begin() + 3, images[0].begin() + 9),
              (std::vector<std::string>{"1600", "900", "rgb", "3", "8", "jpeg"}));

    ASSERT_EQ(testing::run_command("pdfimages -j " + testing::shell_quoted(pdf) + " " +
                                   testing::shell_quoted(dir_ / "img"))
                  .exit_code,
              0);
    // With -j the JPEG stream is written out as it is stored, so equal bytes show that the picture
    // was encoded once, at 94, and not compressed again.
    EXPECT_EQ(testing::read_file(dir_ / "img-000.jpg"), testing::jpeg_encoding(bitmap_, 94));

    // Drawn at the export size so that the probe positions hold for the page too.
    const fs::path page = testing::pdf_page_png(pdf, EXPORT_WIDTH, EXPORT_HEIGHT);
    ASSERT_FALSE(page.empty());
    expect_board_colours(wxImage(page.string()), 10);
}

}  // namespace
}  // namespace lumora
