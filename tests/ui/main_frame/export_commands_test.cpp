#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filedlg.h>

#include "services/export/lesson_export.h"
#include "support/main_frame_fixture.h"
#include "support/test_env.h"

namespace lumora::testing {
namespace {

namespace fs = std::filesystem;

using OutlineExportTest = MainFrameTest;

TEST_F(OutlineExportTest, TheOutlineGoesToExactlyTheChosenPathAsUtf8WithoutAByteOrderMark) {
    auto& f = make_frame();
    f.board->name = "Größe: Brüche";
    f.board->teacher_notes = "Frag Zoë zuerst";
    const fs::path target = make_temp_dir("outline") / "Stunde.notes";  // no .txt added
    std::ofstream(target) << "old content that is longer than anything";
    prompter->answer_file(wxString::FromUTF8(target.string()));
    const std::string before = f.lesson->to_dict().dump();
    const bool dirty = f.document_state->is_dirty(*f.lesson);
    wxCommandEvent event;
    f.on_export_outline(event);

    ASSERT_EQ(prompter->asked.size(), 1u);
    const Ask& ask = prompter->asked[0];
    EXPECT_EQ(ask.text, "Export lesson outline");
    EXPECT_EQ(ask.wildcard, "Text file (*.txt)|*.txt");
    EXPECT_EQ(ask.default_file, "");
    EXPECT_EQ(ask.default_dir, "");
    EXPECT_EQ(ask.style, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    const std::string written = read_file(target);
    EXPECT_EQ(written, lesson_outline(*f.lesson));
    EXPECT_NE(written.find("Größe: Brüche"), std::string::npos);
    EXPECT_NE(written.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_EQ(spoken->back(), "Lesson outline exported as text.");
    EXPECT_EQ(f.lesson->to_dict().dump(), before);
    EXPECT_EQ(f.document_state->is_dirty(*f.lesson), dirty);
    EXPECT_FALSE(f.history->can_undo());
}

TEST_F(OutlineExportTest, AFailedWriteIsShownAndNothingIsAnnounced) {
    auto& f = make_frame();
    const fs::path dir = make_temp_dir("outline");
    std::ofstream(dir / "a file") << "x";
    prompter->answer_file(wxString::FromUTF8((dir / "a file" / "outline.txt").string()));
    prompter->answer_message(wxOK);
    spoken->clear();
    wxCommandEvent event;
    f.on_export_outline(event);

    ASSERT_EQ(prompter->asked.size(), 2u);
    const Ask& box = prompter->asked[1];
    EXPECT_EQ(box.caption, "Export error");
    EXPECT_EQ(box.style, wxOK | wxICON_ERROR);
    EXPECT_TRUE(box.text.StartsWith("Could not export lesson outline: ")) << box.text;
    EXPECT_NE(box.text.Find("Not a directory"), wxNOT_FOUND) << box.text;
    EXPECT_TRUE(spoken->empty());
    EXPECT_EQ(status_text(), "Lumora ready.");
}

TEST_F(OutlineExportTest, CancelWritesNothingAndSaysNothing) {
    auto& f = make_frame();
    prompter->cancel_file();
    spoken->clear();
    wxCommandEvent event;
    f.on_export_outline(event);
    EXPECT_TRUE(spoken->empty());
    EXPECT_EQ(prompter->pending(), 0u);
}

TEST_F(OutlineExportTest, TheSuggestedBoardFileNameComesFromTheCurrentBoard) {
    auto& f = make_frame();
    f.board->name = "Week 3: Fractions?";
    EXPECT_EQ(f.safe_export_name(), "Week 3_ Fractions_");
    f.board->name = "   ";
    EXPECT_EQ(f.safe_export_name(), "board");
}

}  // namespace
}  // namespace lumora::testing
