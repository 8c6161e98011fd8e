// The program's questions answered with real keys from the display: Tab and Shift+Tab move
// between the answers and reach nothing else, and Return answers the one the focus is on.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/uiaction.h>

#include "support/settle.h"
#include "ui/prompts/question_dialog.h"

namespace lumora {
namespace {

struct Case {
    const char* what;
    long style;
    std::vector<std::pair<int, int>> keys;  // key and modifiers
    std::vector<int> focused;               // the answer focused as it opens and after each key
    int answer;                             // Return on the last
};

TEST(MessageQuestionKeys, TabAndShiftTabMoveBetweenTheAnswersOnly) {
    const std::vector<Case> cases = {
        {"yes or no", wxYES_NO | wxICON_WARNING,
         {{WXK_TAB, wxMOD_NONE}, {WXK_TAB, wxMOD_NONE}, {WXK_TAB, wxMOD_SHIFT}}, {0, 1, 0, 1},
         wxNO},
        {"yes or no, no by default", wxYES_NO | wxNO_DEFAULT | wxICON_WARNING,
         {{WXK_TAB, wxMOD_SHIFT}}, {1, 0}, wxYES},
        {"yes, no or cancel", wxYES_NO | wxCANCEL | wxCENTRE | wxICON_WARNING,
         {{WXK_TAB, wxMOD_NONE}, {WXK_TAB, wxMOD_NONE}, {WXK_TAB, wxMOD_NONE},
          {WXK_TAB, wxMOD_SHIFT}},
         {0, 1, 2, 0, 2}, wxCANCEL},
        {"OK", wxOK | wxICON_ERROR, {{WXK_TAB, wxMOD_NONE}, {WXK_TAB, wxMOD_SHIFT}}, {0, 0, 0},
         wxOK},
    };
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Lumora");
    frame->Show();
    wxUIActionSimulator keys;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QuestionDialog dialog(
            frame, "Creating a new lesson will replace the current unsaved lesson. Continue?",
            "Unsaved lesson", c.style);
        dialog.Show();
        dialog.Raise();
        ASSERT_TRUE(testing::focus_reached(dialog.answers.at(c.focused[0])));
        for (std::size_t i = 0; i < c.keys.size(); ++i) {
            keys.Char(c.keys[i].first, c.keys[i].second);
            // Each key has been handled once its focus change has come; a Tab that stays on
            // the one answer is followed by the next key's change.
            if (c.focused[i + 1] != c.focused[i]) {
                ASSERT_TRUE(testing::focus_reached(dialog.answers.at(c.focused[i + 1]))) << i;
            }
        }
        keys.Char(WXK_RETURN);
        ASSERT_TRUE(testing::settled_when([&] { return !dialog.IsShown(); }));
        EXPECT_EQ(dialog.answer(), c.answer);
    }
    delete frame;
    testing::settle();
}

}  // namespace
}  // namespace lumora
