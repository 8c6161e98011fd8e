// The one-page PDF writer, byte by byte: offsets, lengths, page sizes and refusals.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include "core/errors.h"
#include "services/export/image_pdf.h"
#include "support/export_checks.h"
#include "support/test_env.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;

// The size must be at least 2, because the first two bytes are overwritten with the JPEG start
// marker. The rest is no real image, which suffices because the PDF writer takes the dimensions as
// arguments and does not decode the data.
std::string fake_jpeg(std::size_t size) {
    std::string bytes(size, 'x');
    bytes[0] = '\xFF';
    bytes[1] = '\xD8';
    return bytes;
}

// The offsets the cross-reference table lists for objects 1 to 5, each entry checked for form.
std::vector<std::size_t> xref_offsets(const std::string& pdf) {
    // Searched from the end, so the same text inside the image data would not be taken for the
    // table. The pattern is 9 bytes long, hence the step to the first entry.
    const std::size_t xref = pdf.rfind("xref\n0 6\n");
    EXPECT_NE(xref, std::string::npos);
    std::size_t at = xref + 9;
    EXPECT_EQ(pdf.substr(at, 20), "0000000000 65535 f \n");
    std::vector<std::size_t> offsets;
    for (int i = 1; i <= 5; ++i) {
        // Each entry takes exactly 20 bytes: ten digits, a space, five digits, a space, a letter,
        // a space and a line feed. The first step passes over the free entry for object 0.
        at += 20;
        const std::string entry = pdf.substr(at, 20);
        EXPECT_EQ(entry.substr(10), " 00000 n \n") << "entry " << i;
        // std::stoul reads base ten by default, so the leading zeros do not make the number octal:
        // "0000000257" gives 257.
        offsets.push_back(std::stoul(entry.substr(0, 10)));
    }
    EXPECT_EQ(pdf.substr(at + 20, 8), "trailer\n");
    return offsets;
}

TEST(ImagePdf, WholeFileForATinyJpeg) {
    const std::string jpeg = "\xFF\xD8\xFF\xD9";
    // The numbers can be followed by hand. Object 1 starts at 15, after a 9-byte version line and
    // a 6-byte comment line. The JPEG has 4 bytes and its length 1 digit, so object 5 starts at
    // 422 + 1 + 4 = 427 and the table at 508 + 1 + 4 = 513. A change to any text before an object
    // moves every later offset.
    const std::string expected =
        "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n"
        "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
        "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n"
        "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 960.00 540.00] /Resources << "
        "/XObject << /Im0 4 0 R >> >> /Contents 5 0 R >>\nendobj\n"
        "4 0 obj\n<< /Type /XObject /Subtype /Image /Width 1600 /Height 900 /ColorSpace "
        "/DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length 4 >>\nstream\n" +
        jpeg +
        "\nendstream\nendobj\n"
        "5 0 obj\n<< /Length 37 >>\nstream\nq\n960.00 0 0 540.00 0 0 cm\n/Im0 Do\nQ\n"
        "endstream\nendobj\n"
        "xref\n0 6\n0000000000 65535 f \n0000000015 00000 n \n0000000064 00000 n \n"
        "0000000121 00000 n \n0000000257 00000 n \n0000000427 00000 n \n"
        "trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n513\n%%EOF\n";
    EXPECT_EQ(jpeg_pdf_bytes(jpeg, 1600, 900), expected);
}

TEST(ImagePdf, PdfObjectWrapsItsBody) {
    EXPECT_EQ(pdf_object(12, "<< /A 1 >>"), "12 0 obj\n<< /A 1 >>\nendobj\n");
    // An empty body keeps its own line feed, which leaves a blank line.
    EXPECT_EQ(pdf_object(3, ""), "3 0 obj\n\nendobj\n");
}

// Objects 1 to 4 stay put; object 5 and "xref" sit at 422 + D + N and 508 + D + N for a JPEG
// of N bytes with D digits, so they move one for one with the length.
TEST(ImagePdf, OffsetsFollowTheJpegLength) {
    // From 99 to 100 the length gains a digit, so object 5 moves by two bytes, from 422 + 2 + 99 =
    // 523 to 422 + 3 + 100 = 525. Offsets that ignored the digits would fail there.
    for (std::size_t n : {2u, 99u, 100u, 60000u}) {
        SCOPED_TRACE(n);
        const std::string jpeg = fake_jpeg(n);
        const std::string pdf = jpeg_pdf_bytes(jpeg, 1600, 900);
        const std::size_t d = std::to_string(n).size();
        EXPECT_EQ(pdf.substr(0, 15), "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
        const auto offsets = xref_offsets(pdf);
        ASSERT_EQ(offsets.size(), 5u);
        EXPECT_EQ(offsets[0], 15u);
        EXPECT_EQ(offsets[1], 64u);
        EXPECT_EQ(offsets[2], 121u);
        EXPECT_EQ(offsets[3], 257u);
        EXPECT_EQ(offsets[4], 422 + d + n);
        for (std::size_t i = 0; i < offsets.size(); ++i) {
            EXPECT_EQ(pdf.substr(offsets[i], 8), std::to_string(i + 1) + " 0 obj\n");
        }
        // The JPEG follows its dictionary unchanged and object 5 follows its closing lines.
        const std::size_t stream = pdf.find(">>\nstream\n", offsets[3]) + 10;
        EXPECT_EQ(pdf.substr(stream, n), jpeg);
        // These closing lines are 18 bytes long, which is the 18 added below to reach object 5.
        EXPECT_EQ(pdf.substr(stream + n, 18), "\nendstream\nendobj\n");
        EXPECT_EQ(offsets[4], stream + n + 18);
        EXPECT_NE(pdf.find("<< /Length 37 >>\nstream\n"), std::string::npos);
        const std::string xref = std::to_string(508 + d + n);
        EXPECT_EQ(pdf.substr(508 + d + n, 5), "xref\n");
        EXPECT_TRUE(pdf.ends_with("startxref\n" + xref + "\n%%EOF\n"));
    }
}

TEST(ImagePdf, PageHeightHasTwoDecimalsRoundedFromTheExactDouble) {
    // The height is 960 * height / width: 7 by 3 gives 411.428..., printed as 411.43, and 1024 by
    // 5 gives 4.6875, printed as 4.69.
    struct Case {
        std::int64_t width, height;
        const char* points;
    };
    const Case cases[] = {
        {1600, 900, "540.00"}, {1, 1, "960.00"},     {7, 3, "411.43"},
        {900, 1600, "1706.67"}, {1024, 5, "4.69"},   {1600, 901, "540.60"},
        // Just below and just above an exact half as doubles: 0.125 and 0.375 are not ties.
        {7680, 1, "0.12"},     {2560, 1, "0.38"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        const std::string pdf = jpeg_pdf_bytes(fake_jpeg(8), c.width, c.height);
        const std::string h = c.points;
        // The page box and the drawing matrix must carry the same height, or the picture would not
        // fill its page exactly.
        EXPECT_NE(pdf.find("/MediaBox [0 0 960.00 " + h + "]"), std::string::npos);
        EXPECT_NE(pdf.find("\nq\n960.00 0 0 " + h + " 0 0 cm\n/Im0 Do\nQ\nendstream\n"),
                  std::string::npos);
        EXPECT_NE(pdf.find("/Width " + std::to_string(c.width) + " /Height " +
                           std::to_string(c.height) + " "),
                  std::string::npos);
        // The length follows the digits of the height: 37 bytes with "540.00", 35 with "4.69" and
        // 38 with "1706.67". The offsets after it are checked again below for that reason.
        const std::string content = "q\n960.00 0 0 " + h + " 0 0 cm\n/Im0 Do\nQ\n";
        EXPECT_NE(pdf.find("<< /Length " + std::to_string(content.size()) + " >>"),
                  std::string::npos);
        for (std::size_t i = 0; const std::size_t offset : xref_offsets(pdf)) {
            EXPECT_EQ(pdf.substr(offset, 8), std::to_string(++i) + " 0 obj\n");
        }
    }
}

TEST(ImagePdf, RefusalsWriteNothing) {
    const std::string png = "\x89PNG\r\n\x1a\n";
    struct Case {
        std::string bytes;
        std::int64_t width, height;
        const char* message;
    };
    // The last three cases are too short or have the marker bytes in the wrong order. The empty
    // and one-byte strings also require the length to be checked before the second byte is read.
    const Case cases[] = {
        {png, 0, 900, "Image dimensions must be positive."},  // size comes before the bytes
        {fake_jpeg(8), 1600, -1, "Image dimensions must be positive."},
        {fake_jpeg(8), -5, 0, "Image dimensions must be positive."},
        {png, 1600, 900, "PDF export expected JPEG image bytes."},
        {"", 1600, 900, "PDF export expected JPEG image bytes."},
        {"\xFF", 1600, 900, "PDF export expected JPEG image bytes."},
        {"\xD8\xFF", 1600, 900, "PDF export expected JPEG image bytes."},
    };
    const fs::path dir = testing::make_temp_dir("pdf-refusal");
    const fs::path kept = dir / "kept.pdf";
    std::ofstream(kept, std::ios::binary) << "old content";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Each refusal is tried on a new path and on an existing file. The old content survives
        // only if the checks come before the file is opened for writing.
        for (const fs::path& target : {dir / "new.pdf", kept}) {
            EXPECT_EQ(testing::error_of<ValueError>(
                          [&] { write_jpeg_pdf(c.bytes, c.width, c.height, target.string()); }),
                      c.message);
        }
        EXPECT_FALSE(fs::exists(dir / "new.pdf"));
        EXPECT_EQ(testing::read_file(kept), "old content");
    }
}

TEST(ImagePdf, WritingReplacesALongerFileWhole) {
    const fs::path dir = testing::make_temp_dir("pdf-replace");
    const fs::path target = dir / "board.pdf";
    std::ofstream(target, std::ios::binary) << std::string(100000, 'z');
    const std::string jpeg = fake_jpeg(300);
    write_jpeg_pdf(jpeg, 1600, 900, target.string());
    // With 300 image bytes the table starts at 508 + 3 + 300 = 811, so the new file is far shorter
    // than the old one and any leftover tail would show.
    EXPECT_EQ(testing::read_file(target), jpeg_pdf_bytes(jpeg, 1600, 900));
}

TEST(ImagePdf, AFailedWriteIsTheSystemsError) {
    const fs::path dir = testing::make_temp_dir("pdf-fail");
    std::ofstream(dir / "file", std::ios::binary) << "x";
    try {
        // The image bytes and the size are valid, so the error can only come from writing the
        // file.
        write_jpeg_pdf(fake_jpeg(8), 1600, 900, (dir / "file" / "board.pdf").string());
        ADD_FAILURE() << "no error";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code(), std::errc::not_a_directory);
    }
}

}  // namespace
}  // namespace lumora
