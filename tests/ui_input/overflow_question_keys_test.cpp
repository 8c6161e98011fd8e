// The overflow question opened while the teacher is typing, answered with real keys from the
// display.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/eventfilter.h>
#include <wx/frame.h>
#include <wx/uiaction.h>

#include "core/sources.h"
#include "platform/held_keys.h"
#include "support/settle.h"
#include "ui/access/accessibility_helpers.h"
#include "ui/prompts/overflow_choice_dialog.h"

namespace lumora {
namespace {

using testing::focus_reached;
using testing::settle;

const std::vector<OverflowAction> ACTIONS = {
    {"continue", "Continue on next board", "Keep the largest amount that fits here."},
    {"stop", "Stop and keep current text", "Reject the edit that caused overflow."},
};

// Counts the key events of one kind that reach the program (a key's press has been handled by
// the time its release comes).
class KeysSeen : public wxEventFilter {
public:
    explicit KeysSeen(wxEventType type = wxEVT_KEY_UP) : type_(type) { wxEvtHandler::AddFilter(this); }
    ~KeysSeen() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override {
        if (event.GetEventType() == type_) {
            ++count;
        }
        return Event_Skip;
    }
    int count = 0;

private:
    wxEventType type_;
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
    ScopedSources restore;
    double now = 50.0;
    wxFrame* editor = nullptr;

    void SetUp() override {
        sources().monotonic = [this] { return now; };
        install_help_provider();
        // As the main window does from its start.
        held_keys::watch();
        editor = new wxFrame(nullptr, wxID_ANY, "Text editor");
        editor->Show();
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

    // A quarter of a second between keys, on the question's clock; each key handled before the
    // next is sent.
    void type_at_four_keys_a_second(wxUIActionSimulator& keys, const std::string& typed) {
        KeysSeen released;
        int sent = 0;
        for (const char c : typed) {
            now += 0.25;
            keys.Char(c);
            ++sent;
            ASSERT_TRUE(testing::settled_when([&] { return released.count >= sent; }));
        }
    }

    // Once the keys have paused, Space answers with the first button, where the focus is.
    void space_after_the_pause(wxUIActionSimulator& keys, OverflowChoiceDialog& dialog) {
        now += TypingGuard::QUIET_SECONDS;
        keys.Char(WXK_SPACE);
        ASSERT_TRUE(testing::settled_when([&] { return !dialog.IsShown(); }));
        EXPECT_EQ(dialog.result_action, "continue");
    }
};

// At four keys a second the question opens in mid-word, on its first button: the rest of the
// word and the blanks after it press nothing. Once the keys have paused, a key answers.
TEST_F(QuestionKeys, TypingThatGoesOnAnswersNothingUntilItPauses) {
    OverflowChoiceDialog dialog(editor, "Text is about to overflow", "More text will not fit.",
                                ACTIONS, "stop");
    wxButton* first = shown(dialog).front();
    ASSERT_TRUE(focus_reached(first));
    wxUIActionSimulator keys;
    type_at_four_keys_a_second(keys, "ing on and on");
    EXPECT_TRUE(dialog.IsShown());
    EXPECT_EQ(dialog.result_action, "stop");
    space_after_the_pause(keys, dialog);
}

// Each time the question comes, the first key after the pause is an answer: a Tab moves to
// Stop, and the Return after it chooses Stop, never the button the teacher left.
TEST_F(QuestionKeys, TheFirstKeyAfterThePauseIsTakenEveryTime) {
    wxUIActionSimulator keys;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        OverflowChoiceDialog dialog(editor, "Text is about to overflow", "More text will not fit.",
                                    ACTIONS, "continue");
        const auto buttons = shown(dialog);
        ASSERT_TRUE(focus_reached(buttons[0]));
        type_at_four_keys_a_second(keys, "word ");
        ASSERT_TRUE(focus_reached(buttons[0]));
        now += TypingGuard::QUIET_SECONDS;
        keys.Char(WXK_TAB);
        ASSERT_TRUE(focus_reached(buttons[1]));
        now += 0.1;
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
    keys.KeyDown(WXK_SPACE);
    OverflowChoiceDialog dialog(editor, "Text is about to overflow", "More text will not fit.",
                                ACTIONS, "stop");
    const auto buttons = shown(dialog);
    ASSERT_TRUE(focus_reached(buttons[0]));
    // Long past the quiet time: only the key's being held refuses it now.
    now += 10 * TypingGuard::QUIET_SECONDS;
    KeysSeen repeats(wxEVT_CHAR_HOOK);
    const bool repeated = testing::settled_when([&] { return repeats.count >= 5; });
    keys.KeyUp(WXK_SPACE);
    ASSERT_TRUE(repeated);
    KeysSeen released;
    ASSERT_TRUE(testing::settled_when([&] { return released.count >= 1; }));
    EXPECT_TRUE(dialog.IsShown());
    EXPECT_EQ(dialog.result_action, "stop");
    space_after_the_pause(keys, dialog);
}

// The keys refused while the teacher typed on are kept as they typed them, for the text: a
// capital with Shift, blanks, Backspace taking back the last one; keys that type nothing are
// counted, a modifier alone is not. The answer after the pause is no typed key.
TEST_F(QuestionKeys, TheRefusedKeysAreKeptAsTheyWereTyped) {
    OverflowChoiceDialog dialog(editor, "Text is about to overflow", "More text will not fit.",
                                ACTIONS, "stop");
    wxButton* first = shown(dialog).front();
    ASSERT_TRUE(focus_reached(first));
    wxUIActionSimulator keys;
    const std::vector<std::pair<int, int>> typed = {
        {'g', wxMOD_SHIFT}, {'r', 0}, {'e', 0}, {'e', 0}, {'m', 0}, {WXK_BACK, 0}, {'n', 0},
        {WXK_SPACE, 0}, {'l', 0}, {WXK_TAB, 0}, {WXK_LEFT, 0}};
    for (const auto& [code, modifiers] : typed) {
        KeysSeen released;
        now += 0.25;
        keys.Char(code, modifiers);
        ASSERT_TRUE(testing::settled_when(
            [&, m = modifiers] { return released.count >= (m ? 2 : 1); }));
    }
    EXPECT_TRUE(dialog.IsShown());
    EXPECT_EQ(dialog.typed_text, "Green l");
    EXPECT_EQ(dialog.other_keys, 2u);
    EXPECT_TRUE(focus_reached(first));
    space_after_the_pause(keys, dialog);
    EXPECT_EQ(dialog.typed_text, "Green l");
    EXPECT_EQ(dialog.other_keys, 2u);
}

}  // namespace
}  // namespace lumora
