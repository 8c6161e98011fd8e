#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <wx/log.h>

#include "platform/file_io.h"
#include "services/storage/persistence.h"
#include "services/storage/embedded_images.h"
#include "services/storage/image_decoding.h"
#include "support/bounded_child.h"
#include "support/crafted_pictures.h"
#include "support/settle.h"
#include "ui/presentation/canvas_figures.h"
#include "ui/presentation/board_canvas.h"
#include "support/test_env.h"
#include "ui/presentation/canvas_support.h"
#include "ui/presentation/answering_wait.h"

namespace lumora {
namespace {

using testing::all_colour;
using testing::CanvasFrame;
using testing::has_colour;
using testing::pixel;
using testing::placed;
using testing::png_base64;
using testing::Rgb;
using testing::WHITE;

const wxSize SURFACE(800, 450);
constexpr Rgb RED{255, 0, 0};
constexpr Rgb BLUE{0, 0, 255};
constexpr Rgb GREEN{0, 255, 0};

// Every message the toolkit would log.
class RecordingLog : public wxLog {
public:
    std::vector<wxString> messages;

protected:
    void DoLogTextAtLevel(wxLogLevel, const wxString& msg) override { messages.push_back(msg); }
};

class DrawImage : public ::testing::Test {
protected:
    DrawImage() : view(wxSize(400, 300), std::make_shared<Board>()) {}

    std::shared_ptr<ImageComponent> image(const std::string& data, const wxRect& rect,
                                          const char* fit = "contain") {
        return std::make_shared<ImageComponent>(
            data, placed(rect, SURFACE, {{"fit_mode", fit}, {"source_name", "picture.png"}}));
    }

    wxImage draw(std::vector<ComponentPtr> components) {
        view->set_board(std::make_shared<Board>(std::move(components)));
        return view->render_bitmap(SURFACE.GetWidth(), SURFACE.GetHeight()).ConvertToImage();
    }

    const std::string wide = png_base64(400, 200, RED, BLUE);
    CanvasFrame<> view;
};

TEST_F(DrawImage, FitModesScaleAndCentreThePicture) {
    const wxRect box(100, 100, 100, 100);
    const wxImage contain = draw({image(wide, box, "contain")});
    EXPECT_TRUE(all_colour(contain, WHITE, wxRect(100, 100, 100, 25)));
    EXPECT_TRUE(all_colour(contain, RED, wxRect(102, 127, 46, 46)));
    EXPECT_TRUE(all_colour(contain, BLUE, wxRect(152, 127, 46, 46)));
    EXPECT_TRUE(all_colour(contain, WHITE, wxRect(100, 175, 100, 25)));

    // Cover shows the middle half, cut at the rectangle.
    const wxImage cover = draw({image(wide, box, "cover")});
    EXPECT_TRUE(all_colour(cover, RED, wxRect(100, 100, 48, 100)));
    EXPECT_TRUE(all_colour(cover, BLUE, wxRect(152, 100, 48, 100)));
    EXPECT_TRUE(all_colour(cover, WHITE, wxRect(40, 100, 60, 100)));
    EXPECT_TRUE(all_colour(cover, WHITE, wxRect(200, 100, 60, 100)));

    const wxImage stretch = draw({image(wide, box, "stretch")});
    EXPECT_TRUE(all_colour(stretch, RED, wxRect(100, 100, 48, 100)));
    EXPECT_TRUE(all_colour(stretch, BLUE, wxRect(152, 100, 48, 100)));
}

// A long strip covering its box would be scaled wider than anything the toolkit draws on: the
// middle the box shows is drawn all the same, cut at the box as any other.
TEST_F(DrawImage, AStripCoveringItsBoxShowsItsMiddle) {
    const wxRect box(100, 100, 200, 200);
    std::vector<std::string> missing;
    view->set_board(std::make_shared<Board>(
        std::vector<ComponentPtr>{image(png_base64(8000, 20, RED, BLUE), box, "cover")}));
    const wxImage drawn =
        view->render_bitmap(SURFACE.GetWidth(), SURFACE.GetHeight(), &missing).ConvertToImage();
    EXPECT_TRUE(all_colour(drawn, RED, wxRect(100, 100, 80, 200)));
    EXPECT_TRUE(all_colour(drawn, BLUE, wxRect(220, 100, 80, 200)));
    EXPECT_TRUE(all_colour(drawn, WHITE, wxRect(0, 0, 800, 98)));
    EXPECT_TRUE(all_colour(drawn, WHITE, wxRect(302, 100, 498, 200)));
    EXPECT_TRUE(missing.empty());
}

TEST_F(DrawImage, DataThatIsNoPictureShowsANoticeAndLogsNothing) {
    RecordingLog* log = new RecordingLog;
    wxLog* previous = wxLog::SetActiveTarget(log);
    const wxRect box(100, 100, 300, 100);
    const std::string not_base64 = "@@not base64@@";
    const std::string not_a_picture = "aGVsbG8gd29ybGQ=";  // "hello world"
    for (const std::string& data : {not_base64, not_a_picture, std::string()}) {
        const wxImage drawn = draw({image(data, box)});
        EXPECT_TRUE(has_colour(drawn, {160, 0, 0}, wxRect(108, 108, 200, 30))) << data;
        EXPECT_TRUE(all_colour(drawn, WHITE, wxRect(0, 0, 800, 100))) << data;
    }
    wxLog::FlushActive();
    wxLog::SetActiveTarget(previous);
    EXPECT_TRUE(log->messages.empty());
    delete log;
}

// Bytes the toolkit cannot read are decoded and digested once, not on every paint: the file
// taken away after the first paint is not written again.
TEST_F(DrawImage, DataThatIsNoPictureIsTriedOnce) {
    wxLogNull quiet;
    auto picture = image("aGVsbG8gd29ybGQ=", wxRect(100, 100, 300, 100));
    draw({picture});
    const std::filesystem::path file = cached_image_path(*picture);
    ASSERT_TRUE(std::filesystem::remove(file));
    picture->x += 0.1;
    const wxImage drawn = draw({picture});
    EXPECT_TRUE(has_colour(drawn, {160, 0, 0}, wxRect(188, 108, 200, 30)));
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(DrawImage, NewDataOnTheSameComponentShowsTheNewPicture) {
    auto picture = image(wide, wxRect(100, 100, 100, 100), "stretch");
    EXPECT_EQ(pixel(draw({picture}), 110, 150), RED);
    picture->data_base64 = png_base64(40, 40, GREEN, GREEN);
    EXPECT_EQ(pixel(draw({picture}), 110, 150), GREEN);
}

TEST_F(DrawImage, MovingReusesTheBitmapAndResizingMakesANewOne) {
    auto picture = image(wide, wxRect(100, 100, 100, 100));
    draw({picture});
    EXPECT_EQ(view->image_cache_size(), 1u);
    picture->x += 0.1;
    EXPECT_EQ(pixel(draw({picture}), 190, 150), RED);
    EXPECT_EQ(view->image_cache_size(), 1u);
    picture->width += 0.1;
    draw({picture});
    EXPECT_EQ(view->image_cache_size(), 2u);
}

TEST_F(DrawImage, TheCacheIsEmptiedWhenItWouldPassFortyOneBitmaps) {
    auto picture = image(wide, wxRect(100, 100, 100, 100));
    for (int i = 0; i < 41; ++i) {
        picture->width = (100.5 + i) / SURFACE.GetWidth();
        draw({picture});
    }
    EXPECT_EQ(view->image_cache_size(), 41u);
    picture->width = 300.0 / SURFACE.GetWidth();
    draw({picture});
    EXPECT_EQ(view->image_cache_size(), 1u);
}

// Paging through boards of pictures as large as the window keeps, of the boards no longer
// shown, the two windows' worth of bitmaps drawn last: paging back onto those draws at once,
// while the first board's bitmap has been let go and is made again.
TEST_F(DrawImage, BitmapsOfOtherBoardsAreKeptUpToTwoDrawings) {
    const wxSize big(1600, 900);
    CanvasFrame<> window(big, std::make_shared<Board>());
    const std::string picture = png_base64(40, 20, RED, BLUE);
    std::vector<BoardPtr> boards;
    for (int b = 0; b < 5; ++b) {
        boards.push_back(std::make_shared<Board>(std::vector<ComponentPtr>{
            std::make_shared<ImageComponent>(
                picture, placed(wxRect(0, 0, 1600, 900), big, {{"fit_mode", "stretch"}}))}));
    }
    const auto page_onto = [&](const BoardPtr& board) {
        window->set_board(board);
        testing::rendered(window.canvas(), big, false);
        return window->preparing_pictures();
    };
    for (const BoardPtr& board : boards) {
        page_onto(board);
        ASSERT_TRUE(testing::settled_when([&] { return !window->preparing_pictures(); }));
        EXPECT_EQ(pixel(testing::rendered(window.canvas(), big, false), 10, 450), RED);
    }
    EXPECT_EQ(window->image_cache_size(), 3u);
    EXPECT_FALSE(page_onto(boards[3]));
    EXPECT_FALSE(page_onto(boards[2]));
    EXPECT_TRUE(page_onto(boards[0]));
    ASSERT_TRUE(testing::settled_when([&] { return !window->preparing_pictures(); }));
}

TEST_F(DrawImage, APictureWhoseCachedFileWentAwayIsWrittenAgain) {
    auto picture = image(wide, wxRect(100, 100, 100, 100), "stretch");
    draw({picture});
    ASSERT_TRUE(std::filesystem::remove(cached_image_path(*picture)));
    picture->height += 0.1;
    EXPECT_EQ(pixel(draw({picture}), 110, 150), RED);
}

// The pictures of a board are decoded side by side: each still lands in its own place and
// order, damaged ones show their notice, and the bytes go to the decoder as the text holds
// them: drawing writes no file to the temporary folder.
TEST_F(DrawImage, ThePicturesOfOneBoardAreEachDrawnInTheirPlace) {
    const char* old_tmpdir = std::getenv("TMPDIR");
    const std::string restore = old_tmpdir ? old_tmpdir : "";
    const std::filesystem::path tmpdir = testing::make_temp_dir("pictures");
    ::setenv("TMPDIR", tmpdir.c_str(), 1);
    wxLogNull quiet;
    const std::string green = png_base64(40, 40, GREEN, GREEN);
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        // New text every round: the same picture in two buffers.
        auto light = std::make_shared<TrafficLightComponent>(
            placed(wxRect(220, 200, 100, 200), SURFACE));
        std::vector<ComponentPtr> board{
            image(wide, wxRect(20, 20, 100, 100), "stretch"),
            image(wide, wxRect(140, 20, 200, 100), "stretch"),
            image("@@not base64@@", wxRect(360, 20, 200, 100)),
            image("aGVsbG8gd29ybGQ=", wxRect(580, 20, 200, 100)),
            image(green, wxRect(20, 200, 300, 200), "stretch"),
            light,
        };
        for (int pass = 0; pass < 2; ++pass) {
            // The second pass draws each picture at a new size from its kept pixels.
            const int grow = pass * 10;
            for (std::size_t i = 0; i < 5; ++i) {
                board[i]->height = (i < 4 ? 100.0 + grow : 200.0 + grow) / SURFACE.GetHeight();
            }
            const wxImage drawn = draw(board);
            EXPECT_EQ(pixel(drawn, 30, 60), RED);
            EXPECT_EQ(pixel(drawn, 110, 60), BLUE);
            EXPECT_EQ(pixel(drawn, 150, 60), RED);
            EXPECT_EQ(pixel(drawn, 330, 60), BLUE);
            EXPECT_TRUE(has_colour(drawn, {160, 0, 0}, wxRect(368, 28, 180, 30)));
            EXPECT_TRUE(has_colour(drawn, {160, 0, 0}, wxRect(588, 28, 180, 30)));
            EXPECT_EQ(pixel(drawn, 100, 300), GREEN);
            // The light is drawn after the picture beneath it.
            EXPECT_NE(pixel(drawn, 270, 300), GREEN);
        }
        EXPECT_TRUE(std::filesystem::is_empty(tmpdir));
    }
    if (old_tmpdir) {
        ::setenv("TMPDIR", restore.c_str(), 1);
    } else {
        ::unsetenv("TMPDIR");
    }
}

TEST_F(DrawImage, TransparentPartsShowWhatLiesBeneath) {
    wxImage clear(20, 20);
    clear.InitAlpha();
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            clear.SetAlpha(x, y, 0);
        }
    }
    wxMemoryOutputStream out;
    clear.SaveFile(out, wxBITMAP_TYPE_PNG);
    std::vector<char> bytes(out.GetSize());
    out.CopyTo(bytes.data(), bytes.size());
    const std::string data = wxBase64Encode(bytes.data(), bytes.size()).utf8_string();
    auto light =
        std::make_shared<TrafficLightComponent>(placed(wxRect(100, 100, 100, 300), SURFACE));
    const wxImage drawn = draw({light, image(data, wxRect(100, 100, 100, 300), "stretch")});
    EXPECT_EQ(pixel(drawn, 110, 150), (Rgb{45, 45, 45}));
}

// The window's paint never waits for a decode: the board is drawn at once, the picture's place
// framed in light grey (not claimed unavailable), and the picture drawn once the decoder has
// it, the canvas asking for that redraw itself. Drawn at the window's own size, as its paint
// draws.
TEST_F(DrawImage, APictureBeingDecodedDoesNotHoldThePaint) {
    const wxSize size = view->GetClientSize();
    auto picture = std::make_shared<ImageComponent>(
        png_base64(61, 31, GREEN, GREEN),
        placed(wxRect(40, 40, 100, 100), size, {{"fit_mode", "stretch"}}));
    auto light = std::make_shared<TrafficLightComponent>(
        placed(wxRect(250, 40, 60, 200), size, {{"state", "red"}}));
    view->set_board(std::make_shared<Board>(std::vector<ComponentPtr>{picture, light}));
    {
        DecodingHold hold;
        const wxImage first = testing::rendered(view.canvas(), size, false);
        EXPECT_TRUE(has_colour(first, {45, 45, 45}, wxRect(250, 40, 60, 200)));
        EXPECT_FALSE(has_colour(first, GREEN, wxRect(40, 40, 100, 100)));
        EXPECT_FALSE(has_colour(first, {160, 0, 0}, wxRect(40, 40, 100, 100)));
        EXPECT_TRUE(has_colour(first, {220, 220, 220}, wxRect(40, 40, 100, 100)));
        EXPECT_TRUE(view->preparing_pictures());
    }
    ASSERT_TRUE(testing::settled_when([&] { return !view->preparing_pictures(); }));
    EXPECT_EQ(pixel(testing::rendered(view.canvas(), size, false), 90, 90), GREEN);
}

// A picture whose job is done while something over part of it is drawn again, before the
// canvas has looked at the job: drawn in that part alone, nothing would draw the rest, and
// the picture must be drawn whole once the canvas has looked.
TEST_F(DrawImage, APictureReadyWhenSomethingOverItIsRedrawnIsDrawnWhole) {
    const wxSize size = view->GetClientSize();
    auto picture = std::make_shared<ImageComponent>(
        png_base64(65, 35, GREEN, GREEN),
        placed(wxRect(20, 20, 360, 260), size, {{"fit_mode", "stretch"}}));
    auto light = std::make_shared<TrafficLightComponent>(
        placed(wxRect(300, 40, 40, 100), size, {{"state", "red"}}));
    auto board = std::make_shared<Board>(std::vector<ComponentPtr>{picture, light});
    view->set_board(board);
    {
        DecodingHold hold;
        testing::rendered(view.canvas(), size, false);
        ASSERT_TRUE(view->pictures_pending(size));
    }
    // No events run here, so the canvas cannot look at the job once it is done.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (view->pictures_pending(size) && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(view->pictures_pending(size));
    light->state = TrafficLightState::Green;
    view->set_board(board);
    testing::rendered(view.canvas(), size, false);
    testing::settle();
    const wxImage drawn = testing::rendered(view.canvas(), size, false);
    EXPECT_EQ(pixel(drawn, 60, 240), GREEN);
    EXPECT_EQ(pixel(drawn, 320, 30), GREEN);
}

// A wait that keeps the window answering (an export, Add image, a lesson opening) shows the
// pictures that are ready meanwhile: the pupils do not watch empty frames until it ends.
TEST_F(DrawImage, APictureReadyWhileTheWindowWaitsAnsweringIsShownDuringTheWait) {
    const wxSize size = view->GetClientSize();
    auto picture = std::make_shared<ImageComponent>(
        png_base64(66, 36, BLUE, BLUE),
        placed(wxRect(0, 0, 400, 300), size, {{"fit_mode", "stretch"}}));
    view->set_board(std::make_shared<Board>(std::vector<ComponentPtr>{picture}));
    {
        DecodingHold hold;
        testing::rendered(view.canvas(), size, false);
        ASSERT_TRUE(view->preparing_pictures());
    }
    bool shown_in_wait = false;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    wait_answering([&] {
        shown_in_wait = !view->preparing_pictures();
        return shown_in_wait || std::chrono::steady_clock::now() >= give_up;
    });
    EXPECT_TRUE(shown_in_wait);
    EXPECT_EQ(pixel(testing::rendered(view.canvas(), size, false), 200, 150), BLUE);
}

// The pictures an export prepared stay for it: told while it waits that the first is ready,
// the canvas does not let go of it for not being the size its window shows, so the export
// draws both without decoding either again (each too large for its pixels to be kept).
TEST_F(DrawImage, PicturesPreparedForAnExportAreTheOnesItDraws) {
    auto first = image(png_base64(4100, 4100, GREEN, GREEN), wxRect(100, 100, 200, 200),
                       "stretch");
    auto later = image(png_base64(5800, 4400, BLUE, BLUE), wxRect(500, 100, 200, 200),
                       "stretch");
    view->set_board(std::make_shared<Board>(std::vector<ComponentPtr>{first, later}));
    testing::rendered(view.canvas(), view->GetClientSize(), false);
    ASSERT_TRUE(testing::settled_when([&] { return !view->preparing_pictures(); }));
    view->prepare_pictures_answering(SURFACE.GetWidth(), SURFACE.GetHeight());
    DecodingHold hold;
    std::vector<std::string> missing;
    const wxImage exported =
        view->render_bitmap(SURFACE.GetWidth(), SURFACE.GetHeight(), &missing).ConvertToImage();
    EXPECT_EQ(pixel(exported, 200, 200), GREEN);
    EXPECT_EQ(pixel(exported, 600, 200), BLUE);
    EXPECT_TRUE(missing.empty());
}

// An export waits for every picture, however long the decoder holds it.
TEST_F(DrawImage, AnExportWaitsForThePicturesBeingDecoded) {
    auto picture = image(png_base64(62, 32, BLUE, BLUE), wxRect(100, 100, 100, 100), "stretch");
    view->set_board(std::make_shared<Board>(std::vector<ComponentPtr>{picture}));
    std::optional<DecodingHold> hold(std::in_place);
    testing::rendered(view.canvas(), view->GetClientSize(), false);
    ASSERT_TRUE(view->preparing_pictures());
    // Let go while the export begins: it finds the picture not ready, and waits.
    std::thread release([&] { hold.reset(); });
    const wxImage exported =
        view->render_bitmap(SURFACE.GetWidth(), SURFACE.GetHeight()).ConvertToImage();
    release.join();
    EXPECT_EQ(pixel(exported, 150, 150), BLUE);
}

// A child forked after this process drew pictures, as a test that bounds its work does, draws
// its own: the parent's workers, busy or not, are not in it.
TEST_F(DrawImage, AChildForkedAfterPicturesWereDrawnDrawsItsOwn) {
    ASSERT_EQ(pixel(draw({image(png_base64(63, 33, RED, RED), wxRect(0, 0, 100, 100),
                                "stretch")}),
                    50, 50),
              RED);
    const auto outcome = testing::run_bounded([&] {
        const wxImage drawn = draw(
            {image(png_base64(64, 34, GREEN, GREEN), wxRect(100, 100, 100, 100), "stretch")});
        return std::string(pixel(drawn, 150, 150) == GREEN ? "drawn" : "not drawn");
    });
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.text, "drawn");
}

// The canvas's loader meets each vast picture in a child with room to decode it (two
// gigabytes, eight seconds): refused from its headers, it is never decoded, and the memory
// barely moves.
TEST(PictureLoad, VastPicturesAreRefusedAtTheCapBeforeTheyAreDecoded) {
    const std::filesystem::path dir = testing::make_temp_dir("vast-pictures");
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"TIFF of 20000 x 20000", testing::packbits_tiff(20000, 20000)},
        {"GIF with one frame of 20000 x 20000", testing::vast_frame_gif(20000, 20000)},
        {"TGA of 12000 x 12000", testing::rle_tga(12000, 12000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Named as a PNG: the bytes decide, not the name.
        const std::filesystem::path file = dir / "picture.png";
        file_io::write_file_synced(file, c.bytes);
        const auto outcome = testing::run_bounded(
            [&] {
                bool loaded = false;
                const std::size_t growth = testing::resident_growth(
                    [&] { loaded = load_picture(file.string()).has_value(); });
                return std::string(loaded ? "loaded" : "refused") +
                       (growth < (std::size_t{100} << 20) ? " within 100 MB" : " past 100 MB");
            },
            std::size_t{2} << 30, 8);
        EXPECT_EQ(outcome.signal, 0);
        EXPECT_EQ(outcome.text, "refused within 100 MB");
    }
}

// A lesson carrying each hostile picture beside a traffic light is opened from its file and its
// board drawn, as a teacher would open and present it, in a child with room for the cap and
// no more (two gigabytes of address space, twenty seconds): the child lives, its memory barely
// moves, the picture's box shows its notice and the light is drawn. The canvas is made before
// the child is, so that the child opens no window of its own on the shared display; the lesson
// is written in the child, whose workers (a fork has none of its parent's) then start there.
TEST(HostilePictures, ALessonOfEachIsOpenedAndDrawnWithinTheCap) {
    const std::filesystem::path dir = testing::make_temp_dir("hostile-pictures");
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"GIF of code size 12", testing::gif_of_code_size(12)},
        {"GIF of code size 30", testing::gif_of_code_size(30)},
        {"GIF cut in its codes", testing::gif_cut_in_its_codes()},
        {"IFF of width 0", testing::iff_of_width_zero()},
        {"icon the TGA decoder takes", testing::icon_taken_for_tga()},
        {"JPEG of 16000 x 16000 behind FF 00", testing::jpeg_behind_stuffed_zero(16000, 16000)},
        {"GIF of 16000 x 16000 behind its control block",
         testing::gif_frame_behind_control_block(16000, 16000)},
        {"GIF of 8 frames of 11000 x 11000 behind full frames",
         testing::gif_hidden_frames(11000, 11000, 8)},
    };
    CanvasFrame<> view(wxSize(400, 300), std::make_shared<Board>());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (dir / "lesson.json").string();
        auto board = std::make_shared<Board>();
        board->add(std::make_shared<ImageComponent>(
            wxBase64Encode(c.bytes.data(), c.bytes.size()).utf8_string(),
            placed(wxRect(20, 20, 300, 200), SURFACE, {{"source_name", "picture.png"}})));
        board->add(std::make_shared<TrafficLightComponent>(
            placed(wxRect(500, 100, 100, 300), SURFACE, {{"state", "red"}})));
        const auto outcome = testing::run_bounded(
            [&] {
                save_lesson(Lesson({board}, "Hostile"), path);
                wxImage drawn;
                const std::size_t growth = testing::resident_growth([&] {
                    view->set_board(load_lesson(path)->boards.front());
                    drawn = view->render_bitmap(SURFACE.GetWidth(), SURFACE.GetHeight())
                                .ConvertToImage();
                });
                const bool notice = has_colour(drawn, {160, 0, 0}, wxRect(28, 28, 200, 30));
                const bool light = has_colour(drawn, {45, 45, 45}, wxRect(500, 100, 100, 300));
                return std::string(notice ? "notice" : "no notice") +
                       (light ? ", light" : ", no light") +
                       (growth < (std::size_t{200} << 20) ? ", within 200 MB" : ", past 200 MB");
            },
            std::size_t{2} << 30, 20);
        EXPECT_EQ(outcome.signal, 0);
        EXPECT_EQ(outcome.text, "notice, light, within 200 MB");
    }
}

}  // namespace
}  // namespace lumora
