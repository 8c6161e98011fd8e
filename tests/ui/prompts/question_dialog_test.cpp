/*
 * Checks QuestionDialog on real windows: which answers the keyboard can reach for a given message
 * box style, which of them starts focused, and what Escape leaves as the answer. The helpers walk
 * the dialog's window tree to gather its focusable controls and look for its message. Each case
 * reads the tree before the dialog is shown, then shows it and settles so that the focus is in
 * place before it is read. Escape goes in last, because it hides the dialog. The other test hands
 * its frame to a shared support check.
 */
#include "ui/prompts/question_dialog.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/stattext.h>

#include "support/program_questions.h"
#include "support/settle.h"

namespace lumora {
namespace {

// The controls Tab can reach, in the dialog's order.
void reachable(wxWindow* window, std::vector<wxWindow*>& found) {
    for (wxWindow* child : window->GetChildren()) {
        // A panel passes the focus on to its controls.
        if (child->GetChildren().empty() && child->AcceptsFocusFromKeyboard()) {
            found.push_back(child);
        }
        reachable(child, found);
    }
}

std::vector<std::string> labels(const std::vector<wxWindow*>& windows) {
    std::vector<std::string> found;
    for (const wxWindow* window : windows) {
        // Mnemonic markers are stripped, so a button labelled "&Yes" compares equal to "Yes".
        found.push_back(wxStripMenuCodes(window->GetLabel()).utf8_string());
    }
    return found;
}

bool shows_text(wxWindow* window, const wxString& text) {
    for (wxWindow* child : window->GetChildren()) {
        if (auto* label = dynamic_cast<wxStaticText*>(child); label && label->GetLabel() == text) {
            return true;
        }
        if (shows_text(child, text)) {
            return true;
        }
    }
    return false;
}

TEST(QuestionDialog, OnlyTheAnswersTakeTheKeyboardAndEscapeGivesTheSafeOne) {
    struct Case {
        long style;
        std::vector<std::string> answers;
        std::string focused;
        int on_escape;
    };
    // With wxOK alone Escape gives wxOK. The Yes/No styles give wxCANCEL even where no Cancel
    // button is offered, so a caller can tell Escape from a pressed No.
    const std::vector<Case> cases = {
        {wxOK | wxICON_ERROR, {"OK"}, "OK", wxOK},
        {wxOK | wxICON_INFORMATION, {"OK"}, "OK", wxOK},
        {wxYES_NO | wxICON_WARNING, {"Yes", "No"}, "Yes", wxCANCEL},
        {wxYES_NO | wxNO_DEFAULT | wxICON_WARNING, {"Yes", "No"}, "No", wxCANCEL},
        {wxYES_NO | wxCENTRE | wxICON_QUESTION, {"Yes", "No"}, "Yes", wxCANCEL},
        {wxYES_NO | wxCANCEL | wxCENTRE | wxICON_WARNING, {"Yes", "No", "Cancel"}, "Yes", wxCANCEL},
    };
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Lumora");
    frame->Show();
    const wxString text = "This lesson has unsaved changes. Save before closing?";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        QuestionDialog dialog(frame, text, "Unsaved lesson", c.style);
        EXPECT_EQ(dialog.GetTitle(), "Unsaved lesson");
        EXPECT_TRUE(shows_text(&dialog, text));
        std::vector<wxWindow*> keys;
        reachable(&dialog, keys);
        EXPECT_EQ(labels(keys), c.answers);
        dialog.Show();
        testing::settle();
        // This must stop the test, since the next line dereferences the focused window.
        ASSERT_NE(wxWindow::FindFocus(), nullptr);
        EXPECT_EQ(wxStripMenuCodes(wxWindow::FindFocus()->GetLabel()).utf8_string(), c.focused);
        wxKeyEvent escape(wxEVT_CHAR_HOOK);
        escape.m_keyCode = WXK_ESCAPE;
        escape.SetEventObject(wxWindow::FindFocus());
        // The hook event is handed straight to the dialog, with the focused button only named as
        // its source.
        dialog.ProcessWindowEvent(escape);
        testing::settle();
        EXPECT_FALSE(dialog.IsShown());
        EXPECT_EQ(dialog.answer(), c.on_escape);
    }
    // The dialogs live inside the loop body, so they are gone before their parent frame is
    // deleted.
    delete frame;
}

// On the bare test display; under a window manager as well (its own test binary).
TEST(QuestionDialog, EveryQuestionIsShownWhole) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Lumora");
    frame->Show();
    testing::expect_every_question_whole(frame);
    delete frame;
}

}  // namespace
}  // namespace lumora
