/*
 * Checks how a picture gets into a lesson and out again. component_from_file() refuses unfit files
 * by kind, size and declared pixels, and stores the bytes as base64 text in an ImageComponent;
 * decoded_bytes() turns that text back, and cached_image_path() writes the result to a file named
 * by its digest in a folder under TMPDIR. Beside that path, check_picture() and its companions
 * judge a picture without decoding it, and decode_picture() hands the bytes to one decoder. The
 * fixture points TMPDIR at a fresh folder before a test body runs, since the cache's place follows
 * from it.
 */
#include "services/storage/embedded_images.h"
#include "services/storage/image_decoding.h"

#include <gtest/gtest.h>
#include <wx/base64.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/palette.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/errors.h"
#include "platform/file_io.h"
#include "support/crafted_pictures.h"
#include "support/test_env.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;

// Every test gets its own temporary folder, so the cache starts empty.
struct ImagesFixture : ::testing::Test {
    ImagesFixture() : dir(testing::make_temp_dir("img")) {
        // getenv() gives null for an unset variable. saved then stays empty and the destructor
        // unsets TMPDIR instead of setting it to an empty text.
        if (const char* old = std::getenv("TMPDIR")) saved = old;
        tmp = dir / "tmp";
        fs::create_directories(tmp);
        ::setenv("TMPDIR", tmp.c_str(), 1);
    }
    ~ImagesFixture() override {
        if (saved) ::setenv("TMPDIR", saved->c_str(), 1);
        else ::unsetenv("TMPDIR");
    }
    fs::path write(const std::string& name, const std::string& bytes) {
        const fs::path p = dir / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    static std::string read(const fs::path& p) { return file_io::read_file(p); }

    fs::path dir;
    fs::path tmp;
    std::optional<std::string> saved;
};

// Turns a refusal into its text so that it can be compared. Only a ValueError is caught: another
// exception leaves the function and fails the test.
std::string message_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const ValueError& e) {
        return e.what();
    }
    return "(no error)";
}

TEST_F(ImagesFixture, TheSizeLimitIsEightMegabytesInclusive) {
    // Bytes that are no picture are let through by the header check, so the length alone decides
    // here: MAX_IMAGE_BYTES passes, one more byte is refused.
    const auto exact = component_from_file(write("exact.png", std::string(MAX_IMAGE_BYTES, 'x')).string(), "");
    EXPECT_EQ(decoded_bytes(*exact).size(), MAX_IMAGE_BYTES);
    const fs::path big = write("big.png", std::string(MAX_IMAGE_BYTES + 1, 'x'));
    EXPECT_EQ(message_of([&] { component_from_file(big.string(), "x"); }),
              "The selected image is larger than 8 MB. Resize it before embedding it in the "
              "lesson.");
    const fs::path empty = write("empty.png", "");
    EXPECT_EQ(message_of([&] { component_from_file(empty.string(), "x"); }),
              "The selected image file is empty.");
    EXPECT_THROW(component_from_file((dir / "missing.png").string(), "x"), std::system_error);
}

std::string be32(std::uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 8), static_cast<char>(v)};
}

// Ends after the header chunk, whose 13 bytes are width, height and five more. There is no pixel
// data and the checksum is zero, so a size read from it can come from the header alone.
std::string png(std::uint32_t w, std::uint32_t h) {
    return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + be32(w) + be32(h) +
           std::string("\x08\x02\x00\x00\x00", 5) + be32(0);
}

using testing::le_bytes;

// An icon whose one entry says 256 × 256 and whose own bitmap header says far more.
std::string vast_icon() {
    // The entry's width and height bytes are 0, which an icon reads as 256. The bitmap starts at
    // 22, after 6 bytes of file header and 16 of entry, and gives 30000 × 60000. The check expects
    // that product, 1,800,000,000 pixels, so the entry's claim is not what counts.
    return std::string("\0\0\1\0", 4) + le_bytes(1, 2) + std::string(4, '\0') + le_bytes(1, 2) +
           le_bytes(32, 2) + le_bytes(40, 4) + le_bytes(22, 4) + le_bytes(40, 4) +
           le_bytes(30000, 4) + le_bytes(60000, 4) + le_bytes(1, 2) + le_bytes(32, 2) +
           std::string(24, '\0');
}

std::string pcx(std::uint16_t w, std::uint16_t h) {
    // PCX stores the corners of the picture, not its size, so a width of 20000 is written as 0 to
    // 19999. The zeros fill the header to 128 bytes.
    return std::string("\x0A\x05\x01\x08", 4) + le_bytes(0, 4) + le_bytes(w - 1, 2) +
           le_bytes(h - 1, 2) + std::string(116, '\0');
}

std::string iff(std::uint16_t w, std::uint16_t h) {
    const auto be16 = [](std::uint16_t v) { return be32(v).substr(2); };
    // The outer 32 counts what follows it: 4 bytes of ILBM, 8 of chunk name and length, and 20 of
    // BMHD. The 20 are two sizes of two bytes and 16 zeros.
    return "FORM" + be32(32) + "ILBM" + "BMHD" + be32(20) + be16(w) + be16(h) +
           std::string(16, '\0');
}

// The size declared in each format the toolkit decodes is read before anything decodes it, by
// each of the toolkit's handlers that would take the bytes.
TEST(ImageHeaders, EveryFormatTheToolkitDecodesIsCheckedByItsHeaders) {
    // A JPEG with a metadata segment before its frame header.
    const std::string jpeg = std::string("\xFF\xD8\xFF\xE0\x00\x04" "ab" "\xFF\xC0\x00\x11\x08", 13) +
                             std::string("\x65\x90\x65\x90", 4) + std::string(12, '\0');
    const std::string vast_tiff = testing::packbits_tiff(20000, 20000);
    // pixels is empty where no size is reported. The cap is inclusive: 8192 × 16384 = 134,217,728
    // still fits. GIF frames are added up, so three of 8000 × 8000 make 192,000,000 and are too
    // many although one has 64,000,000. The BMP's height of -30000 counts by its amount, giving
    // 900,000,000.
    const struct {
        const char* name;
        std::string bytes;
        PictureCheck check;
        std::optional<std::uint64_t> pixels;
    } cases[] = {
        {"PNG", png(640, 480), PictureCheck::fits, 640u * 480u},
        {"vast PNG", png(26000, 26000), PictureCheck::too_many_pixels, 676'000'000u},
        {"PNG at the cap", png(8192, 16384), PictureCheck::fits, MAX_IMAGE_PIXELS},
        {"vast JPEG", jpeg, PictureCheck::too_many_pixels, 676'000'000u},
        {"GIF screen alone", std::string("GIF89a\x10\x00\x20\x00", 10), PictureCheck::fits, 512u},
        {"GIF of one vast frame", testing::vast_frame_gif(20000, 20000),
         PictureCheck::too_many_pixels, 400'000'000u},
        {"GIF of frames each within the cap", testing::vast_frame_gif(8000, 8000, 3),
         PictureCheck::too_many_pixels, 192'000'000u},
        {"vast BMP", "BM" + std::string(16, '\0') + le_bytes(30000, 4) + le_bytes(static_cast<std::uint32_t>(-30000), 4),
         PictureCheck::too_many_pixels, 900'000'000u},
        {"TIFF", testing::packbits_tiff(100, 50), PictureCheck::fits, 5000u},
        {"vast TIFF", vast_tiff, PictureCheck::too_many_pixels, 400'000'000u},
        {"vast TIFF named by big-endian header", "MM" + std::string("\0\x2A\0\0\0\x08\0\x02", 8) +
                                                     std::string("\x01\x00\0\x04\0\0\0\x01\0\0\x4E\x20", 12) +
                                                     std::string("\x01\x01\0\x03\0\0\0\x01\x4E\x20\0\0", 12) +
                                                     std::string(4, '\0'),
         PictureCheck::too_many_pixels, 400'000'000u},
        {"TIFF cut short", vast_tiff.substr(0, 20), PictureCheck::unreadable_size, std::nullopt},
        {"vast TGA", testing::rle_tga(12000, 12000), PictureCheck::too_many_pixels, 144'000'000u},
        {"TGA", testing::rle_tga(100, 100), PictureCheck::fits, 10000u},
        {"icon of a vast bitmap", vast_icon(), PictureCheck::too_many_pixels, 1'800'000'000u},
        {"vast PCX", pcx(20000, 20000), PictureCheck::too_many_pixels, 400'000'000u},
        {"vast IFF", iff(20000, 20000), PictureCheck::too_many_pixels, 400'000'000u},
        {"PNM", "P6\n10 10\n255\n" + std::string(300, '\0'), PictureCheck::format_not_shown,
         std::nullopt},
        {"XPM", "/* XPM */\nstatic const char* x[] = {\"1 1 1 1\", \"a c #000000\", \"a\"};\n",
         PictureCheck::format_not_shown, std::nullopt},
        {"PNG cut short", png(1, 1).substr(0, 20), PictureCheck::unreadable_size, std::nullopt},
        {"no picture", "not an image", PictureCheck::fits, std::nullopt},
        // Read as the decoders read them.
        {"vast JPEG behind FF 00", testing::jpeg_behind_stuffed_zero(16000, 16000),
         PictureCheck::too_many_pixels, 256'000'000u},
        {"JPEG behind fill bytes", std::string("\xFF\xD8\xFF\xFF\xFF\xC0\x00\x11\x08", 9) +
                                       std::string("\x3E\x80\x3E\x80", 4) + std::string(12, '\0'),
         PictureCheck::too_many_pixels, 256'000'000u},
        {"vast GIF behind its control block", testing::gif_frame_behind_control_block(16000, 16000),
         PictureCheck::too_many_pixels, 256'000'000u},
        {"GIF frames behind full frames", testing::gif_hidden_frames(11000, 11000, 2),
         PictureCheck::too_many_pixels, 242'000'000u},
        {"GIF of code size 12", testing::gif_of_code_size(12), PictureCheck::unreadable_size,
         std::nullopt},
        {"GIF cut in its codes", testing::gif_cut_in_its_codes(), PictureCheck::unreadable_size,
         std::nullopt},
        {"TIFF signature of three bytes", "II*\x01" + le_bytes(8, 4) + le_bytes(1, 2) +
                                              le_bytes(256, 2) + le_bytes(3, 2) + le_bytes(1, 4) +
                                              le_bytes(1, 4) + le_bytes(0, 4),
         PictureCheck::unreadable_size, std::nullopt},
        {"TIFF of two bytes", "MM", PictureCheck::unreadable_size, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(check_picture(c.bytes), c.check);
        EXPECT_EQ(declared_pixels(c.bytes), c.pixels);
        // Bytes of no known format fit, while a known format with an unreadable size does not, so
        // this is stricter than asking whether a size above the cap was found.
        EXPECT_EQ(within_pixel_cap(c.bytes), c.check == PictureCheck::fits);
    }
}

TEST_F(ImagesFixture, WhatCannotBeAnImageIsRefusedBeforeItIsRead) {
    // A vast picture in each format whose header a quick look might pass over, under a name
    // that says nothing of its format.
    for (const std::string& vast :
         {png(26000, 26000) + std::string(82'000, '\0'), testing::packbits_tiff(20000, 20000),
          testing::vast_frame_gif(20000, 20000), testing::rle_tga(12000, 12000)}) {
        const fs::path file = write("vast.png", vast);
        EXPECT_EQ(message_of([&] { component_from_file(file.string(), "x"); }),
                  "The selected image has more than 134 million pixels. Resize it before "
                  "embedding it in the lesson.")
            << vast.substr(0, 4);
    }
    // One whose size cannot be read is embedded: the board shows that it is unavailable.
    EXPECT_NO_THROW(component_from_file(write("odd.ppm", "P6\n1 1\n255\nabc").string(), "x"));
    // A device without an end and a pipe without a writer: neither is opened for long.
    const fs::path fifo = dir / "pipe.png";
    // Opening a pipe to read normally waits for a writer, so a check made after such an open would
    // hang the test. ASSERT ends the test if no pipe was made, since the loop would then meet a
    // missing file and another error.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const fs::path& path : {fs::path("/dev/zero"), fifo}) {
        EXPECT_EQ(message_of([&] { component_from_file(path.string(), "x"); }),
                  "The selected image is not a regular file.")
            << path;
    }
}

TEST_F(ImagesFixture, TheComponentCarriesTheFileAndItsNames) {
    const std::string bytes("\x89PNG\r\n\x1a\n\0\xff", 10);
    const fs::path file = write("Photo.Of.Leaf.PNG", bytes);
    // The three spaces count as no description, so the file name without its last extension takes
    // the place. COVER is matched without regard to case.
    auto image = component_from_file(file.string(), "   ", "COVER");
    EXPECT_EQ(image->source_name, "Photo.Of.Leaf.PNG");
    EXPECT_EQ(image->alt_text, "Photo.Of.Leaf");
    EXPECT_EQ(image->fit_mode_text(), "cover");
    EXPECT_EQ(image->data_base64.str(), "iVBORw0KGgoA/w==");
    EXPECT_EQ(decoded_bytes(*image), bytes);
    EXPECT_EQ(image->id.size(), 10u);

    auto trimmed = component_from_file(file.string(), "  A leaf\t\n", "sideways");
    EXPECT_EQ(trimmed->alt_text, "A leaf");
    EXPECT_EQ(trimmed->fit_mode_text(), "contain");
    EXPECT_NE(trimmed->id, image->id);
}

TEST_F(ImagesFixture, DamagedTextIsRefusedWithOneMessage) {
    // These cover stray white space, missing or misplaced padding, text after the padding, bytes
    // outside ASCII and the - and _ of the URL alphabet. A lenient decoder would take some of
    // them.
    for (const char* bad : {"YQ==\n", "YQ =", "YQ=", "Y!==", "a===", "ab=c", "YQ==YQ==", "====",
                            "YQ\xc3\xa9", "YQ-_"}) {
        SCOPED_TRACE(bad);
        ImageComponent image{std::string(bad)};
        try {
            decoded_bytes(image);
            ADD_FAILURE() << "accepted";
        } catch (const ValueError& e) {
            EXPECT_STREQ(e.what(), "Embedded image data is damaged.");
            // rethrow_if_nested() does nothing when no inner exception is held, so this also fails
            // if the cause was dropped on the way.
            EXPECT_THROW(std::rethrow_if_nested(e), ValueError);  // the decoding error inside
        }
        EXPECT_EQ(message_of([&] { cached_image_path(image); }),
                  "Embedded image data is damaged.");
    }
    EXPECT_EQ(decoded_bytes(ImageComponent(std::string("YWI="))), "ab");
    EXPECT_EQ(decoded_bytes(ImageComponent(std::string(""))), "");
}

TEST_F(ImagesFixture, EveryByteComesBackWhateverThePadding) {
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all.push_back(static_cast<char>(b));
    }
    // One byte needs == as padding, two need = and three need none; 4 and 256 leave one byte over
    // and 255 leaves none.
    for (const std::size_t length : {std::size_t{1}, std::size_t{2}, std::size_t{3},
                                     std::size_t{4}, std::size_t{255}, std::size_t{256}}) {
        // The tail is taken, so short texts hold the high bytes, as in FF for length 1, where a
        // slip with signed char would show.
        const std::string bytes = all.substr(all.size() - length);
        SCOPED_TRACE(length);
        const wxString text = wxBase64Encode(bytes.data(), bytes.size());
        EXPECT_EQ(decoded_bytes(ImageComponent(text.utf8_string())), bytes);
    }
}

TEST_F(ImagesFixture, CacheNamesComeFromTheDigestAndTheExtension) {
    struct Case {
        const char* source_name;
        const char* extension;
    };
    // SHA-256 of "ab" starts fb8e20fc2e4c3f248c60.
    for (const Case& c : {Case{"leaf.JPEG", ".jpeg"}, Case{"a.Tiff", ".tiff"},
                          Case{"scan.webp", ".img"}, Case{"noextension", ".img"},
                          Case{".png", ".img"}, Case{"photo.", ".img"}}) {
        SCOPED_TRACE(c.source_name);
        // YWI= is base64 for ab. The name is the first 20 hex digits of the digest of those
        // decoded bytes, so source_name adds the extension and nothing else.
        ImageComponent image(std::string("YWI="), Fields{{"source_name", c.source_name}});
        const fs::path p = file_io::path_from_text(cached_image_path(image));
        EXPECT_EQ(p.parent_path(), tmp / "lumora_images");
        EXPECT_EQ(p.filename().string(), std::string("fb8e20fc2e4c3f248c60") + c.extension);
        EXPECT_EQ(read(p), "ab");
    }
    const fs::path empty = cached_image_path(ImageComponent(std::string(""), Fields{{"source_name", "x.png"}}));
    EXPECT_EQ(empty.filename().string(), "e3b0c44298fc1c149afb.png");
    EXPECT_EQ(fs::file_size(empty), 0u);
}

TEST_F(ImagesFixture, TheCacheFolderIsPrivate) {
    ImageComponent image(std::string("YWI="));
    cached_image_path(image);
    struct stat info {};
    // lstat() does not follow links, so a link to a private folder would not pass as the folder.
    ASSERT_EQ(::lstat((tmp / "lumora_images").c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // A folder left readable by others is closed again.
    ::chmod((tmp / "lumora_images").c_str(), 0755);
    // The picture is already cached, so the mode must be set right on a plain reuse too, not just
    // when a file is written.
    cached_image_path(image);
    ASSERT_EQ(::lstat((tmp / "lumora_images").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(ImagesFixture, ALinkInPlaceOfTheCacheFolderIsNotFollowed) {
    const fs::path elsewhere = dir / "elsewhere";
    fs::create_directories(elsewhere);
    // The link is made before the first cache call, so the name is taken when the folder would be
    // created. A plain create that accepts an existing directory would go through it.
    fs::create_directory_symlink(elsewhere, tmp / "lumora_images");
    EXPECT_THROW(cached_image_path(ImageComponent(std::string("YWI="))), std::system_error);
    EXPECT_TRUE(fs::is_empty(elsewhere));
}

TEST_F(ImagesFixture, AFileFoundAtTheTargetIsUsedOnlyWithTheRightContent) {
    ImageComponent image(std::string("YWI="), Fields{{"source_name", "a.png"}});
    const fs::path p = cached_image_path(image);
    EXPECT_EQ(cached_image_path(image), p.string());

    std::ofstream(p, std::ios::binary) << "planted";
    EXPECT_EQ(cached_image_path(image), p.string());
    EXPECT_EQ(read(p), "ab");
    // A check of the length alone would accept these two bytes in place of ab, so the content
    // itself has to be compared.
    std::ofstream(p, std::ios::binary) << "xy";  // the same size
    cached_image_path(image);
    EXPECT_EQ(read(p), "ab");


    // A link planted at the target is replaced, and what it pointed at is left alone.
    const fs::path victim = write("victim", "keep me");
    fs::remove(p);
    // Opening this path for writing would follow the link and overwrite the victim, so the file
    // has to be put in place under its name instead.
    fs::create_symlink(victim, p);
    cached_image_path(image);
    EXPECT_FALSE(fs::is_symlink(p));
    EXPECT_EQ(read(p), "ab");
    EXPECT_EQ(read(victim), "keep me");

    fs::remove(p);
    cached_image_path(image);
    EXPECT_EQ(read(p), "ab");
    // Nothing is left under a temporary name.
    EXPECT_EQ(std::distance(fs::directory_iterator(p.parent_path()), fs::directory_iterator()), 1);
}

TEST_F(ImagesFixture, ALargeFileDifferingOnlyInItsLastByteIsWrittenAgain) {
    std::string text;
    // Four characters decode to three bytes, so 30,000 repeats give 90,000.
    for (int i = 0; i < 30000; ++i) text += "QUFB";  // 90,000 times "A", read in pieces
    const fs::path large = cached_image_path(ImageComponent(text));
    const std::string content(90000, 'A');
    ASSERT_EQ(read(large), content);
    // 89,999 matching bytes and a wrong last one: a comparison that stops after the first piece,
    // or that drops the last short one, would keep the bad file.
    std::ofstream(large, std::ios::binary) << content.substr(0, 89999) << 'B';
    EXPECT_EQ(cached_image_path(ImageComponent(text)), large.string());
    EXPECT_EQ(read(large), content);
}

// Bytes go to the one decoder their signature names, and only of a format the image chooser
// offers or the image cache names: a TGA, a PCX or an IFF that the toolkit decodes is not
// decoded, and bytes that one decoder refuses are not tried by the next.
TEST(DecodePicture, OnlyTheDecoderTheSignatureNamesDecodes) {
    wxImage picture(30, 20);
    picture.SetRGB(wxRect(0, 0, 30, 20), 10, 200, 30);
    const auto saved = [&](wxBitmapType type) {
        wxImage image = picture;
        // A GIF stores indexes into a palette, so the picture's one colour is given as a palette
        // of one entry, on a copy that leaves the other formats as they are.
        if (type == wxBITMAP_TYPE_GIF) {
            const unsigned char r[] = {10}, g[] = {200}, b[] = {30};
            image.SetPalette(wxPalette(1, r, g, b));
        }
        wxMemoryOutputStream out;
        EXPECT_TRUE(image.SaveFile(out, type)) << type;
        std::string bytes(out.GetSize(), '\0');
        out.CopyTo(bytes.data(), bytes.size());
        return bytes;
    };
    for (const wxBitmapType type : {wxBITMAP_TYPE_PNG, wxBITMAP_TYPE_JPEG, wxBITMAP_TYPE_GIF,
                                    wxBITMAP_TYPE_BMP, wxBITMAP_TYPE_TIFF, wxBITMAP_TYPE_ICO}) {
        SCOPED_TRACE(type);
        const std::optional<wxImage> image = decode_picture(saved(type));
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(image->GetSize(), wxSize(30, 20));
        EXPECT_NEAR(image->GetGreen(15, 10), 200, 8);
    }
    wxLogNull quiet;
    for (const std::string& shown_nowhere :
         {testing::rle_tga(100, 100), saved(wxBITMAP_TYPE_PCX), testing::iff_of_width_zero(),
          testing::icon_taken_for_tga()}) {
        EXPECT_FALSE(decode_picture(shown_nowhere).has_value()) << shown_nowhere.substr(0, 4);
    }
    // The stream reads this buffer without copying it, so the bytes need a name that outlives the
    // stream.
    const std::string tga_bytes = testing::rle_tga(100, 100);
    wxMemoryInputStream tga(tga_bytes.data(), tga_bytes.size());
    EXPECT_TRUE(wxImage().LoadFile(tga, wxBITMAP_TYPE_ANY));  // what the toolkit alone would do
}

}  // namespace
}  // namespace lumora
