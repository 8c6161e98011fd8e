// The teacher's desktop text scale (GDK_DPI_SCALE) is read once, as the toolkit starts: each
// scale is a program process of its own here, which exports the same board, and the pictures
// must be the same pixel for pixel.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>

#include "components/components.h"
#include "services/export/board_export.h"
#include "support/run_command.h"
#include "support/test_env.h"
#include "ui/presentation/board_canvas.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;

// Text of every kind the board draws: styled runs of several sizes that wrap, a question and a
// list, a table, a name picker, a scoreboard; nothing that shows the time.
BoardPtr lettered_board() {
    auto text = std::make_shared<TextComponent>(
        "Big Question: what is three quarters of twelve? Show your working on the board.",
        Fields{{"x", 0.03},
               {"y", 0.03},
               {"width", 0.6},
               {"height", 0.4},
               {"font_size", 36},
               {"wrap_mode", "wrap"},
               {"spans",
                {{{"start", 0}, {"end", 12}, {"bold", true}},
                 {{"start", 22}, {"end", 36}, {"italic", true}, {"font_size", 48}}}}});
    auto question = std::make_shared<QuestionComponent>(
        "Which fraction is larger, two thirds or three fifths?",
        Fields{{"x", 0.66}, {"y", 0.03}, {"width", 0.31}, {"height", 0.3}, {"font_size", 30}});
    auto list = std::make_shared<ListComponent>(
        std::vector<std::string>{"Halves", "Thirds", "Quarters"},
        Fields{{"x", 0.03}, {"y", 0.48}, {"width", 0.3}, {"height", 0.3}, {"ordered", true}});
    auto table = std::make_shared<TableComponent>(
        TableRows{{"Fraction", "Decimal"}, {"1/2", "0.5"}, {"3/4", "0.75"}},
        Fields{{"x", 0.36}, {"y", 0.48}, {"width", 0.3}, {"height", 0.3}});
    auto picker = std::make_shared<RandomPickerComponent>(
        std::vector<std::string>{"Amira", "Bartholomew"},
        Fields{{"x", 0.7}, {"y", 0.4}, {"width", 0.27}, {"height", 0.2},
               {"current_choice", "Bartholomew"}});
    auto scores = std::make_shared<ScoreboardComponent>(
        Fields{{"x", 0.7}, {"y", 0.65}, {"width", 0.27}, {"height", 0.3}, {"left_score", 12}});
    return std::make_shared<Board>(
        std::vector<ComponentPtr>{text, question, list, table, picker, scores}, "Scales");
}

// The child's side: the board drawn for export and written as PNG to LUMORA_EXPORT_FILE.
int export_lettered_board() {
    const char* file = std::getenv("LUMORA_EXPORT_FILE");
    if (!file) {
        return 2;
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Export");
    auto* canvas = new BoardCanvas(frame, lettered_board());
    save_bitmap(canvas->render_bitmap(1600, 900), file, "PNG");
    frame->Destroy();
    return 0;
}

const bool lettered_board_registered =
    testing::register_child_mode("export_lettered_board", export_lettered_board);

// The board as a process started with this desktop text scale exports it.
wxImage exported_at(const fs::path& dir, const char* scale) {
    const fs::path file = dir / (std::string("board-") + scale + ".png");
    const std::string command =
        "env LUMORA_TEST_CHILD_MODE=export_lettered_board GDK_DPI_SCALE=" + std::string(scale) +
        " LUMORA_EXPORT_FILE=" + testing::shell_quoted(file) + " " +
        testing::shell_quoted(fs::read_symlink("/proc/self/exe")) + " 2>&1";
    const testing::CommandResult result = testing::run_command(command);
    EXPECT_EQ(result.exit_code, 0) << result.output;
    return wxImage(file.string(), wxBITMAP_TYPE_PNG);
}

// How many pixels differ, and the first of them.
struct Difference {
    int count = 0;
    wxPoint first;
};

Difference difference(const wxImage& a, const wxImage& b) {
    Difference out;
    const unsigned char* pa = a.GetData();
    const unsigned char* pb = b.GetData();
    for (int y = 0; y < a.GetHeight(); ++y) {
        for (int x = 0; x < a.GetWidth(); ++x) {
            const std::size_t at = 3 * (static_cast<std::size_t>(y) * a.GetWidth() + x);
            if (pa[at] != pb[at] || pa[at + 1] != pb[at + 1] || pa[at + 2] != pb[at + 2]) {
                if (out.count++ == 0) {
                    out.first = wxPoint(x, y);
                }
            }
        }
    }
    return out;
}

TEST(TextScaleExport, TheBoardExportsTheSameAtEveryDesktopTextScale) {
    const fs::path dir = testing::make_temp_dir("scales");
    const wxImage plain = exported_at(dir, "1");
    ASSERT_TRUE(plain.IsOk());
    ASSERT_EQ(plain.GetSize(), wxSize(1600, 900));
    // The board has its text on it: a blank picture would match a blank one.
    wxImage blank(plain.GetSize());
    blank.SetRGB(wxRect(plain.GetSize()), 255, 255, 255);
    EXPECT_GT(difference(plain, blank).count, 10000);
    for (const char* scale : {"1.5", "2"}) {
        SCOPED_TRACE(scale);
        const wxImage scaled = exported_at(dir, scale);
        ASSERT_TRUE(scaled.IsOk());
        ASSERT_EQ(scaled.GetSize(), plain.GetSize());
        const Difference d = difference(plain, scaled);
        EXPECT_EQ(d.count, 0) << "first at " << d.first.x << "," << d.first.y;
    }
}

}  // namespace
}  // namespace lumora
