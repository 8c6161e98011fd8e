// A text typed past its end with real keys at a teacher's speed: the overflow question opens in
// mid-word, the keys typed while it is open go on to the next board with the rest, and the
// answer's key pressed again or held on the new board opens nothing.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/eventfilter.h>
#include <wx/listbox.h>
#include <wx/uiaction.h>

#include "components/visit.h"
#include "core/pytext.h"
#include "core/sources.h"
#include "support/main_frame_fixture.h"
#include "support/settle.h"
#include "ui/dialogs/text_edit_dialog.h"

namespace lumora::testing {
namespace {

// The teacher at the keyboard: types into the editor a key at a time, a quarter of a second
// apart on the guard's clock; when the question comes (the real one, shown above the editor)
// goes on typing into it, then after a pause answers with Return on its first button.
class TypingTeacher : public ScriptedPrompter {
public:
    TypingTeacher(double& now, std::string typed) : now_(now), typed_(std::move(typed)) {}

    OverflowAnswer overflow_answer(wxWindow* parent, const std::string& title,
                                   const std::string& message,
                                   const std::vector<OverflowAction>& actions,
                                   const std::string& safe_action) override {
        ++questions;
        OverflowChoiceDialog question(parent, title, message, actions, safe_action);
        question.Show();
        question.Raise();
        wxWindow* first = nullptr;
        for (wxWindow* child : question.GetChildren().front()->GetChildren()) {
            if (!first && child->IsFocusable()) {
                first = child;
            }
        }
        EXPECT_TRUE(first && focus_reached(first));
        while (next < typed_.size()) {
            typed_while_open += typed_[next];
            type_next();
        }
        now_ += TypingGuard::QUIET_SECONDS;
        keys_.Char(WXK_RETURN);
        EXPECT_TRUE(settled_when([&] { return !question.IsShown(); }));
        return {question.result_action, question.typed_text, question.other_keys};
    }

    // Types into the editor until the question has come and gone.
    void type_into(TextEditDialog& editor) {
        while (next < typed_.size() && questions == 0) {
            type_next();
        }
        EXPECT_TRUE(settled_when([&] { return !editor.IsShown(); }));
    }

    int questions = 0;
    std::size_t next = 0;
    std::string typed_while_open;

private:
    void type_next() {
        Releases released;
        now_ += 0.25;
        keys_.Char(typed_[next++]);
        EXPECT_TRUE(settled_when([&] { return released.count >= 1; }));
    }

    double& now_;
    std::string typed_;
    wxUIActionSimulator keys_;
};

const std::string TYPED = " and roots grow deep down in the dark soil";

struct ContinuationKeysTest : MainFrameTest {
    ScopedSources restore;
    double now = 1000.0;
    std::shared_ptr<TypingTeacher> teacher = std::make_shared<TypingTeacher>(now, TYPED);
    wxUIActionSimulator keys;

    void SetUp() override {
        MainFrameTest::SetUp();
        sources().monotonic = [this] { return now; };
        prompter = teacher;
    }
};

TEST_F(ContinuationKeysTest, KeysTypedWhileTheQuestionIsOpenGoOnAndItsKeyAgainOpensNothing) {
    // A one-line box with room for a few more words.
    auto seeds = std::make_shared<TextComponent>(
        "Seeds", Fields{{"x", 0.05}, {"y", 0.85}, {"width", 0.25}, {"height", 0.1},
                        {"font_size", 24}, {"wrap_mode", "clip"}});
    auto& f = frame_with({seeds});
    f.component_list->SetSelection(0);
    teacher->answer_modal([&](wxDialog& d) {
        auto& editor = static_cast<TextEditDialog&>(d);
        editor.Show();
        editor.Raise();
        EXPECT_TRUE(focus_reached(editor.text));
        editor.text->SetInsertionPointEnd();
        teacher->type_into(editor);
        return editor.GetReturnCode();
    });
    f.on_edit_selected();
    ASSERT_EQ(teacher->questions, 1);
    ASSERT_FALSE(teacher->typed_while_open.empty());
    ASSERT_EQ(f.lesson->boards.size(), 2u);
    ASSERT_EQ(f.board, f.lesson->boards[1]);
    ASSERT_EQ(f.board->components.size(), 1u);
    const std::string continued = as_kind<TextComponent>(f.board->components[0])->text;
    // Every character typed is on one of the two boards; only blanks at the break are left.
    const std::string whole = "Seeds" + TYPED;
    ASSERT_FALSE(continued.empty());
    EXPECT_FALSE(text::is_space(text::to_u32(continued).front())) << continued;
    EXPECT_TRUE(whole.starts_with(seeds->text)) << seeds->text;
    EXPECT_TRUE(whole.ends_with(continued)) << continued;
    EXPECT_EQ(text::strip(whole.substr(seeds->text.size(),
                                       whole.size() - seeds->text.size() - continued.size())),
              "");

    // Return again at once, then held: the list's activations of it open no editor.
    ASSERT_TRUE(focus_reached(f.component_list));
    int activations = 0;
    f.component_list->Bind(wxEVT_LISTBOX_DCLICK, [&](wxCommandEvent& event) {
        ++activations;
        event.Skip();
    });
    keys.KeyDown(WXK_RETURN);
    const bool pressed = settled_when([&] { return activations >= 1; });
    // Long past the quiet time: only the key's being held refuses it now.
    now += 10 * TypingGuard::QUIET_SECONDS;
    const bool repeated = settled_when([&] { return activations >= 6; });
    Releases released;
    keys.KeyUp(WXK_RETURN);
    ASSERT_TRUE(pressed);
    ASSERT_TRUE(repeated);
    ASSERT_TRUE(settled_when([&] { return released.count >= 1; }));
    EXPECT_EQ(teacher->asked.size(), 1u);  // the first editor alone
    EXPECT_EQ(teacher->pending(), 0u);
}

}  // namespace
}  // namespace lumora::testing
