/*
 * Checks the main frame's controls against fixed expectations: their names and tips, how they
 * share out the window's space, and what the title says. The size test measures once, enlarges the
 * window twice and compares the growth. The title test sets the path and the clean mark directly,
 * then calls a refresh before it reads the title.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/stattext.h>

#include "support/frame_commands.h"
#include "support/main_frame_fixture.h"
#include "support/settle.h"
#include "support/wx_printers.h"
#include "ui/presentation/board_canvas.h"

namespace lumora::testing {
namespace {

using LayoutTest = MainFrameTest;

// The help text is found by how its label begins, among the siblings of the board list. Rewording
// that beginning makes this return null, which the caller asserts against.
wxStaticText* help_text_of(MainFrame& f) {
    for (wxWindow* child : f.board_list->GetParent()->GetChildren()) {
        auto* text = dynamic_cast<wxStaticText*>(child);
        if (text && text->GetLabel().StartsWith("Enter edits.")) {
            return text;
        }
    }
    return nullptr;
}

TEST_F(LayoutTest, ControlsCarryTheirNamesAndTips) {
    auto& f = make_frame();
    EXPECT_EQ(f.board_list->GetName(), "Lesson boards");
    EXPECT_EQ(f.board_list->GetToolTipText(), "Boards in this lesson. Enter opens the selected board.");
    EXPECT_EQ(f.component_list->GetName(), "Board components");
    EXPECT_EQ(f.component_list->GetToolTipText(),
              "Components on the current board. Ctrl+click or Shift+arrow selects multiple "
              "components for alignment and sizing.");
    EXPECT_TRUE(f.component_list->HasFlag(wxLB_EXTENDED));
    EXPECT_EQ(f.preview->GetName(), "Board preview");
    EXPECT_TRUE(f.preview->interactive());
    EXPECT_EQ(f.preview->board(), f.board);
    EXPECT_EQ(f.add_text_btn->GetLabel(), "Add text");
    EXPECT_EQ(f.add_image_btn->GetLabel(), "Add image");
}

TEST_F(LayoutTest, SizesFollowTheSizerTree) {
    auto& f = make_frame();
    EXPECT_EQ(f.board_list->GetMinSize(), wxSize(340, 120));
    EXPECT_EQ(f.board_list->GetSize().y, 120);
    // Both lists stretch to the column's width.
    EXPECT_GE(f.board_list->GetSize().x, 340);
    EXPECT_EQ(f.component_list->GetSize().x, f.board_list->GetSize().x);
    EXPECT_GE(f.preview->GetSize().x, 500);
    wxStaticText* help = help_text_of(f);
    ASSERT_NE(help, nullptr);
    EXPECT_FALSE(help->AcceptsFocus());
    EXPECT_LE(help->GetSize().x, 390);
    // The line break shows that the label was wrapped to fit the column.
    EXPECT_TRUE(help->GetLabel().Contains("\n"));

    // Sizes before the window grows; the checks below compare against these.
    const wxSize boards = f.board_list->GetSize();
    const wxSize components = f.component_list->GetSize();
    const wxSize preview = f.preview->GetSize();
    f.SetSize(1300, 720);
    f.Layout();
    // The measurements below mean nothing until the window really has the size asked for.
    ASSERT_TRUE(size_applied(f));
    EXPECT_EQ(f.board_list->GetSize(), boards);
    EXPECT_EQ(f.component_list->GetSize(), components);
    // The 200 extra pixels of width all go to the preview; the column of lists keeps its width.
    EXPECT_EQ(f.preview->GetSize(), wxSize(preview.x + 200, preview.y));

    f.SetSize(1300, 820);
    f.Layout();
    ASSERT_TRUE(size_applied(f));
    EXPECT_EQ(f.board_list->GetSize(), boards);
    // The 100 extra pixels of height go to the component list and the preview, while the board
    // list stays at 120.
    EXPECT_EQ(f.component_list->GetSize(), wxSize(components.x, components.y + 100));
    EXPECT_EQ(f.preview->GetSize(), wxSize(preview.x + 200, preview.y + 100));
}

TEST_F(LayoutTest, TheTitleFollowsTheLessonAndItsFile) {
    auto& f = make_frame();
    EXPECT_EQ(f.GetTitle(), "Untitled lesson - Lumora");
    run_command(f, "New blank board");
    EXPECT_EQ(f.GetTitle(), "* Untitled lesson - Lumora");
    f.current_path = "/tmp/lessons/unit 4.json";
    // The path was assigned directly, so a refresh has to run before the title can show it.
    f.refresh_boards();
    EXPECT_EQ(f.GetTitle(), "* unit 4.json - Lumora");
    f.document_state->mark_clean(*f.lesson);
    f.refresh_components(false);
    EXPECT_EQ(f.GetTitle(), "unit 4.json - Lumora");
}

}  // namespace
}  // namespace lumora::testing
