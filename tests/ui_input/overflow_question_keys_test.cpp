// The overflow question opened while the teacher is typing, answered with real keys from the
// display.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "platform/held_keys.h"
#include "support/display_typing.h"
#include "support/settle.h"
#include "ui/access/accessibility_helpers.h"
#include "ui/prompts/overflow_choice_dialog.h"

namespace lumora {
namespace {

using testing::focus_reached;
using testing::DisplayTyping;
using testing::EventsSeen;
using testing::Releases;
using testing::settle;

const std::vector<OverflowAction> ACTIONS = {
    {"continue", "Continue on next board", "Keep the largest amount that fits here."},
    {"stop", "Stop and keep current text", "Reject the edit that caused overflow."},
};

std::vector<wxButton*> buttons_of(wxDialog& dialog) {
    std::vector<wxButton*> found;
    for (wxWindow* child : dialog.GetChildren().front()->GetChildren()) {
        if (auto* button = dynamic_cast<wxButton*>(child)) {
            found.push_back(button);
        }
    }
    return found;
}

struct QuestionKeys : ::testing::Test {
    wxFrame* editor = nullptr;
    wxTextCtrl* text = nullptr;
    DisplayTyping display;

    void SetUp() override {
        ASSERT_TRUE(display.ready());
        install_help_provider();
        // As the main window does from its start.
        held_keys::watch();
        editor = new wxFrame(nullptr, wxID_ANY, "Text editor");
        text = new wxTextCtrl(editor, wxID_ANY);
        editor->Show();
        editor->Raise();
    }
    void TearDown() override {
        delete editor;
        settle();
    }

    // Shows the question as the program does, above the editor; its buttons, top down.
    static std::vector<wxButton*> shown(OverflowChoiceDialog& dialog) {
        dialog.Show();
        dialog.Raise();
        return buttons_of(dialog);
    }

    // What the teacher was typing into the editor when the question opened.
    void type_before_opening(wxUIActionSimulator& keys, const std::string& typed) {
        editor->Raise();
        text->SetFocus();
        ASSERT_TRUE(focus_reached(text));
        type_on(keys, typed);
    }

    // Keys typed on at once, each handled before the next is sent: far less than the pause
    // apart by the display's times.
    void type_on(wxUIActionSimulator& keys, const std::string& typed) {
        Releases released;
        int sent = 0;
        for (const char c : typed) {
            keys.Char(c);
            ++sent;
            ASSERT_TRUE(testing::settled_when([&] { return released.count >= sent; }));
        }
    }

    // The key pressed a second after the one before by the display's clock, once handled.
    void after_a_pause(KeySym key) {
        Releases released;
        display.key(key, 1000);
        ASSERT_TRUE(testing::settled_when([&] { return released.count >= 1; }));
    }

    // Once the keys have paused, Space answers with the first button, where the focus is.
    void space_after_the_pause(OverflowChoiceDialog& dialog) {
        display.key(XK_space, 1000);
        ASSERT_TRUE(testing::settled_when([&] { return !dialog.IsShown(); }));
        EXPECT_EQ(dialog.result_action, "continue");
    }
};

// The question opens in mid-word, on its first button: the rest of the
// word and the blanks after it press nothing. Once the keys have paused, a key answers.
TEST_F(QuestionKeys, TypingThatGoesOnAnswersNothingUntilItPauses) {
    wxUIActionSimulator keys;
    type_before_opening(keys, "typ");
    OverflowChoiceDialog dialog(editor, "Text is about to overflow", "More text will not fit.",
                                ACTIONS, "stop");
    wxButton* first = shown(dialog).front();
    ASSERT_TRUE(focus_reached(first));
    type_on(keys, "ing on and on");
    EXPECT_TRUE(dialog.IsShown());
    EXPECT_EQ(dialog.result_action, "stop");
    space_after_the_pause(dialog);
}

// Each time the question comes, the first key after the pause is an answer: a Tab moves to
// Stop, and the Return after it chooses Stop, never the button the teacher left.
TEST_F(QuestionKeys, TheFirstKeyAfterThePauseIsTakenEveryTime) {
    wxUIActionSimulator keys;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        type_before_opening(keys, "a");
        OverflowChoiceDialog dialog(editor, "Text is about to overflow", "More text will not fit.",
                                    ACTIONS, "continue");
        const auto buttons = shown(dialog);
        ASSERT_TRUE(focus_reached(buttons[0]));
        type_on(keys, "word ");
        ASSERT_TRUE(focus_reached(buttons[0]));
        after_a_pause(XK_Tab);
        ASSERT_TRUE(focus_reached(buttons[1]));
        keys.Char(WXK_RETURN);
        ASSERT_TRUE(testing::settled_when([&] { return !dialog.IsShown(); }));
        EXPECT_EQ(dialog.result_action, "stop");
    }
}

// A key held down as the question opens repeats until it is let go: the display's repeats
// answer nothing however long they go on, and the first press after it was let go answers.
TEST_F(QuestionKeys, AKeyHeldAcrossTheOpeningAnswersNothing) {
    wxUIActionSimulator keys;
    settle();
    ASSERT_TRUE(focus_reached(text));
    keys.KeyDown(WXK_SPACE);
    OverflowChoiceDialog dialog(editor, "Text is about to overflow", "More text will not fit.",
                                ACTIONS, "stop");
    const auto buttons = shown(dialog);
    ASSERT_TRUE(focus_reached(buttons[0]));
    EventsSeen repeats(wxEVT_CHAR_HOOK);
    const bool repeated = testing::settled_when([&] { return repeats.count >= 5; });
    keys.KeyUp(WXK_SPACE);
    ASSERT_TRUE(repeated);
    Releases released;
    ASSERT_TRUE(testing::settled_when([&] { return released.count >= 1; }));
    EXPECT_TRUE(dialog.IsShown());
    EXPECT_EQ(dialog.result_action, "stop");
    space_after_the_pause(dialog);
}

// The keys refused while the teacher typed on are kept as they typed them, for the text: a
// capital with Shift, blanks, Backspace taking back the last one; keys that type nothing are
// counted, a modifier alone is not. The answer after the pause is no typed key.
TEST_F(QuestionKeys, TheRefusedKeysAreKeptAsTheyWereTyped) {
    wxUIActionSimulator keys;
    type_before_opening(keys, " ");
    OverflowChoiceDialog dialog(editor, "Text is about to overflow", "More text will not fit.",
                                ACTIONS, "stop");
    wxButton* first = shown(dialog).front();
    ASSERT_TRUE(focus_reached(first));
    const std::vector<std::pair<int, int>> typed = {
        {'g', wxMOD_SHIFT}, {'r', 0}, {'e', 0}, {'e', 0}, {'m', 0}, {WXK_BACK, 0}, {'n', 0},
        {WXK_SPACE, 0}, {'l', 0}, {WXK_TAB, 0}, {WXK_LEFT, 0}};
    for (const auto& [code, modifiers] : typed) {
        Releases released;
        keys.Char(code, modifiers);
        ASSERT_TRUE(testing::settled_when(
            [&, m = modifiers] { return released.count >= (m ? 2 : 1); }));
    }
    EXPECT_TRUE(dialog.IsShown());
    EXPECT_EQ(dialog.typed_text, "Green l");
    EXPECT_EQ(dialog.other_keys, 2u);
    EXPECT_TRUE(focus_reached(first));
    space_after_the_pause(dialog);
    EXPECT_EQ(dialog.typed_text, "Green l");
    EXPECT_EQ(dialog.other_keys, 2u);
}

}  // namespace
}  // namespace lumora
