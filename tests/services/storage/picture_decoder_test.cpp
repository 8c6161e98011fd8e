// Every picture is decoded in a decoder process; a picture that ends one is lost alone, and a
// decoder takes its place for the next. Phone photos come back upright.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/palette.h>
#include <wx/quantize.h>

#include "services/storage/image_decoding.h"
#include "platform/file_io.h"
#include "platform/picture_decoder.h"
#include "services/storage/embedded_images.h"
#include "support/bounded_child.h"
#include "support/test_env.h"
#include "support/crafted_pictures.h"
#include "support/turned_pictures.h"

namespace lumora {
namespace {

// A PNG of one colour; a new size for each, so that no two share a decode.
std::string png_of(int width) {
    return testing::one_colour_png(width, 7, 10, 200, 30);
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

// A decoder killed while no picture was being decoded is replaced before the next picture,
// which decodes.
TEST(PictureDecoder, AnIdleDecoderDeathIsFollowedByAGoodPicture) {
    ASSERT_TRUE(decode_picture(png_of(16)).has_value());
    const int idle = picture_decoder_pid();
    ASSERT_GT(idle, 0);
    ASSERT_EQ(::kill(idle, SIGKILL), 0);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!testing::process_ended(idle) && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(testing::process_ended(idle));
    const std::optional<wxImage> next = decode_picture(png_of(17));
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(next->GetSize(), wxSize(17, 7));
    EXPECT_NE(picture_decoder_pid(), idle);
}

// Several decodes at once are each decoded whole, whichever decoder takes them.
TEST(PictureDecoder, PicturesDecodedFromSeveralThreadsAtOnceAreEachWhole) {
    std::vector<std::thread> threads;
    std::vector<int> right(6, 0);
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([t, &right] {
            for (int i = 0; i < 8; ++i) {
                const int width = 100 + t * 10 + i;
                const std::optional<wxImage> image = decode_picture(png_of(width));
                right[t] += image && image->GetSize() == wxSize(width, 7) &&
                            image->GetGreen(width - 1, 6) == 200;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(right, std::vector<int>(6, 8));
}

// Small pictures' pixels are kept side by side in shared blocks: each picture's stay its own
// while others are decoded beside them.
TEST(PictureDecoder, PixelsKeptSideBySideStayEachTheirOwn) {
    std::vector<std::shared_ptr<const picture_decoder::Pixels>> kept;
    for (int i = 0; i < 40; ++i) {
        const auto red = static_cast<unsigned char>(i * 6);
        auto pixels = decoded_pixels(testing::one_colour_png(120 + i, 90, red, 77, 5));
        ASSERT_TRUE(pixels);
        if (i % 3 == 0) {
            kept.push_back(std::move(pixels));
        }
    }
    for (std::size_t k = 0; k < kept.size(); ++k) {
        SCOPED_TRACE(k);
        const auto& pixels = *kept[k];
        const auto red = static_cast<unsigned char>(k * 3 * 6);
        ASSERT_EQ(pixels.rgb.size(), std::size_t(pixels.width) * pixels.height * 3);
        std::size_t wrong = 0;
        for (std::size_t p = 0; p < pixels.rgb.size(); p += 3) {
            wrong += pixels.rgb[p] != red || pixels.rgb[p + 1] != 77 || pixels.rgb[p + 2] != 5;
        }
        EXPECT_EQ(wrong, 0u);
    }
}

std::string sha256(std::string_view bytes) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EXPECT_EQ(EVP_Digest(bytes.data(), bytes.size(), out, &length, EVP_sha256(), nullptr), 1);
    return std::string(reinterpret_cast<const char*>(out), length);
}

// A picture sent to the decoder ahead, while the thread's picture before it decodes, is the
// thread's to collect: asked for next, or found kept after the thread asked for another (which
// decodes both, each whole), or decoded for another thread that asked meanwhile.
TEST(PictureDecoder, APictureSentAheadIsDecodedForWhoeverAsks) {
    const struct {
        const char* name;
        bool asked_next;  // or another picture first
    } cases[] = {{"asked for next", true}, {"another asked for first", false}};
    int width = 300;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string first = png_of(++width);
        const std::string ahead = png_of(++width);
        const std::string other = png_of(++width);
        bool sent = false;
        std::shared_ptr<const picture_decoder::Pixels> pixels;
        {
            const DecodingMeanwhile meanwhile([&] {
                if (!sent) sent = decode_ahead(ahead, sha256(ahead));
            });
            pixels = decoded_pixels(first);
        }
        EXPECT_TRUE(sent);
        ASSERT_TRUE(pixels);
        EXPECT_EQ(pixels->width, width - 2);
        if (c.asked_next) {
            pixels = decoded_pixels(ahead, sha256(ahead));
        } else {
            const auto decoded_other = decoded_pixels(other);
            ASSERT_TRUE(decoded_other);
            EXPECT_EQ(decoded_other->width, width);
            EXPECT_EQ(decoded_other->rgb[1], 200);
            pixels = kept_pixels(sha256(ahead));
        }
        ASSERT_TRUE(pixels);
        EXPECT_EQ(pixels->width, width - 1);
        EXPECT_EQ(pixels->rgb[1], 200);
    }

    // Another thread asking for it waits for the thread that sent it, until that one is done.
    const std::string first = png_of(++width);
    const std::string ahead = png_of(++width);
    {
        const DecodingMeanwhile meanwhile([&] { decode_ahead(ahead, sha256(ahead)); });
        ASSERT_TRUE(decoded_pixels(first));
    }
    std::shared_ptr<const picture_decoder::Pixels> seen;
    std::thread asking([&] { seen = decoded_pixels(ahead); });
    finish_decoding_ahead();
    asking.join();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->width, width);
    EXPECT_EQ(kept_pixels(sha256(ahead)).get(), seen.get());
}

// Pictures sent ahead to a decoder that dies are lost with it, and each is decoded afresh when
// its turn comes: none is answered with the pixels of a picture sent ahead to the decoder after
// it, which holds no request of theirs.
TEST(PictureDecoder, PicturesSentAheadToADecoderThatDiesAreEachDecodedAfresh) {
    const std::string first = png_of(401);
    const std::string ender = testing::bitmap_file(4001, 0, 24, 0, 0, "", std::string(4, '\x00'));
    const std::string lost = png_of(402);
    const std::string also_lost = png_of(403);
    const std::string sent_after = png_of(404);
    // Each decode's meanwhile sends ahead as many of these, in their order, as may wait.
    std::vector<const std::string*> to_send{&ender, &lost, &also_lost, &sent_after};
    std::size_t next = 0;
    const DecodingMeanwhile meanwhile([&] {
        while (next < to_send.size() && decode_ahead(*to_send[next], sha256(*to_send[next]))) {
            ++next;
        }
    });
    ASSERT_TRUE(decoded_pixels(first));
    ASSERT_EQ(next, 2u);  // the ender and the first lost one sent ahead
    // Its meanwhile sends the other lost one too, when the decoder is still there to take it.
    EXPECT_FALSE(decoded_pixels(ender, sha256(ender)));
    const std::pair<const std::string*, int> widths[] = {
        {&lost, 402}, {&also_lost, 403}, {&sent_after, 404}};
    for (const auto& [bytes, width] : widths) {
        const auto pixels = decoded_pixels(*bytes, sha256(*bytes));
        ASSERT_TRUE(pixels);
        EXPECT_EQ(pixels->width, width);
    }
    finish_decoding_ahead();
}

// Stored red and green above blue and white.
wxImage quadrants() {
    wxImage stored(64, 32);
    stored.SetRGB(wxRect(0, 0, 32, 16), 255, 0, 0);
    stored.SetRGB(wxRect(32, 0, 32, 16), 0, 255, 0);
    stored.SetRGB(wxRect(0, 16, 32, 16), 0, 0, 255);
    stored.SetRGB(wxRect(32, 16, 32, 16), 255, 255, 255);
    return stored;
}

std::string jpeg_turned(int orientation, bool little_endian) {
    return testing::jpeg_turned(quadrants(), orientation, little_endian);
}

struct Rgb {
    int r, g, b;
};

bool near(const wxImage& image, int x, int y, Rgb c) {
    return std::abs(image.GetRed(x, y) - c.r) < 48 && std::abs(image.GetGreen(x, y) - c.g) < 48 &&
           std::abs(image.GetBlue(x, y) - c.b) < 48;
}

// Stored red and green above blue and white: each orientation shows its quadrants where the
// turn puts them, and the quarter turns swap the sides.
TEST(PictureDecoder, JpegPicturesAreTurnedUprightAsTheirExifSays) {
    constexpr Rgb R{255, 0, 0}, G{0, 255, 0}, B{0, 0, 255}, W{255, 255, 255};
    const struct {
        int orientation;
        bool little_endian;
        wxSize size;
        Rgb top_left, top_right, bottom_left, bottom_right;
    } cases[] = {
        {1, false, {64, 32}, R, G, B, W}, {2, false, {64, 32}, G, R, W, B},
        {3, false, {64, 32}, W, B, G, R}, {4, false, {64, 32}, B, W, R, G},
        {5, false, {32, 64}, R, B, G, W}, {6, false, {32, 64}, B, R, W, G},
        {7, false, {32, 64}, W, G, B, R}, {8, false, {32, 64}, G, W, R, B},
        {6, true, {32, 64}, B, R, W, G},  {9, false, {64, 32}, R, G, B, W},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "orientation " << c.orientation
                                          << (c.little_endian ? " little-endian" : ""));
        const std::string jpeg = jpeg_turned(c.orientation, c.little_endian);
        EXPECT_EQ(picture_decoder::exif_orientation(jpeg), c.orientation <= 8 ? c.orientation : 1);
        const std::optional<wxImage> image = decode_picture(jpeg);
        ASSERT_TRUE(image.has_value());
        ASSERT_EQ(image->GetSize(), c.size);
        const int w = c.size.GetWidth(), h = c.size.GetHeight();
        EXPECT_TRUE(near(*image, w / 4, h / 4, c.top_left));
        EXPECT_TRUE(near(*image, 3 * w / 4, h / 4, c.top_right));
        EXPECT_TRUE(near(*image, w / 4, 3 * h / 4, c.bottom_left));
        EXPECT_TRUE(near(*image, 3 * w / 4, 3 * h / 4, c.bottom_right));
    }
}

// Segments that say nothing of a turn, or say it in a way no camera writes, leave the picture
// as stored.
TEST(PictureDecoder, AnOrientationThatCannotBeReadIsNone) {
    using namespace std::string_literals;
    const std::string turned = jpeg_turned(6, false);
    const std::size_t tag = turned.find("\x01\x12\x00\x03"s);
    ASSERT_NE(tag, std::string::npos);
    std::string as_long = turned;
    as_long[tag + 3] = 4;
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"no Exif segment", jpeg_turned(0, false)},
        {"orientation as a LONG", as_long},
        {"cut inside its directory", turned.substr(0, tag + 6)},
        {"not a JPEG", "GIF89a"},
        {"segment length past the end", "\xFF\xD8\xFF\xE1\xFF\xFF" "Exif\0\0"s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(picture_decoder::exif_orientation(c.bytes), 1);
    }
}

// An OS/2 bitmap's size is in its own header of 12 bytes: a 5 x 3 one is embedded by Add image
// and decoded; a vast one is refused at the cap, and one cut inside its header is not sized.
TEST(PictureDecoder, AnOs2BitmapIsSizedByItsOwnHeader) {
    const std::string small = testing::os2_bitmap(5, 3, 0, 0, 255);
    std::string vast = testing::os2_bitmap(1, 1, 0, 0, 0);
    vast.replace(18, 4, std::string("\xFF\xFF\xFF\xFF", 4));
    const struct {
        const char* name;
        std::string bytes;
        PictureCheck check;
        std::optional<std::uint64_t> pixels;
    } cases[] = {
        {"5 x 3", small, PictureCheck::fits, 15u},
        {"65535 x 65535", vast, PictureCheck::too_many_pixels, 65535ull * 65535ull},
        {"cut inside its header", small.substr(0, 20), PictureCheck::unreadable_size, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(check_picture(c.bytes), c.check);
        EXPECT_EQ(declared_pixels(c.bytes), c.pixels);
    }
    const std::filesystem::path file = testing::make_temp_dir("os2") / "old.bmp";
    file_io::write_file_synced(file, small);
    const std::shared_ptr<ImageComponent> added = component_from_file(file.string(), "");
    const std::optional<wxImage> image = decode_picture(decoded_bytes(*added));
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->GetSize(), wxSize(5, 3));
    EXPECT_EQ(image->GetBlue(4, 2), 255);
    EXPECT_EQ(image->GetRed(4, 2), 0);
}

// A picture of each format the decoders read, whole and cut short at several lengths: what the
// decoder makes of it is what the toolkit makes of it read through its own memory stream in
// this process (the same pixels, or no picture).
TEST(PictureDecoder, APictureWholeOrCutIsReadAsTheToolkitsMemoryStreamReadsIt) {
    const wxBitmapType types[] = {wxBITMAP_TYPE_PNG, wxBITMAP_TYPE_JPEG, wxBITMAP_TYPE_GIF,
                                  wxBITMAP_TYPE_BMP, wxBITMAP_TYPE_TIFF, wxBITMAP_TYPE_ICO};
    int seed = 0;
    for (const wxBitmapType type : types) {
        // Bands of a few colours, which a GIF holds; a size of its own for each.
        const int width = 37 + seed;
        wxImage image(width, 23);
        for (int y = 0; y < 23; ++y) {
            for (int x = 0; x < width; ++x) {
                const int band = (x / 3 + y / 2 + seed) % 6;
                image.SetRGB(x, y, static_cast<unsigned char>(band * 40),
                             static_cast<unsigned char>(250 - band * 30),
                             static_cast<unsigned char>((band * 97) % 256));
            }
        }
        ++seed;
        if (type == wxBITMAP_TYPE_GIF) {
            // A GIF is saved with its palette.
            wxPalette* palette = nullptr;
            wxImage fewer;
            ASSERT_TRUE(wxQuantize::Quantize(image, fewer, &palette, 256, nullptr,
                                             wxQUANTIZE_FILL_DESTINATION_IMAGE));
            fewer.SetPalette(*palette);
            delete palette;
            image = fewer;
        }
        const std::string whole = testing::saved(image, type);
        ASSERT_FALSE(whole.empty()) << type;
        for (const std::size_t length : {whole.size(), whole.size() - 1, whole.size() * 3 / 4,
                                         whole.size() / 2, std::size_t{60}}) {
            SCOPED_TRACE(::testing::Message() << "type " << type << ", " << length << " of "
                                              << whole.size() << " bytes");
            const std::string bytes = whole.substr(0, length);
            wxImage read;
            bool loaded = false;
            {
                wxLogNull quiet;
                wxMemoryInputStream stream(bytes.data(), bytes.size());
                loaded = read.LoadFile(stream, type) && read.IsOk();
            }
            const auto pixels = decoded_pixels(bytes);
            ASSERT_EQ(pixels != nullptr, loaded);
            if (!pixels) continue;
            ASSERT_EQ(wxSize(pixels->width, pixels->height), read.GetSize());
            EXPECT_EQ(std::memcmp(pixels->rgb.data(), read.GetData(), pixels->rgb.size()), 0);
            EXPECT_EQ(pixels->alpha.empty(), !read.HasAlpha());
        }
    }
}

// Pictures of noise scaled by the canvas's scale and by the toolkit's high-quality scale hold
// the same pixels, to the last bit: for whole and broken ratios, boxes of one pixel and of
// hundreds, a picture that grows in one direction, and a mask colour kept.
TEST(PictureDecoder, PicturesAreScaledAsTheToolkitScalesThem) {
    struct Case {
        wxSize from;
        wxSize to;
    };
    std::vector<Case> cases = {
        {{320, 240}, {72, 54}}, {{2, 2}, {1, 1}},     {{7, 5}, {3, 2}},     {{401, 299}, {200, 149}},
        {{100, 100}, {99, 99}}, {{1000, 3}, {7, 2}},  {{3, 400}, {2, 17}},  {{640, 480}, {1, 1}},
        {{100, 50}, {50, 80}},  {{90, 60}, {90, 30}},
    };
    unsigned state = 2024;
    const auto next = [&](int below) {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 8) % static_cast<unsigned>(below));
    };
    for (int i = 0; i < 300; ++i) {
        const wxSize from(2 + next(300), 2 + next(300));
        cases.push_back({from, {1 + next(from.GetWidth() - 1), 1 + next(from.GetHeight() - 1)}});
    }
    for (std::size_t c = 0; c < cases.size(); ++c) {
        const auto& [from, to] = cases[c];
        SCOPED_TRACE(::testing::Message() << from.GetWidth() << " x " << from.GetHeight() << " to "
                                        << to.GetWidth() << " x " << to.GetHeight());
        wxImage image(from);
        unsigned char* data = image.GetData();
        for (int p = 0; p < from.GetWidth() * from.GetHeight() * 3; ++p) {
            data[p] = static_cast<unsigned char>(next(256));
        }
        picture_decoder::Pixels pixels;
        pixels.width = from.GetWidth();
        pixels.height = from.GetHeight();
        pixels.rgb = {data, std::size_t(pixels.width) * pixels.height * 3};
        if (c % 2 == 1) {
            pixels.has_mask = true;
            pixels.mask[0] = 1;
            pixels.mask[1] = 2;
            pixels.mask[2] = 3;
            image.SetMaskColour(1, 2, 3);
        }
        const wxImage ours = scaled_pixels(pixels, to);
        const wxImage toolkit = image.Scale(to.GetWidth(), to.GetHeight(), wxIMAGE_QUALITY_HIGH);
        ASSERT_TRUE(ours.IsOk());
        ASSERT_EQ(ours.GetSize(), toolkit.GetSize());
        EXPECT_EQ(std::memcmp(ours.GetData(), toolkit.GetData(),
                              std::size_t(to.GetWidth()) * to.GetHeight() * 3),
                  0);
        EXPECT_EQ(ours.HasAlpha(), toolkit.HasAlpha());
        ASSERT_EQ(ours.HasMask(), toolkit.HasMask());
        if (ours.HasMask()) {
            EXPECT_EQ(ours.GetMaskRed(), 1);
            EXPECT_EQ(ours.GetMaskBlue(), 3);
        }
    }
}

}  // namespace
}  // namespace lumora
