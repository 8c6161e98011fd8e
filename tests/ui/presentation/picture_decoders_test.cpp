// The board's pictures as the decoders hand them over: a decoder that stops costs its picture
// within the watchdog while the window answers, a phone's photo is drawn upright, and an OS/2
// bitmap is drawn.
#include <signal.h>

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/base64.h>

#include "services/storage/image_decoding.h"
#include "support/crafted_pictures.h"
#include "support/settle.h"
#include "support/turned_pictures.h"
#include "ui/presentation/board_canvas.h"
#include "ui/presentation/canvas_support.h"

namespace lumora {
namespace {

using testing::CanvasFrame;
using testing::has_colour;
using testing::placed;
using testing::Rgb;

std::string base64_of(const std::string& bytes) {
    return wxBase64Encode(bytes.data(), bytes.size()).utf8_string();
}

// A picture of noise, which no compression shrinks: as a PNG, megabytes, far past what a socket
// holds at once.
wxImage noise(int width, int height) {
    wxImage image(width, height);
    unsigned char* p = image.GetData();
    unsigned state = 12345;
    for (int i = 0; i < width * height * 3; ++i) {
        state = state * 1103515245u + 12345u;
        p[i] = static_cast<unsigned char>(state >> 24);
    }
    return image;
}

// A picture of one colour, saved in the format.
std::string solid_picture(Rgb colour, wxSize size, wxBitmapType type) {
    wxImage solid(size);
    solid.SetRGB(wxRect(size), static_cast<unsigned char>(colour.r),
                 static_cast<unsigned char>(colour.g), static_cast<unsigned char>(colour.b));
    return testing::saved(solid, type);
}

// The colour a picture that cannot be shown leaves in its box: its notice.
const Rgb NOTICE{160, 0, 0};

// A box of a drawn board and what it must show: a picture's one colour over the whole box
// (but its edge), or the notice somewhere in it.
using BoxColour = std::pair<wxRect, Rgb>;

void expect_drawn(const wxImage& drawn, const std::vector<BoxColour>& expected) {
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& [box, colour] = expected[i];
        if (colour == NOTICE) {
            EXPECT_TRUE(has_colour(drawn, colour, box));
        } else {
            EXPECT_TRUE(testing::all_colour(drawn, colour, wxRect(box).Deflate(2)));
        }
    }
}

bool near(Rgb a, Rgb b) {
    return std::abs(a.r - b.r) < 48 && std::abs(a.g - b.g) < 48 && std::abs(a.b - b.b) < 48;
}

class PictureDecoders : public ::testing::Test {
protected:
    PictureDecoders() : view(wxSize(400, 300), std::make_shared<Board>()) {}

    std::shared_ptr<ImageComponent> image(const std::string& bytes, const wxRect& box,
                                          const char* fit) {
        return std::make_shared<ImageComponent>(
            base64_of(bytes), placed(box, size, {{"fit_mode", fit}, {"source_name", "photo.jpg"}}));
    }

    // The board painted as the window paints it, then once every picture is ready.
    wxImage painted_when_ready(std::vector<ComponentPtr> components) {
        view->set_board(std::make_shared<Board>(std::move(components)));
        testing::rendered(view.canvas(), size, false);
        EXPECT_TRUE(testing::settled_when([&] { return !view->preparing_pictures(); }));
        return testing::rendered(view.canvas(), size, false);
    }

    // Box i of a grid of columns x rows over the canvas, two pixels in from its cell.
    wxRect grid_box(int i, int columns, int rows) const {
        const int width = size.GetWidth() / columns;
        const int height = size.GetHeight() / rows;
        return {(i % columns) * width + 2, (i / columns) * height + 2, width - 4, height - 4};
    }

    CanvasFrame<> view;
    const wxSize size = view->GetClientSize();
};

// The decoder that would decode the next picture is stopped, and the picture is more than its
// socket holds: the window goes on answering while the picture waits, the watchdog ends the
// decoder, the picture's place says it is unavailable, and the next picture is drawn by a
// decoder started in its place.
TEST_F(PictureDecoders, AStoppedDecoderEndsInImageUnavailableWhileTheWindowAnswers) {
    const wxRect box(40, 40, 200, 150);
    ASSERT_TRUE(decoded_pixels(testing::saved(wxImage(9, 9), wxBITMAP_TYPE_PNG)));
    const int next = picture_decoder_pid();
    ASSERT_GT(next, 0);
    const std::string large = testing::saved(noise(1200, 900), wxBITMAP_TYPE_PNG);
    ASSERT_GT(large.size(), std::size_t{3} << 20);
    ASSERT_EQ(::kill(next, SIGSTOP), 0);
    {
        DecoderWatchdog watchdog(std::chrono::seconds(5));
        view->set_board(std::make_shared<Board>(
            std::vector<ComponentPtr>{image(large, box, "stretch")}));
        testing::rendered(view.canvas(), size, false);
        ASSERT_TRUE(view->preparing_pictures());
        bool answered = false;
        bool still_waiting = false;
        view.frame().CallAfter([&] {
            answered = true;
            still_waiting = view->preparing_pictures();
        });
        EXPECT_TRUE(testing::settled_when([&] { return answered; }));
        EXPECT_TRUE(still_waiting);
        ASSERT_TRUE(testing::settled_when([&] { return !view->preparing_pictures(); }));
    }
    ::kill(next, SIGCONT);
    const wxImage drawn = testing::rendered(view.canvas(), size, false);
    EXPECT_TRUE(has_colour(drawn, NOTICE, box));
    wxImage green(20, 20);
    green.SetRGB(wxRect(0, 0, 20, 20), 0, 255, 0);
    const wxImage after =
        painted_when_ready({image(testing::saved(green, wxBITMAP_TYPE_PNG), box, "stretch")});
    EXPECT_EQ(testing::pixel(after, 140, 115), (Rgb{0, 255, 0}));
    EXPECT_NE(picture_decoder_pid(), next);
}

// A picture that ends the decoder meeting it is asked for once in the lesson: drawn again at
// another size, on the other canvas, or from another copy of its text, it shows its notice and
// no decoder is asked for it (the one that served last is still the one serving).
TEST_F(PictureDecoders, APictureThatEndedADecoderIsNeverAskedForAgain) {
    const wxRect box(40, 40, 200, 150);
    auto ender = image(testing::height_zero_bitmap(), box, "stretch");
    EXPECT_TRUE(has_colour(painted_when_ready({ender}), NOTICE, box));
    ASSERT_EQ(picture_decoder_pid(), 0);
    wxImage blue(20, 20);
    blue.SetRGB(wxRect(0, 0, 20, 20), 0, 0, 255);
    painted_when_ready({image(testing::saved(blue, wxBITMAP_TYPE_PNG), box, "stretch")});
    const int serving = picture_decoder_pid();
    ASSERT_GT(serving, 0);

    ender->height *= 0.5;
    const wxRect half(box.x, box.y, box.width, box.height / 2);
    EXPECT_TRUE(has_colour(painted_when_ready({ender}), NOTICE, half));
    EXPECT_EQ(picture_decoder_pid(), serving) << "another size";

    CanvasFrame<> other(wxSize(400, 300), std::make_shared<Board>(std::vector<ComponentPtr>{ender}));
    testing::rendered(other.canvas(), size, false);
    EXPECT_TRUE(testing::settled_when([&] { return !other->preparing_pictures(); }));
    EXPECT_TRUE(has_colour(testing::rendered(other.canvas(), size, false), NOTICE, half));
    EXPECT_EQ(picture_decoder_pid(), serving) << "the other canvas";

    auto copy = image(testing::height_zero_bitmap(), box, "stretch");
    ASSERT_NE(copy->data_base64.buffer(), ender->data_base64.buffer());
    EXPECT_TRUE(has_colour(painted_when_ready({copy}), NOTICE, box));
    EXPECT_EQ(picture_decoder_pid(), serving) << "another copy of its text";
}

// A board of many pictures at once, among them two that end the decoder meeting them (each a
// picture of its own, never met before): every other picture is drawn in its own box, and
// each of the two shows its notice.
TEST_F(PictureDecoders, ABoardOfManyPicturesIsDrawnWholeAndAnEnderCostsOnlyItself) {
    static int ender_width = 7001;  // a width no other test's ender has
    constexpr int COLUMNS = 8;
    constexpr int ROWS = 5;
    std::vector<ComponentPtr> components;
    std::vector<BoxColour> expected;
    for (int i = 0; i < COLUMNS * ROWS; ++i) {
        const wxRect box = grid_box(i, COLUMNS, ROWS);
        if (i == 11 || i == 28) {
            components.push_back(image(testing::bitmap_file(ender_width++, 0, 24, 0, 0, "",
                                                            std::string(4, '\x00')),
                                       box, "stretch"));
            expected.push_back({box, NOTICE});
            continue;
        }
        const Rgb colour{(i * 37) % 200, (i * 71) % 200, 255 - (i * 5) % 200};
        components.push_back(image(
            solid_picture(colour, wxSize(16, 12), i % 2 ? wxBITMAP_TYPE_PNG : wxBITMAP_TYPE_BMP),
            box, "stretch"));
        expected.push_back({box, colour});
    }
    expect_drawn(painted_when_ready(std::move(components)), expected);
}

// The same many pictures, never decoded before, asked for by two canvases at once, the second
// closed while its pictures still wait for workers: the first draws every picture in its own
// box, and a third canvas drawing them afterwards draws every one too.
TEST_F(PictureDecoders, PicturesAskedForByTwoCanvasesAreAllDrawnThoughOneCloses) {
    constexpr int COLUMNS = 8;
    constexpr int ROWS = 6;
    std::vector<ComponentPtr> components;
    std::vector<BoxColour> expected;
    for (int i = 0; i < COLUMNS * ROWS; ++i) {
        const wxRect box = grid_box(i, COLUMNS, ROWS);
        const Rgb colour{(i * 53) % 200, 40 + (i * 29) % 200, (i * 17) % 200};
        // A size of its own: no decode kept from another test.
        components.push_back(image(solid_picture(colour, wxSize(40 + i, 30),
                                                 i % 3 ? wxBITMAP_TYPE_PNG : wxBITMAP_TYPE_BMP),
                                   box, "stretch"));
        expected.push_back({box, colour});
    }
    const auto board = std::make_shared<Board>(components);
    view->set_board(board);
    testing::rendered(view.canvas(), size, false);
    {
        CanvasFrame<> closing(wxSize(400, 300), board);
        testing::rendered(closing.canvas(), size, false);
    }
    ASSERT_TRUE(testing::settled_when([&] { return !view->preparing_pictures(); }));
    expect_drawn(testing::rendered(view.canvas(), size, false), expected);
    CanvasFrame<> third(wxSize(400, 300), board);
    testing::rendered(third.canvas(), size, false);
    ASSERT_TRUE(testing::settled_when([&] { return !third->preparing_pictures(); }));
    expect_drawn(testing::rendered(third.canvas(), size, false), expected);
}

// A photo stored on its side, top half red and bottom half blue, whose Exif segment says a
// quarter turn clockwise shows it upright: drawn standing, its blue half on the left.
TEST_F(PictureDecoders, APhotoIsDrawnAsItsExifOrientationSays) {
    wxImage stored(64, 32);
    stored.SetRGB(wxRect(0, 0, 64, 16), 255, 0, 0);
    stored.SetRGB(wxRect(0, 16, 64, 16), 0, 0, 255);
    const wxRect box(100, 50, 100, 100);
    const wxImage drawn =
        painted_when_ready({image(testing::jpeg_turned(stored, 6), box, "contain")});
    // Half as wide as tall, in the middle of its box.
    EXPECT_EQ(testing::pixel(drawn, 110, 100), testing::WHITE);
    EXPECT_TRUE(near(testing::pixel(drawn, 135, 60), {0, 0, 255}));
    EXPECT_TRUE(near(testing::pixel(drawn, 135, 140), {0, 0, 255}));
    EXPECT_TRUE(near(testing::pixel(drawn, 165, 60), {255, 0, 0}));
    EXPECT_TRUE(near(testing::pixel(drawn, 165, 140), {255, 0, 0}));
    EXPECT_EQ(testing::pixel(drawn, 190, 100), testing::WHITE);
}

TEST_F(PictureDecoders, AnOs2BitmapIsDrawn) {
    const wxRect box(100, 50, 100, 60);
    const wxImage drawn =
        painted_when_ready({image(testing::os2_bitmap(5, 3, 0, 0, 255), box, "stretch")});
    EXPECT_TRUE(testing::all_colour(drawn, {0, 0, 255}, wxRect(110, 60, 80, 40)));
}

}  // namespace
}  // namespace lumora
