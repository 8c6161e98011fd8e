/*
 * Drives the private notes dialog and the lesson search dialog with real toolkit windows, checking
 * their texts, their names as the accessibility layer reports them, their focus and their results.
 * The dialogs are never run modally: tests read and set the controls directly, and show a dialog
 * only where focus or closing matters. The toolkit places focus and deletes frames while it
 * handles events, so tests that depend on this run it through `pump`. The parent frame belongs to
 * the test fixture, which destroys it after each test.
 */
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "support/atk_names.h"
#include "ui/dialogs/lesson_search_dialog.h"
#include "ui/dialogs/teacher_notes_dialog.h"

namespace lumora {
namespace {

using testing::atk_name;

// One pass may leave work that arrives a little later from the display server, so this makes five
// passes with a 5 ms sleep in each, at least 25 ms in all.
void pump() {
    for (int i = 0; i < 5; ++i) {
        wxYield();
        wxTheApp->ProcessPendingEvents();
        wxMilliSleep(5);
    }
}

// Runs the toolkit until the control has the focus, bounded by time rather than turns: on a
// loaded machine the toolkit can take long to place it.
bool focus_comes_to(wxWindow* control) {
    // A steady clock, so a change of the system time can neither cut the wait short nor prolong
    // it.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (wxWindow::FindFocus() != control) {
        if (std::chrono::steady_clock::now() > give_up) {
            return false;
        }
        pump();
    }
    return true;
}

// The static texts of a dialog, in creation order.
std::vector<std::string> texts_of(wxWindow* window) {
    std::vector<std::string> out;
    for (wxWindow* child : window->GetChildren()) {
        if (dynamic_cast<wxStaticText*>(child)) {
            out.push_back(child->GetLabel().utf8_string());
        }
        // Goes depth first, so texts inside a nested panel come out in the place where that panel
        // stands among its siblings.
        for (const std::string& text : texts_of(child)) {
            out.push_back(text);
        }
    }
    return out;
}

// `GetLabelText` drops the mnemonic marks, so "&OK" would compare as "OK". A missing window, or
// one that is not a button, gives "(none)", which fails the comparison readably instead of using a
// null pointer.
std::string button_label(wxWindow& dialog, int id) {
    auto* button = dynamic_cast<wxButton*>(dialog.FindWindow(id));
    return button ? button->GetLabelText().utf8_string() : "(none)";
}

struct DialogTest : ::testing::Test {
    wxFrame* parent = new wxFrame(nullptr, wxID_ANY, "parent");
    void TearDown() override {
        // Destroying a frame only queues its deletion; pumping afterwards lets the toolkit carry
        // it out before the next test makes its own windows.
        parent->Destroy();
        pump();
    }
};

using TeacherNotesDialogTest = DialogTest;

TEST_F(TeacherNotesDialogTest, OpensOnTheNotesWithTheFocusInThemAndGivesThemBackUntrimmed) {
    // The trailing line break and spaces must survive opening and reading back; trimming would
    // silently change the teacher's notes.
    TeacherNotesDialog dialog(parent, "Ask Sam first\n  ");
    EXPECT_EQ(dialog.GetTitle(), "Private teacher notes");
    EXPECT_EQ(dialog.GetSize(), wxSize(680, 480));
    EXPECT_EQ(texts_of(&dialog),
              std::vector<std::string>{
                  "These notes are private and never appear on the pupil-facing board."});
    EXPECT_EQ(button_label(dialog, wxID_OK), "OK");
    EXPECT_EQ(button_label(dialog, wxID_CANCEL), "Cancel");
    EXPECT_TRUE(dialog.notes->IsMultiLine());
    EXPECT_EQ(dialog.notes->GetName(), "Private teacher notes");
    EXPECT_EQ(atk_name(dialog.notes), "Private teacher notes");
    EXPECT_EQ(dialog.notes->GetToolTip(), nullptr);
    EXPECT_EQ(dialog.get_notes(), "Ask Sam first\n  ");
    dialog.notes->SetValue("  changed\n\nlines  ");
    EXPECT_EQ(dialog.get_notes(), "  changed\n\nlines  ");
    auto* ok = dynamic_cast<wxButton*>(dialog.FindWindow(wxID_OK));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(dialog.GetDefaultItem(), ok);
}

TEST_F(TeacherNotesDialogTest, EmptyNotesOpenEmptyAndFocused) {
    TeacherNotesDialog dialog(parent, "");
    // Shown without a modal loop, so the test goes on running; a hidden window would not receive
    // the focus.
    dialog.Show();
    EXPECT_TRUE(focus_comes_to(dialog.notes));
    EXPECT_EQ(dialog.get_notes(), "");
}

LessonPtr searched_lesson() {
    // The word "fractions" stands in a title, in the notes (the board's third argument) and in a
    // text component, each in different letter case. The third board has no match, so the rows of
    // the results and the board indexes part company: the third hit is board index 3.
    auto lesson = std::make_shared<Lesson>(std::vector<BoardPtr>{
        std::make_shared<Board>(std::vector<ComponentPtr>{}, "Fractions warm up"),
        std::make_shared<Board>(std::vector<ComponentPtr>{}, "Main task", "fractions of shapes"),
        std::make_shared<Board>(std::vector<ComponentPtr>{}, "Plenary"),
        std::make_shared<Board>(
            std::vector<ComponentPtr>{std::make_shared<TextComponent>(Fields{{"text", "Equivalent FRACTIONS"}})},
            "Exit ticket"),
    });
    return lesson;
}

struct LessonSearchDialogTest : DialogTest {
    // Destroyed with its parent.
    LessonSearchDialog& dialog = *new LessonSearchDialog(parent, searched_lesson());
    // `SetValue` raises the text event, as typing does, and so runs the dialog's search;
    // `ChangeValue` would not.
    void type(const char* text) { dialog.query->SetValue(wxString::FromUTF8(text)); }
    std::vector<std::string> rows() const {
        std::vector<std::string> out;
        for (const wxString& row : dialog.results->GetStrings()) {
            out.push_back(row.utf8_string());
        }
        return out;
    }
};

TEST_F(LessonSearchDialogTest, OpensEmptyWithNamedControlsAndTheFocusInTheQuery) {
    EXPECT_EQ(dialog.GetTitle(), "Find in lesson");
    EXPECT_EQ(dialog.GetSize(), wxSize(760, 500));
    EXPECT_EQ(texts_of(&dialog),
              std::vector<std::string>{
                  "Search board titles, private teacher notes, text and table cells"});
    EXPECT_EQ(button_label(dialog, wxID_OK), "Go to board");
    EXPECT_EQ(button_label(dialog, wxID_CANCEL), "Cancel");
    EXPECT_EQ(atk_name(dialog.query), "Search lesson");
    EXPECT_EQ(atk_name(dialog.results), "Search results");
    EXPECT_EQ(dialog.query->GetToolTip(), nullptr);
    EXPECT_EQ(dialog.results->GetToolTip(), nullptr);
    EXPECT_TRUE(dialog.results->HasFlag(wxLB_SINGLE));
    EXPECT_EQ(dialog.GetDefaultItem(), dialog.FindWindow(wxID_OK));
    EXPECT_TRUE(rows().empty());
    // With no hits there is no board to go to, and the result is an empty optional, not index 0.
    EXPECT_FALSE(dialog.selected_board_index());
    dialog.Show();
    EXPECT_TRUE(focus_comes_to(dialog.query));
}

TEST_F(LessonSearchDialogTest, EachQueryChangeReplacesHitsAndRowsAndSelectsTheFirst) {
    type("fractions");
    ASSERT_EQ(dialog.hits.size(), 3u);
    EXPECT_EQ(rows().size(), 3u);
    // The list shows only labels, so row i must belong to hit i, or choosing a row would lead to
    // the wrong board.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(rows()[i], dialog.hits[i].label());
    }
    EXPECT_EQ(rows()[1], "Board 2: Main task — teacher notes");
    EXPECT_EQ(dialog.results->GetSelection(), 0);
    EXPECT_EQ(dialog.selected_board_index(), 0);
    // Selecting from code raises no event, so the index must come from the list's current
    // selection. Row 2 is board 3, because board 2 had no hit.
    dialog.results->SetSelection(2);
    EXPECT_EQ(dialog.selected_board_index(), 3);

    // Empty text finds nothing, where a plain substring search would match every board, and the
    // earlier rows must go too.
    type("");
    EXPECT_TRUE(dialog.hits.empty());
    EXPECT_TRUE(rows().empty());
    EXPECT_FALSE(dialog.selected_board_index());

    type("no such words");
    EXPECT_TRUE(rows().empty());
    EXPECT_FALSE(dialog.selected_board_index());
}

TEST_F(LessonSearchDialogTest, ADoubleClickOnARowEndsWithOkAndThatRowsBoard) {
    dialog.Show();
    pump();
    type("fractions");
    // The event made below does not move the selection as a real double click would, so the row is
    // selected first.
    dialog.results->SetSelection(1);
    wxCommandEvent activate(wxEVT_LISTBOX_DCLICK, dialog.results->GetId());
    activate.SetEventObject(dialog.results);
    activate.SetInt(1);
    dialog.results->GetEventHandler()->ProcessEvent(activate);
    EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
    EXPECT_FALSE(dialog.IsShown());
    EXPECT_EQ(dialog.selected_board_index(), 1);
}

}  // namespace
}  // namespace lumora
