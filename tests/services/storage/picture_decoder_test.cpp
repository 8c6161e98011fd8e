// Every picture is decoded in the one decoder process; a picture that ends it is lost alone,
// and the decoder is started again for the next.
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include "services/storage/image_decoding.h"
#include "support/crafted_pictures.h"

namespace lumora {
namespace {

// A PNG of one colour; a new size for each, so that no two share a decode.
std::string png_of(int width) {
    wxImage image(width, 7);
    image.SetRGB(wxRect(0, 0, width, 7), 10, 200, 30);
    wxMemoryOutputStream out;
    EXPECT_TRUE(image.SaveFile(out, wxBITMAP_TYPE_PNG));
    std::string bytes(out.GetSize(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

TEST(PictureDecoder, OneProcessDecodesOnePictureAfterAnother) {
    ASSERT_TRUE(decode_picture(png_of(11)).has_value());
    const int decoder = picture_decoder_pid();
    EXPECT_GT(decoder, 0);
    EXPECT_NE(decoder, ::getpid());
    const std::optional<wxImage> next = decode_picture(png_of(12));
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(next->GetSize(), wxSize(12, 7));
    EXPECT_EQ(next->GetGreen(5, 3), 200);
    EXPECT_EQ(picture_decoder_pid(), decoder);
}

TEST(PictureDecoder, TheSameBytesShareOneDecode) {
    const std::string bytes = png_of(13);
    const auto first = decoded_pixels(bytes);
    ASSERT_TRUE(first);
    EXPECT_EQ(decoded_pixels(std::string(bytes)).get(), first.get());
}

// The toolkit's decoder asserts on a bitmap of height 0: its box never opens, the decoder
// ends, and the next picture is decoded by a decoder started afresh.
TEST(PictureDecoder, APictureThatEndsTheDecoderIsLostAlone) {
    ASSERT_TRUE(decode_picture(png_of(14)).has_value());
    const int before = picture_decoder_pid();
    EXPECT_FALSE(decode_picture(testing::height_zero_bitmap()).has_value());
    EXPECT_EQ(picture_decoder_pid(), 0);
    ASSERT_TRUE(decode_picture(png_of(15)).has_value());
    EXPECT_NE(picture_decoder_pid(), before);
    EXPECT_GT(picture_decoder_pid(), 0);
}

// Bitmaps whose data overrun their rows or their palette: each is a picture of its own size or
// none, and the decoder, or its successor, decodes the next picture.
TEST(PictureDecoder, CraftedBitmapsAreDecodedOrRefusedOutsideTheProgram) {
    const struct {
        const char* name;
        std::string bytes;
        wxSize size;
    } cases[] = {
        {"RLE4 runs past the rows", testing::rle4_overrun_bitmap(), wxSize(2, 2)},
        {"RLE8 runs past the rows", testing::rle8_overrun_bitmap(), wxSize(4, 4)},
        {"palette indices past the colours", testing::palette_overrun_bitmap(), wxSize(4, 4)},
        {"height 0", testing::height_zero_bitmap(), wxSize(1, 0)},
    };
    int width = 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (const std::optional<wxImage> image = decode_picture(c.bytes)) {
            EXPECT_EQ(image->GetSize(), c.size);
        }
        EXPECT_TRUE(decode_picture(png_of(++width)).has_value());
    }
}

}  // namespace
}  // namespace lumora
