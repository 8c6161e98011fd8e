// A lesson whose Arabic text is broken across lines, opened from its file and drawn, described
// and checked in a child process, as the presenter meets it in front of a class.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>

#include "services/access/describe.h"
#include "services/access/visibility.h"
#include "services/storage/persistence.h"
#include "support/bounded_child.h"
#include "support/test_env.h"
#include "ui/presentation/canvas_support.h"

namespace lumora {
namespace {

using testing::CanvasFrame;
using testing::has_colour;
using testing::placed;
using testing::Rgb;

const wxSize LESSON_SURFACE(1200, 675);
constexpr Rgb LESSON_INK{0, 0, 0};
constexpr Rgb LIGHT_BODY{45, 45, 45};

std::string arabic_word(int letters) {
    const char* cycle[] = {"\u0628", "\u0633", "\u0645"};
    std::string out;
    for (int i = 0; i < letters; ++i) {
        out += cycle[i % 3];
    }
    return out;
}

// The Arabic number sign and a no-break space form one cluster; the 33-letter word after them
// does not fit its 400-pixel box at 40 points.
TEST(ShapedTextLesson, APrefixBeforeAWordBrokenAcrossLinesIsDrawnWithTheOtherComponents) {
    const wxRect arabic_box(40, 40, 400, 300);
    const wxRect light_box(600, 40, 100, 300);
    const wxRect latin_box(800, 40, 300, 120);
    auto board = std::make_shared<Board>();
    board->add(std::make_shared<TextComponent>(
        "\u0600\u00a0" + arabic_word(33),
        placed(arabic_box, LESSON_SURFACE, {{"font_size", 40}, {"wrap_mode", "wrap"}})));
    board->add(std::make_shared<TrafficLightComponent>(placed(light_box, LESSON_SURFACE)));
    board->add(std::make_shared<TextComponent>(
        "Number signs", placed(latin_box, LESSON_SURFACE, {{"font_size", 30}})));
    const std::filesystem::path file = testing::make_temp_dir("shaped-text") / "arabic.json";
    save_lesson(Lesson({board}), file.string());

    CanvasFrame<> view(wxSize(400, 300), std::make_shared<Board>());
    const auto outcome = testing::run_bounded([&] {
        const LessonPtr lesson = load_lesson(file.string());
        const BoardPtr opened = lesson->boards.at(0);
        view->set_board(opened);
        const wxImage drawn = testing::rendered(view.canvas(), LESSON_SURFACE, false);
        std::string seen;
        seen += has_colour(drawn, LESSON_INK, arabic_box) ? "arabic drawn" : "arabic missing";
        seen += has_colour(drawn, LIGHT_BODY, light_box) ? ", light drawn" : ", light missing";
        seen += has_colour(drawn, LESSON_INK, latin_box) ? ", latin drawn" : ", latin missing";
        wxBitmap bitmap(16, 16);
        wxMemoryDC dc(bitmap);
        const std::string description = describe_board(dc, *opened, LESSON_SURFACE);
        seen += description.find("Number signs") != std::string::npos ? ", described"
                                                                       : ", not described";
        check_board(dc, *opened, LESSON_SURFACE);
        return seen + ", checked";
    });
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.text, "arabic drawn, light drawn, latin drawn, described, checked");
}

}  // namespace
}  // namespace lumora
