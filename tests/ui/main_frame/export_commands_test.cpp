/*
 * Runs the outline export and the export of the current board through the main frame and checks
 * the files they leave behind. Each test queues the answers to the file dialog and to any message
 * boxes in the order they will be asked, then runs the command. Afterwards it compares the
 * questions logged in prompter->asked, the spoken sentences and the files in a temporary
 * directory. Several tests also compare the lesson, its dirty state and its history, since an
 * export must change none of them.
 */
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filedlg.h>

#include "services/export/lesson_export.h"
#include "support/export_checks.h"
#include "support/frame_commands.h"
#include "support/main_frame_fixture.h"
#include "support/test_env.h"

namespace lumora::testing {
namespace {

namespace fs = std::filesystem;

using OutlineExportTest = MainFrameTest;

// The board's name and notes hold letters outside ASCII, and the file must match the outline byte
// for byte.
TEST_F(OutlineExportTest, TheOutlineGoesToExactlyTheChosenPathAsUtf8WithoutAByteOrderMark) {
    auto& f = make_frame();
    f.board->name = "Größe: Brüche";
    f.board->teacher_notes = "Frag Zoë zuerst";
    const fs::path target = make_temp_dir("outline") / "Stunde.notes";  // no .txt added
    // The target already exists, so the comparison with the outline below also shows that nothing
    // of the old content stays. The stream is a temporary and is closed at the end of this
    // statement, before the export starts.
    std::ofstream(target) << "old content that is longer than anything";
    prompter->answer_file(wxString::FromUTF8(target.string()));
    const std::string before = f.lesson->to_dict().dump();
    // The board was changed directly above, so the test does not assume a clean document. It
    // checks that the export leaves the state as it found it.
    const bool dirty = f.document_state->is_dirty(*f.lesson);
    run_command(f, "Export lesson outline as text");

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
    // A plain file takes the place of a directory, so nothing can be created below it. This fails
    // whatever rights the tests run with, which a write-protected directory would not.
    std::ofstream(dir / "a file") << "x";
    prompter->answer_file(wxString::FromUTF8((dir / "a file" / "outline.txt").string()));
    prompter->answer_message(wxOK);
    spoken->clear();
    run_command(f, "Export lesson outline as text");

    ASSERT_EQ(prompter->asked.size(), 2u);
    const Ask& box = prompter->asked[1];
    EXPECT_EQ(box.caption, "Export error");
    EXPECT_EQ(box.style, wxOK | wxICON_ERROR);
    // The file the teacher chose is named, never the temporary sibling it is written through.
    EXPECT_EQ(box.text.utf8_string(),
              "Could not export lesson outline: The file outline.txt could not be written: Not a "
              "directory.");
    EXPECT_TRUE(spoken->empty());
    // The status bar still shows its first message: a failed outline export is told in the error
    // box alone, unlike a failed board export, which is spoken as well.
    EXPECT_EQ(status_text(), "Lumora ready.");
}

TEST_F(OutlineExportTest, CancelWritesNothingAndSaysNothing) {
    auto& f = make_frame();
    prompter->cancel_file();
    spoken->clear();
    run_command(f, "Export lesson outline as text");
    EXPECT_TRUE(spoken->empty());
    // Shows that the file dialog was really opened: the queued cancel has been used up. Without
    // this, a command that did nothing at all would pass.
    EXPECT_EQ(prompter->pending(), 0u);
}

TEST_F(OutlineExportTest, TheSuggestedBoardFileNameComesFromTheCurrentBoard) {
    auto& f = make_frame();
    f.board->name = "Week 3: Fractions?";
    // The colon and the question mark each become an underscore, while the spaces inside the name
    // stay.
    EXPECT_EQ(f.safe_export_name(), "Week 3_ Fractions_");
    f.board->name = "   ";
    // A name of nothing but spaces leaves nothing usable, so the fixed name "board" is used.
    EXPECT_EQ(f.safe_export_name(), "board");
}

}  // namespace
}  // namespace lumora::testing

namespace lumora::testing {
namespace {

// Adds a temporary directory and the export step. GoogleTest builds a new fixture object for each
// test, so each gets its directory from its own call. export_as works on the frame member, so
// make_frame() has to come first.
struct BoardExportTest : MainFrameTest {
    fs::path dir = make_temp_dir("board_export");
    // The file dialog's answer, then the answer to each message box that follows.
    void export_as(const std::string& kind, const fs::path& chosen, std::vector<int> messages = {}) {
        prompter->answer_file(wxString::FromUTF8(chosen.string()));
        for (int answer : messages) {
            prompter->answer_message(answer);
        }
        // Calls the handler directly, not through the menu, which lets a test pass the kind in any
        // spelling.
        frame->on_export_board(kind);
    }
};

TEST_F(BoardExportTest, APngGetsItsExtensionAndTheDialogSuggestsTheBoardName) {
    auto& f = make_frame();
    f.board->name = "Week 3: Fractions?";
    f.board->add(std::make_shared<TextComponent>(Fields{{"text", "Halves and quarters"}}));
    f.refresh_components(true);
    // The kind is given in capitals and the chosen name has no extension: "notes" has to become
    // notes.png.
    export_as("PNG", dir / "notes");

    const Ask& ask = prompter->asked.at(0);
    EXPECT_EQ(ask.text, "Export current board as PNG");
    EXPECT_EQ(ask.wildcard, "PNG image (*.png)|*.png");
    // The suggestion is the cleaned board name plus the extension, so the colon and question mark
    // are already underscores here.
    EXPECT_EQ(ask.default_file, "Week 3_ Fractions_.png");
    EXPECT_EQ(ask.default_dir, "");
    EXPECT_EQ(ask.style, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    EXPECT_EQ(identify(dir / "notes.png", "%m %w %h"), "PNG 1600 900");
    EXPECT_EQ(spoken->back(),
              "Current board exported as PNG. Clean pupil view, 1600 by 900 pixels.");
}

TEST_F(BoardExportTest, AnExtensionInAnyCaseIsKeptAndAJpegNameEndingInJpegGetsJpg) {
    make_frame();
    export_as("png", dir / "NOTES.PNG");
    EXPECT_EQ(identify(dir / "NOTES.PNG", "%m"), "PNG");
    export_as("jpeg", dir / "photo.jpeg");
    // For a JPEG the extension looked for is .jpg. photo.jpeg does not end in it, so .jpg is
    // appended and the file becomes photo.jpeg.jpg.
    EXPECT_EQ(identify(dir / "photo.jpeg.jpg", "%m %w %h"), "JPEG 1600 900");
    EXPECT_FALSE(fs::exists(dir / "photo.jpeg"));
    EXPECT_EQ(prompter->asked.at(1).text, "Export current board as JPEG");
    EXPECT_EQ(prompter->asked.at(1).default_file, "Board 1.jpg");
    EXPECT_EQ(spoken->back(),
              "Current board exported as JPEG. Clean pupil view, 1600 by 900 pixels.");
}

TEST_F(BoardExportTest, AnExistingFileUnderTheAppendedExtensionIsAskedAbout) {
    make_frame();
    std::ofstream(dir / "x.txt.png") << "keep me";
    spoken->clear();
    // The file dialog could only ask about x.txt, the name chosen in it. The file really written
    // is x.txt.png, so the command has to ask about that one itself. With No the old file stays
    // and nothing is said.
    export_as("png", dir / "x.txt", {wxNO});
    const Ask& question = prompter->asked.at(1);
    EXPECT_EQ(question.text, "x.txt.png already exists. Replace it?");
    EXPECT_EQ(question.caption, "Export current board as PNG");
    EXPECT_EQ(question.style, wxYES_NO | wxICON_WARNING);
    EXPECT_EQ(read_file(dir / "x.txt.png"), "keep me");
    EXPECT_TRUE(spoken->empty());

    export_as("png", dir / "x.txt", {wxYES});
    EXPECT_EQ(identify(dir / "x.txt.png", "%m"), "PNG");
    // A chosen name that needs no extension was asked about by the dialog itself.
    export_as("png", dir / "x.txt.png");
    // Two exports with a dialog and a question each make four, and the last one adds its dialog
    // alone.
    EXPECT_EQ(prompter->asked.size(), 5u);
}

TEST_F(BoardExportTest, APdfIsOnePageReadByOtherReaders) {
    make_frame();
    export_as("pdf", dir / "board");
    const fs::path pdf = dir / "board.pdf";
    EXPECT_EQ(pdfinfo(pdf)["Pages"], "1");
    EXPECT_TRUE(qpdf_check_passes(pdf));
    EXPECT_EQ(prompter->asked.at(0).wildcard, "PDF document (*.pdf)|*.pdf");
    EXPECT_EQ(spoken->back(),
              "Current board exported as PDF. Clean pupil view, 1600 by 900 pixels.");
}

TEST_F(BoardExportTest, AFailedExportIsShownThenSpokenAndChangesNothing) {
    auto& f = make_frame();
    std::ofstream(dir / "a file") << "x";
    const std::string before = f.lesson->to_dict().dump();
    // Both ways of writing are tried. The log and the spoken sentences are cleared on each turn,
    // because exact counts are compared below.
    for (const char* kind : {"png", "pdf"}) {
        spoken->clear();
        prompter->asked.clear();
        export_as(kind, dir / "a file" / "board", {wxOK});
        ASSERT_EQ(prompter->asked.size(), 2u) << kind;
        const Ask& box = prompter->asked[1];
        EXPECT_EQ(box.caption, "Board export error");
        EXPECT_EQ(box.style, wxOK | wxICON_ERROR);
        ASSERT_TRUE(box.text.StartsWith("Could not export the current board: ")) << box.text;
        // The prefix checked just above is 36 characters long, its final space included, so what
        // remains is the error itself. The ASSERT before it makes sure the text is long enough to
        // cut.
        const std::string error = box.text.utf8_string().substr(36);
        EXPECT_FALSE(error.empty());
        // The error must name the chosen file and not a temporary one used while writing.
        EXPECT_EQ(error.find(".tmp"), std::string::npos) << error;
        if (std::string(kind) == "pdf") {
            EXPECT_EQ(error, "The file board.pdf could not be written: Not a directory.");
        }
        // The sentence repeats the same error text as the box, so both can be compared through one
        // variable.
        EXPECT_EQ(*spoken, std::vector<std::string>{"Board export failed. " + error});
    }
    EXPECT_EQ(f.lesson->to_dict().dump(), before);
    EXPECT_FALSE(f.document_state->is_dirty(*f.lesson));
    EXPECT_FALSE(f.history->can_undo());
}

TEST_F(BoardExportTest, AnUnknownKindIsSaidWithoutADialogAndCancelIsSilent) {
    auto& f = make_frame();
    // An unknown kind is refused before any dialog opens, so no answer is queued for it.
    f.on_export_board("gif");
    EXPECT_EQ(spoken->back(), "Unsupported board export format.");
    EXPECT_TRUE(prompter->asked.empty());
    spoken->clear();
    prompter->cancel_file();
    run_command(f, "PNG image");
    EXPECT_TRUE(spoken->empty());
    EXPECT_TRUE(fs::is_empty(dir));
}

}  // namespace
}  // namespace lumora::testing
