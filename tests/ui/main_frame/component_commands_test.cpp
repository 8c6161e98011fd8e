/*
 * Runs the main window's commands for adding, copying, pasting, duplicating, deleting and editing
 * board components against a real frame, then checks what they leave behind. A typical test builds
 * a frame from a list of components, queues the dialog answers the command will need, runs the
 * command, and reads the results. Those results are the board's components, the selected rows, the
 * keyboard focus, the spoken sentences and the undo history. Answers have to be queued before the
 * command runs, because the command asks for them while it is still running. The frame, the
 * prompter and the spoken record come from the fixture and are shared by the steps of a test.
 */
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/image.h>
#include <wx/listbox.h>

#include "components/visit.h"
#include "core/errors.h"
#include "core/sources.h"
#include "services/layout/geometry.h"
#include "support/crafted_pictures.h"
#include "support/frame_commands.h"
#include "support/main_frame_fixture.h"
#include "support/settle.h"
#include "support/test_env.h"
#include "ui/dialogs/component_properties_dialog.h"
#include "ui/presentation/board_canvas.h"

namespace lumora::testing {
namespace {

namespace fs = std::filesystem;

// Adds two helpers that put real files under appdata, so the image command reads its input from
// disk as it would in use.
struct ComponentCommandsTest : MainFrameTest {
    // Binary mode keeps crafted bytes as given, with no newline translation. The stream is a
    // temporary that is flushed and closed at the end of its statement, so the file is complete
    // before its path is returned. Writing the same name again replaces the earlier content.
    fs::path write_file(const char* name, const std::string& bytes) {
        const fs::path path = appdata / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // Makes a real 4 x 4 picture that decodes, for the cases that need a valid image. The save is
    // checked with EXPECT because gtest's ASSERT macros return without a value and so cannot be
    // used in a function that returns a path.
    fs::path write_png(const char* name) {
        const fs::path path = appdata / name;
        wxImage image(4, 4);
        image.SetRGB(wxRect(0, 0, 4, 4), 200, 30, 30);
        EXPECT_TRUE(image.SaveFile(path.string(), wxBITMAP_TYPE_PNG));
        return path;
    }
};

TEST_F(ComponentCommandsTest, AddTextOnAnEmptyBoard) {
    auto& f = frame_with({});
    choose(f, f.id_add_text);
    ASSERT_EQ(f.board->components.size(), 1u);
    auto text = as_kind<TextComponent>(f.board->components[0]);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text, "Big Question: What did you learn today?");
    EXPECT_EQ(std::tuple(text->x, text->y, text->width, text->height, text->font_size),
              std::tuple(0.05, 0.05, 0.9, 0.22, std::int64_t{36}));
    // Comparing the whole list, not just its first entry, also proves that nothing else was said,
    // such as a warning after the sentence.
    EXPECT_EQ(*spoken, std::vector<std::string>{"Text added. Big Question: What did you learn today? 36 point."});
    EXPECT_EQ(f.component_list->GetString(0).utf8_string(), text->label());
    EXPECT_EQ(selected_rows(f), std::vector<int>{0});
    EXPECT_EQ(wxWindow::FindFocus(), f.component_list);
    EXPECT_EQ(f.preview->selected_id(), text->id);
    EXPECT_TRUE(f.history->can_undo());
    EXPECT_TRUE(f.GetTitle().starts_with("* "));
    // A second add must give a new id and move the selection to row 1. Row 0 must not stay
    // selected beside it.
    choose(f, f.id_add_text);
    ASSERT_EQ(f.board->components.size(), 2u);
    EXPECT_NE(f.board->components[0]->id, f.board->components[1]->id);
    EXPECT_EQ(selected_rows(f), std::vector<int>{1});
}

TEST_F(ComponentCommandsTest, AddTableSelectsOnlyItsRowAndHasItsOwnRows) {
    auto& f = frame_with({std::make_shared<ClockComponent>(), std::make_shared<ClockComponent>()});
    // Both clocks are selected first, so the check for row 3 alone shows that adding replaces a
    // multiple selection and does not extend it. The tables land at indexes 2 and 3, behind the
    // two clocks.
    select_rows(f, {0, 1});
    choose(f, f.id_add_table);
    choose(f, f.id_add_table);
    auto first = as_kind<TableComponent>(f.board->components[2]);
    auto second = as_kind<TableComponent>(f.board->components[3]);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->rows, (TableRows{{"Name", "Idea", "Example"}, {"", "", ""}, {"", "", ""},
                                      {"", "", ""}, {"", "", ""}}));
    EXPECT_EQ(std::tuple(first->x, first->y, first->width, first->height, first->font_size),
              std::tuple(0.05, 0.32, 0.72, 0.6, std::int64_t{22}));
    // Writes into one table and reads the other. If the starting rows were shared between tables,
    // "changed" would show up in the second one too.
    first->rows[1][0] = "changed";
    EXPECT_EQ(second->rows[1][0], "");
    EXPECT_EQ(selected_rows(f), std::vector<int>{3});
    // Only the first sentence is compared, because adding a table may be followed by a spoken
    // warning.
    EXPECT_EQ(spoken->front(), "Table added. Five rows by three columns.");
}

TEST_F(ComponentCommandsTest, AddTimerFromItsButtonLeavesTheFocusOnTheButton) {
    auto& f = frame_with({});
    f.add_timer_btn->SetFocus();
    // The focus must really be on the button before the click. Otherwise the last check, that the
    // command left it there, would say nothing about the command.
    ASSERT_TRUE(focus_reached(f.add_timer_btn));
    wxCommandEvent click(wxEVT_BUTTON, f.add_timer_btn->GetId());
    click.SetEventObject(f.add_timer_btn);
    // ProcessWindowEvent runs the handler before it returns, so the new timer can be read on the
    // next line without pumping events.
    f.add_timer_btn->ProcessWindowEvent(click);
    auto timer = as_kind<TimerComponent>(f.board->components.at(0));
    ASSERT_TRUE(timer);
    EXPECT_EQ(std::tuple(timer->x, timer->y, timer->width, timer->height), std::tuple(0.79, 0.62, 0.18, 0.3));
    EXPECT_EQ(timer->duration_seconds, 300);
    EXPECT_FALSE(timer->running);
    EXPECT_EQ(timer->visual_style_text(), "sand");
    EXPECT_EQ(*spoken, std::vector<std::string>{
                           "Five minute visual sand timer added at lower right. Edit it to choose "
                           "sand, bar, circle, or digital style."});
    EXPECT_EQ(selected_rows(f), std::vector<int>{0});
    EXPECT_EQ(wxWindow::FindFocus(), f.add_timer_btn);
}

TEST_F(ComponentCommandsTest, TheFourButtonsRunTheAddCommands) {
    auto& f = frame_with({});
    // Of the four buttons only the image one opens a file dialog, and it is pressed last.
    // Cancelling that dialog leaves the three components from the other buttons, and the recorded
    // question proves that the fourth button reached its command.
    prompter->cancel_file();
    for (wxButton* button : {f.add_text_btn, f.add_table_btn, f.add_timer_btn, f.add_image_btn}) {
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->ProcessWindowEvent(click);
    }
    EXPECT_EQ(f.board->components.size(), 3u);
    EXPECT_EQ(prompter->asked.at(0).text, "Choose image");
}

TEST_F(ComponentCommandsTest, AddImageAsksForTheFileAndTheDescription) {
    auto& f = frame_with({});
    const fs::path png = write_png("photo.png");
    // The description is answered with blanks only. It counts as no description, so the
    // alternative text falls back to the file name without its extension: "photo.png" gives
    // "photo".
    prompter->answer_file(wxString::FromUTF8(png.string())).answer_text("  ");
    choose(f, f.id_add_image);
    ASSERT_EQ(prompter->asked.size(), 2u);
    const Ask& file = prompter->asked[0];
    EXPECT_EQ(file.kind, "file");
    EXPECT_EQ(file.text, "Choose image");
    EXPECT_EQ(file.wildcard,
              "Image files (*.png;*.jpg;*.jpeg;*.gif;*.bmp;*.tif;*.tiff)|*.png;*.jpg;*.jpeg;*.gif;"
              "*.bmp;*.tif;*.tiff|All files (*.*)|*.*");
    EXPECT_EQ(file.style, wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    const Ask& text = prompter->asked[1];
    EXPECT_EQ(text.caption, "Image description");
    EXPECT_EQ(text.text, "Describe the image for your own non-visual board summary. This description "
                         "is not shown to pupils.");
    EXPECT_EQ(text.default_value, "");
    auto image = as_kind<ImageComponent>(f.board->components.at(0));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->alt_text, "photo");
    EXPECT_EQ(std::tuple(image->x, image->y, image->width, image->height), std::tuple(0.12, 0.18, 0.55, 0.55));
    EXPECT_EQ(spoken->front(), "Image added: photo. Embedded in the lesson so it can move with the file.");
    EXPECT_EQ(wxWindow::FindFocus(), f.component_list);
    EXPECT_TRUE(f.history->can_undo());
}

// The sizes in the table below are chosen around this limit. 12000 x 12000 is 144 million pixels,
// just over it, while 16000 x 16000 is 256 million and 20000 x 20000 is 400 million. A single
// 11000 x 11000 area is 121 million, under the limit, yet the case that uses it must still be
// refused for its pixels.
const char* const TOO_MANY_PIXELS =
    "The selected image has more than 134 million pixels. Resize it before embedding it in the "
    "lesson.";

TEST_F(ComponentCommandsTest, AddImageRefusalsAndCancelsChangeNothing) {
    auto& f = frame_with({});
    const fs::path png = write_png("photo.png");
    // The files are written while this array is being filled, so they all exist before the first
    // case runs; only "gone.png" is never created. A row with no box text is a plain cancel, which
    // must end without an error box. The size limit is 8 x 1024 x 1024 = 8388608 bytes, so 8388609
    // is the smallest file that is too large.
    const struct {
        const char* name;
        fs::path file;
        bool cancel_file;
        bool cancel_text;
        const char* box;  // the error box's text, or none
    } cases[] = {
        {"file dialog cancelled", png, true, false, nullptr},
        {"description cancelled", png, false, true, nullptr},
        {"empty file", write_file("empty.png", ""), false, false, "The selected image file is empty."},
        {"one byte over 8 MB", write_file("big.png", std::string(8388609, 'x')), false, false,
         "The selected image is larger than 8 MB. Resize it before embedding it in the lesson."},
        {"text named .png", write_file("notes.png", "just words"), false, false,
         "The selected file could not be read as an image."},
        {"missing file", appdata / "gone.png", false, false, "No such file or directory"},
        {"TIFF of 20000 x 20000", write_file("scan.png", testing::packbits_tiff(20000, 20000)),
         false, false, TOO_MANY_PIXELS},
        {"GIF with one frame of 20000 x 20000",
         write_file("frame.gif", testing::vast_frame_gif(20000, 20000)), false, false,
         TOO_MANY_PIXELS},
        {"TGA of 12000 x 12000", write_file("art.tga", testing::rle_tga(12000, 12000)), false,
         false, TOO_MANY_PIXELS},
        {"a format the board does not show", write_file("photo.ppm", "P6\n1 1\n255\nabc"), false,
         false, "The selected file could not be read as an image."},
        // Read as the decoders read them, and none handed to a decoder it would end.
        {"JPEG of 16000 x 16000 behind FF 00",
         write_file("stuffed.jpg", testing::jpeg_behind_stuffed_zero(16000, 16000)), false, false,
         TOO_MANY_PIXELS},
        {"GIF of 16000 x 16000 behind its control block",
         write_file("control.gif", testing::gif_frame_behind_control_block(16000, 16000)), false,
         false, TOO_MANY_PIXELS},
        {"GIF of frames behind full frames",
         write_file("hidden.gif", testing::gif_hidden_frames(11000, 11000, 2)), false, false,
         TOO_MANY_PIXELS},
        {"GIF of code size 12", write_file("code.gif", testing::gif_of_code_size(12)), false,
         false, "The selected file could not be read as an image."},
        {"GIF cut in its codes", write_file("cut.gif", testing::gif_cut_in_its_codes()), false,
         false, "The selected file could not be read as an image."},
        {"IFF of width 0", write_file("flat.iff", testing::iff_of_width_zero()), false, false,
         "The selected file could not be read as an image."},
        {"icon the TGA decoder takes", write_file("odd.ico", testing::icon_taken_for_tga()),
         false, false, "The selected file could not be read as an image."},
    };
    // One frame serves all the cases. The board and the undo history are therefore expected to be
    // still empty from the case before, and only the records of questions and speech are cleared
    // here.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompter->asked.clear();
        spoken->clear();
        // The answers are queued in the order the command asks for them: file, description, then
        // error box. After a cancelled file dialog there is no second question, so no description
        // is queued for that row.
        if (c.cancel_file) {
            prompter->cancel_file();
        } else {
            prompter->answer_file(wxString::FromUTF8(c.file.string()));
            if (c.cancel_text) {
                prompter->cancel_text();
            } else {
                // A description is queued even for files that will be refused. With the check
                // below that no answers are left, this shows that the command asks for the
                // description before it reports a bad file.
                prompter->answer_text("A picture");
            }
        }
        if (c.box) {
            prompter->answer_message(wxOK);
        }
        choose(f, f.id_add_image);
        // An answer left over would mean that an expected question was never asked, and it would
        // also be handed to the next case.
        EXPECT_EQ(prompter->pending(), 0u);
        EXPECT_TRUE(f.board->components.empty());
        EXPECT_FALSE(f.history->can_undo());
        EXPECT_TRUE(spoken->empty());
        if (c.box) {
            const Ask& box = prompter->asked.back();
            EXPECT_EQ(box.kind, "message");
            // A substring is enough here, so a row can name just the part of the message it cares
            // about. The missing file row does this with the system's own error text.
            EXPECT_NE(box.text.utf8_string().find(c.box), std::string::npos) << box.text;
            EXPECT_EQ(box.caption, "Could not add image");
            EXPECT_EQ(box.style, wxOK | wxICON_ERROR);
        }
    }
}

// Crafted bitmaps through the image command, as a teacher would choose them: each is added
// and drawn, or refused with the command's own sentence; the program goes on, and no assertion
// of the toolkit reaches it (this test's handler would fail it).
TEST_F(ComponentCommandsTest, CraftedBitmapsAreAddedOrRefusedWithTheCommandsSentence) {
    auto& f = frame_with({});
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"rle4.bmp", testing::rle4_overrun_bitmap()},
        {"rle8.bmp", testing::rle8_overrun_bitmap()},
        {"palette.bmp", testing::palette_overrun_bitmap()},
        {"flat.bmp", testing::height_zero_bitmap()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompter->asked.clear();
        spoken->clear();
        // Either outcome is allowed for these files, so the component count before the command is
        // what tells an added picture from a refused one.
        const std::size_t before = f.board->components.size();
        // All three answers are queued because the outcome is not known in advance. The last one
        // is used only if the picture is refused and the error box appears.
        prompter->answer_file(wxString::FromUTF8(write_file(c.name, c.bytes).string()))
            .answer_text("Crafted")
            .answer_message(wxOK);
        choose(f, f.id_add_image);
        if (f.board->components.size() > before) {
            // The picture was accepted, so the answer for the error box was not used. It has to be
            // dropped here, or it would still be waiting when the next file is chosen.
            prompter->forget_answers();
            EXPECT_EQ(prompter->asked.size(), 2u);
            ASSERT_FALSE(spoken->empty());
            EXPECT_EQ(spoken->front(),
                      "Image added: Crafted. Embedded in the lesson so it can move with the file.");
        } else {
            // Three questions mean file, description and error box. The count is asserted before
            // the last entry is read as that box.
            ASSERT_EQ(prompter->asked.size(), 3u);
            EXPECT_EQ(prompter->asked.back().text, "The selected file could not be read as an image.");
            EXPECT_EQ(prompter->asked.back().caption, "Could not add image");
        }
    }
    // The board of what was added is drawn, and the next picture is added as always.
    f.preview->render_bitmap(800, 450);
    spoken->clear();
    prompter->answer_file(wxString::FromUTF8(write_png("after.png").string())).answer_text("After");
    choose(f, f.id_add_image);
    // Calling front() on an empty vector is undefined behaviour, so the test stops here if nothing
    // was said.
    ASSERT_FALSE(spoken->empty());
    EXPECT_EQ(spoken->front(), "Image added: After. Embedded in the lesson so it can move with the file.");
}

TEST_F(ComponentCommandsTest, AnImageOfExactlyEightMegabytesIsAccepted) {
    auto& f = frame_with({});
    const fs::path png = write_png("photo.png");
    std::string bytes = read_file(png);
    // 8388608 bytes is the limit itself, and one byte more is refused in the table of refusals
    // above. Together the two tests pin the comparison as "larger than", not "at least".
    bytes.resize(8388608, '\0');  // a PNG decoder stops at its end chunk
    prompter->answer_file(wxString::FromUTF8(write_file("full.png", bytes).string())).answer_text("Full");
    choose(f, f.id_add_image);
    EXPECT_EQ(f.board->components.size(), 1u);
}

TEST_F(ComponentCommandsTest, CopyThenPasteGivesTheComponentAsCopied) {
    auto source = std::make_shared<TextComponent>("Before", Fields{{"x", 0.1}, {"y", 0.2}, {"width", 0.3}});
    auto& f = frame_with({source});
    choose(f, wxID_COPY);
    EXPECT_EQ(*spoken, std::vector<std::string>{"Copied " + source->label() + "."});
    EXPECT_FALSE(f.history->can_undo());
    // Changes the original between copy and paste. The pasted text must still be "Before", which
    // shows that copying takes a snapshot and does not keep a link to the component.
    source->text = "After";
    choose(f, wxID_PASTE);
    ASSERT_EQ(f.board->components.size(), 2u);
    auto pasted = as_kind<TextComponent>(f.board->components[1]);
    ASSERT_TRUE(pasted);
    EXPECT_EQ(pasted->text, "Before");
    EXPECT_NE(pasted->id, source->id);
    // A pasted component is shifted by 0.02 in both directions so that it does not hide the
    // original: 0.1 becomes 0.12 and 0.2 becomes 0.22. The values come from an addition, so they
    // are compared with a tolerance.
    EXPECT_DOUBLE_EQ(pasted->x, 0.12);
    EXPECT_DOUBLE_EQ(pasted->y, 0.22);
    EXPECT_EQ(spoken->at(1), "Pasted " + pasted->label() + ". " + describe_geometry(*pasted) + ".");
    EXPECT_EQ(selected_rows(f), std::vector<int>{1});
    EXPECT_EQ(wxWindow::FindFocus(), f.component_list);
}

TEST_F(ComponentCommandsTest, PastedTablesShareNoRows) {
    auto& f = frame_with({});
    choose(f, f.id_add_table);
    choose(f, wxID_COPY);
    choose(f, wxID_PASTE);
    choose(f, wxID_PASTE);
    auto first = as_kind<TableComponent>(f.board->components[1]);
    auto second = as_kind<TableComponent>(f.board->components[2]);
    // The first pasted table grows to six rows. The second must stay at five, and so must a table
    // pasted afterwards, so neither the pasted tables nor the clipboard share their rows.
    first->add_row();
    EXPECT_EQ(second->row_count(), 5);
    choose(f, wxID_PASTE);
    EXPECT_EQ(as_kind<TableComponent>(f.board->components[3])->row_count(), 5);
    EXPECT_DOUBLE_EQ(second->x, 0.07);
    EXPECT_DOUBLE_EQ(second->y, 0.34);
    // Pasting again lands on the same spot. The shift is counted from the copied position, 0.05 +
    // 0.02 = 0.07, and does not add up from one paste to the next.
    EXPECT_EQ(f.board->components[3]->x, second->x);
}

TEST_F(ComponentCommandsTest, ARunningTimerPastesPausedAtItsTimeLeft) {
    ScopedSources restore;
    double now = 1000.0;
    // Replaces the clock with one that reads the local variable, so adding to now moves time on
    // without waiting. The lambda holds a reference to that local and must not be called after
    // this test has returned.
    sources().monotonic = [&now] { return now; };
    auto timer = std::make_shared<TimerComponent>(300);
    auto& f = frame_with({timer});
    timer->start();
    now += 100.0;
    choose(f, wxID_COPY);
    now += 50.0;
    choose(f, wxID_PASTE);
    choose_in_menu(f, timer, {"Duplicate component"});
    // Index 1 is the paste and index 2 the duplicate. The copy was taken 100 seconds into a 300
    // second timer, so the paste has 200 left, although it was made 50 seconds later. The
    // duplicate was made at 150 seconds and has 150 left.
    for (std::size_t i : {1u, 2u}) {
        auto copy = as_kind<TimerComponent>(f.board->components.at(i));
        ASSERT_TRUE(copy);
        EXPECT_FALSE(copy->running);
        EXPECT_EQ(copy->current_remaining(), i == 1 ? 200.0 : 150.0);
    }
    EXPECT_TRUE(timer->running);
}

TEST_F(ComponentCommandsTest, ClipboardSurvivesBoardSwitchesAndOtherLessons) {
    auto source = std::make_shared<QuestionComponent>("Why?", Fields{{"x", 0.3}, {"y", 0.3}, {"width", 0.3}});
    auto& f = frame_with({source});
    choose(f, wxID_COPY);
    f.lesson->add_board(std::make_shared<Board>());
    f.switch_board(1, false);
    choose(f, wxID_PASTE);
    ASSERT_EQ(f.board->components.size(), 1u);
    EXPECT_DOUBLE_EQ(f.board->components[0]->x, 0.32);
    // The clipboard belongs to the frame, not to a board or lesson, so it must still hold the
    // question after the whole lesson is replaced. The count of one after the paste is that of the
    // new lesson's board.
    install(f, std::make_shared<Lesson>());
    choose(f, wxID_PASTE);
    EXPECT_EQ(f.board->components.size(), 1u);
}

TEST_F(ComponentCommandsTest, NothingToCopyOrPaste) {
    auto source = std::make_shared<ClockComponent>();
    auto& f = frame_with({source});
    choose(f, wxID_PASTE);
    select_rows(f, {});
    choose(f, wxID_COPY);
    EXPECT_EQ(*spoken, (std::vector<std::string>{"No copied component to paste.", "No component selected to copy."}));
    EXPECT_FALSE(f.component_clipboard);
    // Plants a kind that no component has. Pasting must then report the failure in a sentence and
    // leave both the board and the undo history as they were.
    f.component_clipboard = Fields{{"kind", "hologram"}};
    choose(f, wxID_PASTE);
    EXPECT_EQ(spoken->back(), "The copied component could not be restored.");
    EXPECT_EQ(f.board->components.size(), 1u);
    EXPECT_FALSE(f.history->can_undo());
}

TEST_F(ComponentCommandsTest, CopyTakesTheTopmostSelectedRow) {
    auto a = std::make_shared<QuestionComponent>("A");
    auto b = std::make_shared<QuestionComponent>("B");
    auto& f = frame_with({a, b});
    // With several rows selected only one component is copied, the one in the lowest numbered row.
    select_rows(f, {0, 1});
    choose(f, wxID_COPY);
    EXPECT_EQ((*f.component_clipboard)["id"], a->id);
}

TEST_F(ComponentCommandsTest, DuplicatePlacesTheCopyAndSelectsIt) {
    auto& f = frame_with({});
    choose(f, f.id_add_table);
    const ComponentPtr table = f.board->components[0];
    spoken->clear();
    choose_in_menu(f, table, {"Duplicate component"});
    ASSERT_EQ(f.board->components.size(), 2u);
    const ComponentPtr copy = f.board->components[1];
    EXPECT_DOUBLE_EQ(copy->x, 0.07);
    EXPECT_DOUBLE_EQ(copy->y, 0.34);
    EXPECT_EQ(spoken->front(), "Duplicated " + table->label() +
                                   ". centre; left 7 percent, top 34 percent; width 72 percent, "
                                   "height 60 percent.");
    EXPECT_EQ(selected_rows(f), std::vector<int>{1});
    // Duplicating must not go through the clipboard, or it would silently replace whatever the
    // user had copied earlier.
    EXPECT_FALSE(f.component_clipboard);
    choose_in_menu(f, std::make_shared<ClockComponent>(), {"Duplicate component"});  // any component is copied
    EXPECT_EQ(f.board->components.size(), 3u);
}

TEST_F(ComponentCommandsTest, DeleteSelectsTheNeighbour) {
    // After a deletion the selection keeps its row number if that row still exists, and otherwise
    // moves to the new last row. Deleting row 1 of three selects row 1, which now holds the old
    // row 2. Deleting row 2 leaves two rows and selects row 1.
    const struct {
        const char* name;
        int count;
        int deleted;
        std::vector<int> selected;
    } cases[] = {
        {"the middle of three: its follower", 3, 1, {1}},
        {"the last: the new last", 3, 2, {1}},
        {"the first", 3, 0, {0}},
        {"the only one: nothing", 1, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ComponentPtr> parts;
        for (int i = 0; i < c.count; ++i) {
            parts.push_back(std::make_shared<QuestionComponent>("Q" + std::to_string(i)));
        }
        auto& f = frame_with(parts);
        select_rows(f, {c.deleted});
        // The focus starts in another list, so finding it in the component list afterwards proves
        // that the command moved it there.
        f.board_list->SetFocus();
        run_list_command(f, WXK_DELETE);
        EXPECT_EQ(*spoken, std::vector<std::string>{"Deleted Question: Q" + std::to_string(c.deleted) + "."});
        EXPECT_EQ(f.board->components.size(), static_cast<std::size_t>(c.count - 1));
        EXPECT_EQ(selected_rows(f), c.selected);
        if (c.selected.empty()) {
            EXPECT_FALSE(f.preview->selected_id());
        } else {
            EXPECT_EQ(f.preview->selected_id(), f.board->components[static_cast<std::size_t>(c.selected[0])]->id);
        }
        EXPECT_EQ(wxWindow::FindFocus(), f.component_list);
        EXPECT_TRUE(f.history->can_undo());
        // Each case needs a fresh frame. Destroying a top-level window in wxWidgets is deferred,
        // so the fixture's pointer is cleared first and pump() then lets the deletion happen
        // before the next frame is built.
        f.Destroy();
        frame = nullptr;
        pump();
    }
}

TEST_F(ComponentCommandsTest, DeletingAComponentOffTheBoardSaysNothing) {
    auto& f = frame_with({std::make_shared<ClockComponent>()});
    // This is a different clock from the one on the board. Being of the same kind must not be
    // enough for a match, so the board's own clock stays.
    f.delete_component(std::make_shared<ClockComponent>());
    EXPECT_TRUE(spoken->empty());
    EXPECT_EQ(f.board->components.size(), 1u);
    EXPECT_FALSE(f.history->can_undo());
}

TEST_F(ComponentCommandsTest, ClassroomComponents) {
    const struct {
        const char* kind;
        const char* menu_label;
        double x, y, width, height;
        Fields fields;  // the kind's own fields, as in its dictionary form
    } cases[] = {
        {"question", "Add Question", 0.05, 0.05, 0.9, 0.16, {{"text", "What did you learn today?"}, {"font_size", 36}}},
        {"list", "Add Bullet/list block", 0.08, 0.2, 0.7, 0.45, {{"items", {"First point", "Second point"}}, {"font_size", 28}, {"ordered", false}}},
        {"clock", "Add Clock", 0.72, 0.04, 0.23, 0.12, {{"show_seconds", false}, {"use_24_hour", true}}},
        {"date", "Add Date", 0.05, 0.04, 0.28, 0.12, {{"format_style", "numeric"}, {"font_size", 32}}},
        {"traffic_light", "Add Traffic light", 0.82, 0.18, 0.13, 0.42, {{"state", "green"}}},
        {"progress", "Add Progress bar", 0.1, 0.78, 0.8, 0.14, {{"value", 50}, {"label_text", "Progress"}}},
        {"reveal", "Add Reveal/hide card", 0.15, 0.25, 0.7, 0.35, {{"prompt", "Reveal"}, {"answer", "Answer"}, {"revealed", false}, {"font_size", 30}}},
        {"scoreboard", "Add Scoreboard", 0.15, 0.2, 0.7, 0.35, {{"left_name", "Team A"}, {"right_name", "Team B"}, {"left_score", 0}, {"right_score", 0}}},
        {"random_picker", "Add Random pupil picker", 0.2, 0.3, 0.6, 0.25, {{"names", Fields::array()}, {"current_choice", ""}}},
    };
    auto& f = frame_with({std::make_shared<ClockComponent>()});
    std::size_t steps = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        spoken->clear();
        f.board_list->SetFocus();
        // The command is looked up by its menu label, so this also checks that the label leads to
        // the right kind of component.
        choose(f, item_id(f, c.menu_label));
        const ComponentPtr added = f.board->components.back();
        Fields form = added->to_dict();
        EXPECT_EQ(form["kind"], c.kind);
        EXPECT_EQ(std::tuple(added->x, added->y, added->width, added->height), std::tuple(c.x, c.y, c.width, c.height));
        for (const auto& [key, value] : c.fields.items()) {
            EXPECT_EQ(form[key], value) << key;
        }
        // The six shared keys are kind, id, x, y, width and height. A question adds text and
        // font_size, which makes eight. Checking the size catches an extra key that the loop above
        // would not notice.
        EXPECT_EQ(form.size(), 6 + c.fields.size());
        EXPECT_EQ(added->id.size(), 10u);
        EXPECT_EQ(*spoken, std::vector<std::string>{"Added " + added->label() + "."});
        EXPECT_EQ(selected_rows(f), std::vector<int>{static_cast<int>(f.board->components.size()) - 1});
        EXPECT_EQ(wxWindow::FindFocus(), f.component_list);
        ++steps;
    }
    EXPECT_EQ(spoken->size(), 1u);
    // Undoes one step for each added component. Ending with the single clock of the start and
    // nothing left to undo proves that each add recorded exactly one step. The result is asserted
    // because the lesson is used right after.
    for (std::size_t i = 0; i < steps; ++i) {
        f.lesson = f.history->undo();
        ASSERT_TRUE(f.lesson);
    }
    EXPECT_EQ(f.lesson->current_board().components.size(), 1u);
    EXPECT_FALSE(f.history->can_undo());
}

TEST_F(ComponentCommandsTest, ClassroomLabelsAndSeparateLists) {
    auto& f = frame_with({});
    run_command(f, "Add Question");
    // The question mark belongs to the label and the full stop to the sentence around it, so both
    // appear here.
    EXPECT_EQ(spoken->back(), "Added Question: What did you learn today?.");
    run_command(f, "Add Bullet/list block");
    run_command(f, "Add Bullet/list block");
    EXPECT_EQ(spoken->back(), "Added Bullet list: 2 items.");
    auto first = as_kind<ListComponent>(f.board->components[1]);
    auto second = as_kind<ListComponent>(f.board->components[2]);
    first->items.push_back("Third point");
    EXPECT_EQ(second->items.size(), 2u);
    EXPECT_NE(first->id, second->id);
}

TEST_F(ComponentCommandsTest, AnUnknownClassroomKindBuildsNothing) {
    auto& f = frame_with({});
    // Uses try and catch instead of EXPECT_THROW so that the message can be read: it has to name
    // the unknown kind. Without an exception, ADD_FAILURE makes the test fail.
    try {
        f.on_add_classroom_component("hologram");
        ADD_FAILURE() << "no error";
    } catch (const KeyError& error) {
        EXPECT_NE(std::string(error.what()).find("hologram"), std::string::npos);
    }
    EXPECT_TRUE(f.board->components.empty());
    EXPECT_FALSE(f.history->can_undo());
    EXPECT_TRUE(spoken->empty());
}

// Every command on a board that already has a problem: its own sentence first, then the warning
// exactly where the command runs it, and an undo step only where it changed the lesson.
TEST_F(ComponentCommandsTest, EachCommandSaysOneSentenceAndWarnsWhereItShould) {
    const fs::path png = write_png("photo.png");
    const struct {
        const char* name;
        std::function<void(TestMainFrame&)> run;
        const char* sentence_start;
        bool warns;
        bool step;
    } cases[] = {
        {"add text", [](TestMainFrame& f) { choose(f, f.id_add_text); }, "Text added.", false, true},
        {"add table", [](TestMainFrame& f) { choose(f, f.id_add_table); }, "Table added.", true, true},
        {"add timer", [](TestMainFrame& f) { choose(f, f.id_add_timer); }, "Five minute", false, true},
        {"add image", [&](TestMainFrame& f) {
             prompter->answer_file(wxString::FromUTF8(png.string())).answer_text("Map");
             choose(f, f.id_add_image);
         }, "Image added: Map.", true, true},
        {"add a classroom component", [](TestMainFrame& f) { run_command(f, "Add Scoreboard"); }, "Added Scoreboard", false, true},
        {"copy", [](TestMainFrame& f) { choose(f, wxID_COPY); }, "Copied ", false, false},
        {"paste", [](TestMainFrame& f) {
             // Fills the clipboard directly. Running the copy command here would speak its own
             // sentence first and upset the count of sentences checked below.
             f.component_clipboard = f.selected_component()->to_dict();
             choose(f, wxID_PASTE);
         }, "Pasted ", true, true},
        {"duplicate", [](TestMainFrame& f) { choose_in_menu(f, f.selected_component(), {"Duplicate component"}); }, "Duplicated ", true, true},
        {"delete", [](TestMainFrame& f) { run_list_command(f, WXK_DELETE); }, "Deleted ", false, true},
        {"describe the component", [](TestMainFrame& f) { run_list_command(f, 'X'); }, "Question", false, false},
        {"check the board", [](TestMainFrame& f) { choose(f, f.id_visibility); }, "Board visibility check: 1 problem.", false, false},
        {"describe the board", [](TestMainFrame& f) { choose(f, f.id_describe); }, "Question", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The clock asks for x 1.5, while positions are fractions of the board's width. The "check
        // the board" row expects exactly one problem on this board, so changing these numbers can
        // also change which commands warn.
        auto& f = frame_with({std::make_shared<QuestionComponent>("Why?", Fields{{"width", 0.6}, {"height", 0.3}}),
                              std::make_shared<ClockComponent>(Fields{{"x", 1.5}, {"y", 0.6}, {"width", 0.2}})});
        // Several rows act on the selected component, so the question has to be selected first.
        // The two describing rows expect their sentence to begin with "Question".
        select_rows(f, {0});
        c.run(f);
        ASSERT_FALSE(spoken->empty());
        EXPECT_TRUE(spoken->front().starts_with(c.sentence_start)) << spoken->front();
        // The exact count matters in both directions: a missing warning fails the test, and so
        // does a warning from a command that should not give one.
        ASSERT_EQ(spoken->size(), c.warns ? 2u : 1u) << spoken->back();
        if (c.warns) {
            EXPECT_TRUE(spoken->back().starts_with("Warning: "));
        }
        EXPECT_EQ(f.history->can_undo(), c.step);
        f.Destroy();
        frame = nullptr;
        pump();
    }
}

// The properties dialog's sliders in half-percent units, then OK.
std::function<int(wxDialog&)> properties_ok(int x, int y, int width, int height) {
    // The four numbers are captured by value because the lambda runs later, when the dialog opens,
    // and by then this function has returned. A slider value of 30 stands for 15 percent, or 0.15
    // of the board. The cast to a reference throws if some other dialog is shown.
    return [=](wxDialog& dialog) {
        auto& d = dynamic_cast<ComponentPropertiesDialog&>(dialog);
        d.controls.at("x").slider->SetValue(x);
        d.controls.at("y").slider->SetValue(y);
        d.controls.at("width").slider->SetValue(width);
        d.controls.at("height").slider->SetValue(height);
        return wxID_OK;
    };
}

TEST_F(ComponentCommandsTest, PropertiesCancelledOrUnchangedSayNothing) {
    auto clock = std::make_shared<ClockComponent>(Fields{{"x", 0.1}, {"y", 0.1}, {"width", 0.3}, {"height", 0.2}});
    auto& f = frame_with({clock});
    f.board_list->SetFocus();
    ASSERT_TRUE(focus_reached(f.board_list));
    // Moves the slider to 100, which is 50 percent, and then cancels. The clock must stay at 0.1,
    // so slider changes may reach the component only through OK.
    prompter->answer_modal([](wxDialog& dialog) {
        auto& d = dynamic_cast<ComponentPropertiesDialog&>(dialog);
        d.controls.at("x").slider->SetValue(100);
        return wxID_CANCEL;
    });
    choose_in_menu(f, clock, {"Properties..."});
    EXPECT_EQ(prompter->asked.back().text, "Clock properties");
    EXPECT_DOUBLE_EQ(clock->x, 0.1);
    EXPECT_NE(wxWindow::FindFocus(), f.component_list);
    // OK with nothing changed differs from cancelling only in the focus, which now goes to the
    // component list. There is still no sentence and no undo step.
    prompter->answer_modal([](wxDialog&) { return wxID_OK; });
    choose_in_menu(f, clock, {"Properties..."});
    EXPECT_EQ(wxWindow::FindFocus(), f.component_list);
    EXPECT_TRUE(spoken->empty());
    EXPECT_FALSE(f.history->can_undo());
    EXPECT_EQ(prompter->pending(), 0u);
}

TEST_F(ComponentCommandsTest, PropertiesThatMoveOntoAnotherComponentWarnAfterTheSummary) {
    auto clock = std::make_shared<ClockComponent>(Fields{{"x", 0.6}, {"y", 0.6}, {"width", 0.3}, {"height", 0.2}});
    auto other = std::make_shared<ClockComponent>(Fields{{"x", 0.1}, {"y", 0.1}, {"width", 0.3}, {"height", 0.2}});
    auto& f = frame_with({clock, other});
    // Selects the other clock, while the menu is opened for the first one. Finding row 0 selected
    // at the end shows that the command selects the component it edited.
    select_rows(f, {1});
    // The clock moves from 0.6 to 0.15 both across and down and keeps its size of 0.3 by 0.2. The
    // other clock spans 0.1 to 0.4 across and 0.1 to 0.3 down, so the two overlap only after the
    // edit.
    prompter->answer_modal(properties_ok(30, 30, 60, 40));
    // Both the dialog's answer and the menu choice are queued before the menu is shown, because
    // the command runs to its end inside the next call.
    menus->choose({"Properties..."});
    f.show_component_context_menu(clock);
    EXPECT_DOUBLE_EQ(clock->x, 0.15);
    ASSERT_EQ(spoken->size(), 2u);
    EXPECT_EQ(spoken->front(), "Clock properties updated. top left. Left 15.0 percent, top 15.0 percent, "
                               "width 30.0 percent, height 20.0 percent.");
    EXPECT_TRUE(spoken->back().starts_with("Warning: "));
    EXPECT_NE(spoken->back().find("overlaps"), std::string::npos);
    EXPECT_EQ(selected_rows(f), std::vector<int>{0});
    EXPECT_EQ(wxWindow::FindFocus(), f.component_list);
    EXPECT_TRUE(f.history->can_undo());
}

}  // namespace
}  // namespace lumora::testing
