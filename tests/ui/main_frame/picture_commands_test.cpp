// The teacher's commands while pictures are being decoded, or cannot be: the window answers,
// and what it says is true of what pupils see.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/timer.h>

#include "services/layout/layout.h"
#include "services/storage/embedded_images.h"
#include "services/storage/image_decoding.h"
#include "support/frame_commands.h"
#include "support/main_frame_fixture.h"
#include "support/settle.h"
#include "support/test_env.h"
#include "ui/presentation/board_canvas.h"
#include "ui/presentation/canvas_support.h"
#include "ui/presentation/presentation_frame.h"

namespace lumora::testing {
namespace {

namespace fs = std::filesystem;

constexpr Rgb TEAL{0, 128, 128};

// A picture of its own for each seed, so that no two share a decode.
std::shared_ptr<ImageComponent> picture(int seed, double x, double y, double side,
                                        const std::string& alt) {
    Fields named{{"x", x}, {"y", y}, {"width", side}, {"height", side},
                 {"source_name", "photo.png"}, {"fit_mode", "stretch"}};
    const Rgb colour{static_cast<unsigned char>(seed * 7), 128, 128};
    auto image = std::make_shared<ImageComponent>(png_base64(30 + seed, 20 + seed, colour, colour),
                                                  named);
    image->alt_text = alt;
    return image;
}

// Runs `then` on the window's thread once the toolkit runs its events again, as it does only
// while a command waits answering (a test holds the thread otherwise).
class Meanwhile {
public:
    explicit Meanwhile(std::function<void()> then) : then_(std::move(then)) {
        timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            ran = true;
            then_();
        });
        timer_.StartOnce(1);
    }
    bool ran = false;

private:
    std::function<void()> then_;
    wxTimer timer_;
};

class PictureCommandsTest : public MainFrameTest {
protected:
    // A lesson of a dozen boards, the first showing `pictures`; the preview has drawn it, so
    // each of its pictures is being decoded (or was).
    TestMainFrame& lesson_showing(std::vector<ComponentPtr> pictures) {
        auto& f = make_frame();
        LessonPtr lesson = lesson_of({"Photos", "2", "3", "4", "5", "6", "7", "8", "9", "10",
                                      "11", "12"});
        for (ComponentPtr& component : pictures) {
            lesson->boards[0]->add(std::move(component));
        }
        install(f, lesson);
        settle();
        rendered(*f.preview, f.preview->GetClientSize(), false);
        spoken->clear();
        return f;
    }

    void all_drawn(TestMainFrame& f) {
        ASSERT_TRUE(settled_when([&] {
            rendered(*f.preview, f.preview->GetClientSize(), false);
            return !f.preview->preparing_pictures();
        }));
    }
};

// Thirty photos held in the decoder: the unsaved-work check of the autosave, of New and of
// Close, the undo record and the save all answer at once, the decodes still waiting.
TEST_F(PictureCommandsTest, TheUnsavedCheckSaveAndUndoDoNotWaitForDecodes) {
    std::optional<DecodingHold> hold(std::in_place);
    std::vector<ComponentPtr> photos;
    for (int i = 0; i < 30; ++i) {
        photos.push_back(
            picture(i, (i % 6) / 6.0, (i / 6) / 5.0, 0.15, "photo " + std::to_string(i)));
    }
    auto& f = lesson_showing(std::move(photos));
    ASSERT_TRUE(f.preview->preparing_pictures());

    EXPECT_FALSE(f.document_state->is_dirty(*f.lesson));
    f.lesson->boards[7]->name = "Changed";
    EXPECT_TRUE(f.document_state->is_dirty(*f.lesson));
    f.record_lesson();
    const fs::path saved = make_temp_dir("photos") / "photos.json";
    f.current_path = saved.string();
    EXPECT_TRUE(f.save_current_lesson());
    EXPECT_TRUE(fs::exists(saved));
    EXPECT_FALSE(f.document_state->is_dirty(*f.lesson));
    EXPECT_TRUE(f.preview->preparing_pictures());  // still held, all of them
    hold.reset();
    all_drawn(f);
}

// A picture slow to decode: the window runs its events while Add image waits, and the one
// sentence comes when the picture is ready, the picture on the board.
TEST_F(PictureCommandsTest, AddImageOfASlowPictureKeepsTheWindowAnswering) {
    auto& f = frame_with({});
    const fs::path png = appdata / "slow.png";
    wxImage image(48, 32);
    image.SetRGB(wxRect(0, 0, 48, 32), TEAL.r, TEAL.g, TEAL.b);
    ASSERT_TRUE(image.SaveFile(png.string(), wxBITMAP_TYPE_PNG));
    prompter->answer_file(wxString::FromUTF8(png.string())).answer_text("Harbour at dawn");

    std::optional<DecodingHold> hold(std::in_place);
    std::size_t spoken_meanwhile = 99;
    Meanwhile meanwhile([&] {
        spoken_meanwhile = spoken->size();
        hold.reset();
    });
    run_command(f, "Add image");
    EXPECT_TRUE(meanwhile.ran);
    EXPECT_EQ(spoken_meanwhile, 0u);  // nothing said while it decoded
    ASSERT_EQ(f.board->components.size(), 1u);
    EXPECT_EQ(*spoken, (std::vector<std::string>{
                           "Image added: Harbour at dawn. Embedded in the lesson so it can move "
                           "with the file."}));
    all_drawn(f);
    EXPECT_EQ(picture_status(as_kind<ImageComponent>(f.board->components[0])->data_base64).state,
              PictureState::shown);
}

// A photograph too large to be kept among the decoded pictures: the editor preview and the
// pupil view draw what Add image decoded, with every decode held from then on, and let go of
// its pixels once they have drawn it.
TEST_F(PictureCommandsTest, AddImageOfAPhotographIsDrawnWithoutASecondDecode) {
    auto& f = frame_with({});
    run_command(f, "Show / bring forward pupil view");
    ASSERT_TRUE(f.presentation && f.presentation->IsShown());
    const fs::path png = appdata / "photo.png";
    wxImage image(6000, 4000);  // 24 megapixels, 72 MB of pixels
    image.SetRGB(wxRect(0, 0, 6000, 4000), TEAL.r, TEAL.g, TEAL.b);
    ASSERT_TRUE(image.SaveFile(png.string(), wxBITMAP_TYPE_PNG));
    prompter->answer_file(wxString::FromUTF8(png.string())).answer_text("Harbour at dawn");
    run_command(f, "Add image");
    ASSERT_EQ(f.board->components.size(), 1u);
    const auto& added = *as_kind<ImageComponent>(f.board->components[0]);
    const std::string digest = known_digest(added.data_base64);
    ASSERT_FALSE(digest.empty());

    std::optional<DecodingHold> hold(std::in_place);
    for (BoardCanvas* canvas : {f.preview, f.presentation->canvas}) {
        SCOPED_TRACE(canvas == f.preview ? "preview" : "pupil view");
        const wxSize size = canvas->GetClientSize();
        const wxRect rect = component_rect(added, size.GetWidth(), size.GetHeight());
        EXPECT_TRUE(settled_when([&] {
            const wxImage drawn = rendered(*canvas, size, false);
            return !canvas->preparing_pictures() &&
                   pixel(drawn, rect.x + rect.width / 2, rect.y + rect.height / 2) == TEAL;
        }));
    }
    hold.reset();  // a second decode under way would otherwise be waited for below
    EXPECT_TRUE(settled_when([&] { return !kept_pixels(digest); }));
}

// An export begun while the pictures are decoding waits for them, the window answering, and
// holds every one; the sentence is the one of any export.
TEST_F(PictureCommandsTest, AnExportDuringDecodingHoldsEveryPicture) {
    std::optional<DecodingHold> hold(std::in_place);
    auto& f = lesson_showing(
        {picture(40, 0.0, 0.0, 0.5, "left"), picture(41, 0.5, 0.5, 0.5, "right")});
    ASSERT_TRUE(f.preview->preparing_pictures());
    const fs::path target = make_temp_dir("export") / "board.png";
    prompter->answer_file(wxString::FromUTF8(target.string()));
    Meanwhile meanwhile([&] { hold.reset(); });
    run_command(f, "PNG image");
    EXPECT_TRUE(meanwhile.ran);
    EXPECT_EQ(*spoken,
              (std::vector<std::string>{
                  "Current board exported as PNG. Clean pupil view, 1600 by 900 pixels."}));
    wxImage exported;
    ASSERT_TRUE(exported.LoadFile(target.string(), wxBITMAP_TYPE_PNG));
    EXPECT_EQ(pixel(exported, 400, 225), (Rgb{static_cast<unsigned char>(40 * 7), 128, 128}));
    EXPECT_EQ(pixel(exported, 1200, 675), (Rgb{static_cast<unsigned char>(41 * 7), 128, 128}));
    EXPECT_FALSE(has_colour(exported, {160, 0, 0}));
}

// Pictures that cannot be drawn, each with why: the export, the visibility check and "What
// are they seeing?" name every one; a good picture beside them is not named.
TEST_F(PictureCommandsTest, EveryUnavailablePictureIsNamedWithWhy) {
    const struct {
        const char* alt;
        const char* data;
        const char* why;
    } cases[] = {
        {"Damaged map", "QU@B", "its embedded data is damaged"},
        {"Not a picture", "QUJDREVG", "it could not be read as an image"},
    };
    std::vector<ComponentPtr> components{picture(50, 0.0, 0.0, 0.3, "Good one")};
    std::vector<std::string> named;
    double y = 0.35;
    for (const auto& c : cases) {
        Fields where{{"x", 0.0}, {"y", y}, {"width", 0.3}, {"height", 0.3}};
        auto broken = std::make_shared<ImageComponent>(std::string(c.data), where);
        broken->alt_text = c.alt;
        components.push_back(broken);
        named.push_back(std::string("Image: ") + c.alt + " shows as Image unavailable because " +
                        c.why + ".");
        y += 0.33;
    }
    auto& f = lesson_showing(std::move(components));
    all_drawn(f);
    spoken->clear();

    choose(f, f.id_visibility);
    ASSERT_EQ(spoken->size(), 1u);
    EXPECT_EQ(spoken->back(), "Board visibility check: 2 problems. " + named[0] + " " + named[1]);

    choose(f, f.id_describe);
    ASSERT_EQ(spoken->size(), 2u);
    EXPECT_NE(spoken->back().find("Visibility warning: 2 problems. " + named[0] + " " + named[1]),
              std::string::npos)
        << spoken->back();
    EXPECT_EQ(spoken->back().find("Good one shows as"), std::string::npos);

    const fs::path target = make_temp_dir("export") / "board.png";
    prompter->answer_file(wxString::FromUTF8(target.string()));
    run_command(f, "PNG image");
    ASSERT_EQ(spoken->size(), 3u);
    EXPECT_EQ(spoken->back(),
              "Current board exported as PNG. Clean pupil view, 1600 by 900 pixels. Image: "
              "Damaged map shows as Image unavailable in the export because its embedded data is "
              "damaged. Image: Not a picture shows as Image unavailable in the export because it "
              "could not be read as an image.");
}

// A picture still being decoded is on its way, not unavailable: the check finds nothing, and
// the description says that pupils see an empty frame for now.
TEST_F(PictureCommandsTest, APictureStillDecodingIsNotCalledUnavailable) {
    std::optional<DecodingHold> hold(std::in_place);
    auto& f = lesson_showing({picture(60, 0.1, 0.1, 0.4, "Volcano")});
    ASSERT_TRUE(f.preview->preparing_pictures());
    ASSERT_TRUE(settled_when([&] {
        const auto& image = *as_kind<ImageComponent>(f.board->components[0]);
        return picture_status(image.data_base64).state == PictureState::decoding;
    }));
    choose(f, f.id_visibility);
    EXPECT_EQ(spoken->back(), "Board visibility check: everything fits on screen.");
    choose(f, f.id_describe);
    EXPECT_NE(spoken->back().find("Volcano. Fit mode stretch. Its picture is still being decoded; "
                                  "pupils see an empty frame for now."),
              std::string::npos)
        << spoken->back();
    hold.reset();
    all_drawn(f);
    choose(f, f.id_describe);
    EXPECT_EQ(spoken->back().find("still being decoded"), std::string::npos) << spoken->back();
}

}  // namespace
}  // namespace lumora::testing
