// A text typed past its end with real keys at a teacher's speed: the overflow question opens in
// mid-word, the keys typed while it is open go on to the next board with the rest, and the
// answer's key pressed again or held on the new board opens nothing.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/eventfilter.h>
#include <wx/listbox.h>
#include <wx/uiaction.h>

#include "components/visit.h"
#include "core/pytext.h"
#include "support/display_typing.h"
#include "support/frame_commands.h"
#include "support/main_frame_fixture.h"
#include "support/settle.h"
#include "ui/dialogs/text_edit_dialog.h"

namespace lumora::testing {
namespace {

// The teacher at the keyboard: types into the editor a key at a time, each handled before the
// next; when the question comes (the real one, shown above the editor) goes on typing into it,
// then after a pause answers with Return on its first button.
class TypingTeacher : public ScriptedPrompter {
public:
    explicit TypingTeacher(std::string typed) : typed_(std::move(typed)) {}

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
        display_.key(XK_Return, 1000);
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
        keys_.Char(typed_[next++]);
        EXPECT_TRUE(settled_when([&] { return released.count >= 1; }));
    }

    std::string typed_;
    wxUIActionSimulator keys_;
    DisplayTyping display_;
};

const std::string TYPED = " and roots grow deep down in the dark soil";

// Every character typed is on one of the two boards; only blanks at the break are left.
void expect_all_typed_on_the_boards(const TextComponent& kept, const BoardComponent& continuation) {
    const std::string continued = as_kind<TextComponent>(continuation.clone())->text;
    const std::string whole = "Seeds" + TYPED;
    ASSERT_FALSE(continued.empty());
    EXPECT_FALSE(text::is_space(text::to_u32(continued).front())) << continued;
    EXPECT_TRUE(whole.starts_with(kept.text)) << kept.text;
    EXPECT_TRUE(whole.ends_with(continued)) << continued;
    ASSERT_LE(kept.text.size() + continued.size(), whole.size()) << kept.text << "|" << continued;
    EXPECT_EQ(text::strip(whole.substr(kept.text.size(),
                                       whole.size() - kept.text.size() - continued.size())),
              "");
}

// A one-line box with room for a few more words.
std::shared_ptr<TextComponent> one_line_box() {
    return std::make_shared<TextComponent>(
        "Seeds", Fields{{"x", 0.05}, {"y", 0.85}, {"width", 0.25}, {"height", 0.1},
                        {"font_size", 24}, {"wrap_mode", "clip"}});
}

struct ContinuationKeysTest : MainFrameTest {
    std::shared_ptr<TypingTeacher> teacher = std::make_shared<TypingTeacher>(TYPED);
    wxUIActionSimulator keys;

    void SetUp() override {
        MainFrameTest::SetUp();
        prompter = teacher;
    }
};

TEST_F(ContinuationKeysTest, KeysTypedWhileTheQuestionIsOpenGoOnAndItsKeyAgainOpensNothing) {
    auto seeds = one_line_box();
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
    run_list_command(f, WXK_RETURN);
    ASSERT_EQ(teacher->questions, 1);
    ASSERT_FALSE(teacher->typed_while_open.empty());
    ASSERT_EQ(f.lesson->boards.size(), 2u);
    ASSERT_EQ(f.board, f.lesson->boards[1]);
    ASSERT_EQ(f.board->components.size(), 1u);
    expect_all_typed_on_the_boards(*seeds, *f.board->components[0]);

    // Return again at once, then held: the list's activations of it open no editor.
    ASSERT_TRUE(focus_reached(f.component_list));
    int activations = 0;
    f.component_list->Bind(wxEVT_LISTBOX_DCLICK, [&](wxCommandEvent& event) {
        ++activations;
        event.Skip();
    });
    keys.KeyDown(WXK_RETURN);
    const bool pressed = settled_when([&] { return activations >= 1; });
    const bool repeated = settled_when([&] { return activations >= 6; });
    Releases released;
    keys.KeyUp(WXK_RETURN);
    ASSERT_TRUE(pressed);
    ASSERT_TRUE(repeated);
    ASSERT_TRUE(settled_when([&] { return released.count >= 1; }));
    EXPECT_EQ(teacher->asked.size(), 1u);  // the first editor alone
    EXPECT_EQ(teacher->pending(), 0u);

    // The continuation's sentence, then the row the teacher is on; and the row once more when
    // the key held down over it is let go, whose repeats cut its reading off.
    const std::string row = "The focus is on " + f.board->components[0]->label() + ".";
    const auto said_after_continuing = [&] {
        const auto continued = std::find_if(spoken->begin(), spoken->end(), [](const std::string& s) {
            return s.starts_with("Continued overflowing text on board 2.");
        });
        return std::count(continued, spoken->end(), row);
    };
    EXPECT_TRUE(settled_when([&] { return said_after_continuing() >= 2; }));
}

// The question as the program asks it: modal, on the keys that reach it.
class ModalQuestion : public ScriptedPrompter {
public:
    OverflowAnswer overflow_answer(wxWindow* parent, const std::string& title,
                                   const std::string& message,
                                   const std::vector<OverflowAction>& actions,
                                   const std::string& safe_action) override {
        ++questions;
        answer = ask_overflow_action(parent, title, message, actions, safe_action);
        return answer;
    }
    int questions = 0;
    OverflowAnswer answer;
};

// On a busy machine: the program's thread is held busy a second at a time while the teacher
// types at four keys a second, so the question opens with keys queued behind it and they are
// read late, in bunches. None of the keys typed on answers it, however long the program left
// between reading two of them; the Return pressed 1.5 s after the last letter does, though the
// program reads the letter and the Return late; and every letter typed after the cut goes on.
struct BusyMachineContinuation : MainFrameTest {
    std::shared_ptr<ModalQuestion> question = std::make_shared<ModalQuestion>();

    void SetUp() override {
        MainFrameTest::SetUp();
        prompter = question;
    }
};

TEST_F(BusyMachineContinuation, TypingAcrossTheQuestionAnswersNothingAndEveryLetterGoesOn) {
    auto seeds = one_line_box();
    auto& f = frame_with({seeds});
    f.component_list->SetSelection(0);
    DisplayTyping display;
    ASSERT_TRUE(display.ready());
    KeyTimes times;
    int stalls = 0;
    question->answer_modal([&](wxDialog& d) {
        auto& editor = static_cast<TextEditDialog&>(d);
        editor.Show();
        editor.Raise();
        EXPECT_TRUE(focus_reached(editor.text));
        editor.text->SetInsertionPointEnd();
        BusyMainThread busy;
        display.type(TYPED, 250, 0);
        display.key(XK_Return, 1500);
        EXPECT_TRUE(settled_when([&] { return !editor.IsShown(); }));
        stalls = busy.stalls;
        return editor.GetReturnCode();
    });
    run_list_command(f, WXK_RETURN);
    // The keys came as typed, by the display's times, and the program was busy meanwhile.
    ASSERT_GT(stalls, 1);
    const std::vector<std::int64_t> gaps = times.gaps();
    ASSERT_EQ(times.keys.size(), TYPED.size() + 1);
    for (std::size_t i = 0; i + 1 < gaps.size(); ++i) {
        ASSERT_LT(gaps[i], TypingGuard::QUIET_MS) << i;
    }
    ASSERT_GE(gaps.back(), 1400);
    // The question came once, in mid-typing, and Return answered it.
    ASSERT_EQ(question->questions, 1);
    EXPECT_FALSE(question->answer.typed_text.empty());
    EXPECT_EQ(question->answer.action, "continue");
    EXPECT_EQ(question->answer.other_keys, 0u);
    ASSERT_EQ(f.lesson->boards.size(), 2u);
    ASSERT_EQ(f.board->components.size(), 1u);
    expect_all_typed_on_the_boards(*seeds, *f.board->components[0]);
    for (const std::string& sentence : *spoken) {
        EXPECT_EQ(sentence.find("not kept"), std::string::npos) << sentence;
    }
}

}  // namespace
}  // namespace lumora::testing
