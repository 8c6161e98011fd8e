// The overflow question opened while the teacher is typing, answered with real keys from the
// display.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/eventfilter.h>
#include <wx/frame.h>
#include <wx/uiaction.h>

#include "core/sources.h"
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

// Counts the key releases that reach the program: a key's press has been handled by then.
class KeyReleases : public wxEventFilter {
public:
    KeyReleases() { wxEvtHandler::AddFilter(this); }
    ~KeyReleases() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override {
        if (event.GetEventType() == wxEVT_KEY_UP) {
            ++count;
        }
        return Event_Skip;
    }
    int count = 0;
};

struct QuestionKeys : ::testing::Test {
    ScopedSources restore;
    double now = 50.0;
    wxFrame* editor = nullptr;

    void SetUp() override {
        sources().monotonic = [this] { return now; };
        install_help_provider();
        editor = new wxFrame(nullptr, wxID_ANY, "Text editor");
        editor->Show();
    }
    void TearDown() override {
        delete editor;
        settle();
    }
};

// At four keys a second the question opens in mid-word, on its first button: the rest of the
// word and the blanks after it press nothing. Once the keys have paused, a key answers.
TEST_F(QuestionKeys, TypingThatGoesOnAnswersNothingUntilItPauses) {
    OverflowChoiceDialog dialog(editor, "Text is about to overflow", "More text will not fit.",
                                ACTIONS, "stop");
    dialog.Show();
    dialog.Raise();
    wxButton* first = nullptr;
    for (wxWindow* child : dialog.GetChildren().front()->GetChildren()) {
        if (!first) {
            first = dynamic_cast<wxButton*>(child);
        }
    }
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(focus_reached(first));
    KeyReleases released;
    wxUIActionSimulator keys;
    const std::string typed = "ing on and on";
    int sent = 0;
    for (const char c : typed) {
        // A quarter of a second between keys, on the question's clock.
        now += 0.25;
        keys.Char(c);
        ++sent;
        ASSERT_TRUE(testing::settled_when([&] { return released.count >= sent; }));
    }
    EXPECT_TRUE(dialog.IsShown());
    EXPECT_EQ(dialog.result_action, "stop");

    now += TypingGuard::QUIET_SECONDS;
    keys.Char(WXK_SPACE);
    ASSERT_TRUE(testing::settled_when([&] { return !dialog.IsShown(); }));
    EXPECT_EQ(dialog.result_action, "continue");
}

}  // namespace
}  // namespace lumora
