// The questions under a window manager, which frames each dialog and places it on the screen.
#include <gtest/gtest.h>
#include <wx/frame.h>

#include "support/program_questions.h"

namespace lumora {
namespace {

TEST(QuestionDialogUnderAWindowManager, EveryQuestionIsShownWhole) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Lumora");
    frame->Show();
    testing::expect_every_question_whole(frame);
    delete frame;
}

}  // namespace
}  // namespace lumora
