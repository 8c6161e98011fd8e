#include "ui/prompts/overflow_choice_dialog.h"

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/tooltip.h>
#include <wx/utils.h>

#include "platform/held_keys.h"
#include "support/settle.h"
#include "ui/access/accessibility_helpers.h"

namespace lumora {
namespace {

const std::vector<OverflowAction> TEXT_ACTIONS = {
    {"continue", "Continue on next board",
     "Keep the largest amount that fits here and move the remaining text to the next board."},
    {"stop", "Stop and keep current text",
     "Reject the edit that caused overflow and keep the last fully visible text."},
    {"properties", "Edit properties",
     "Keep the last fully visible text, close the editor, and open this component's Properties."},
};

const std::string MESSAGE = "Text would be clipped at the bottom.";

std::vector<wxButton*> buttons_of(wxWindow* window) {
    std::vector<wxButton*> found;
    for (wxWindow* child : window->GetChildren()) {
        if (auto* button = dynamic_cast<wxButton*>(child)) {
            found.push_back(button);
        }
        for (wxButton* inner : buttons_of(child)) {
            found.push_back(inner);
        }
    }
    return found;
}

std::vector<std::string> static_texts_of(wxWindow* window) {
    std::vector<std::string> found;
    for (wxWindow* child : window->GetChildren()) {
        if (auto* text = dynamic_cast<wxStaticText*>(child)) {
            found.push_back(text->GetLabel().utf8_string());
        }
        for (const auto& inner : static_texts_of(child)) {
            found.push_back(inner);
        }
    }
    return found;
}

void click_button(wxButton* button) {
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

// The display's clock for the keys below: a minute ahead of the display's own, so that every
// key comes after the question opened, and their times are all the test's to choose.
std::uint32_t key_time(double seconds) {
    static const std::uint32_t origin = held_keys::display_time_now().value_or(0) + 60000;
    return origin + static_cast<std::uint32_t>(seconds * 1000 + 0.5);
}

// The display's own events for a press at `time`, as the program's watcher takes them in: a new
// press after the key was let go, or a repeat while it is still held. The press's hardware
// code, which the toolkit's event then carries.
std::uint32_t display_press(int key_code, bool repeat, std::uint32_t time) {
    const auto keycode = static_cast<std::uint32_t>(100 + key_code % 100);
    // Let go first, or pressed first and still held.
    held_keys::see({keycode, time - 1, /*press=*/repeat});
    held_keys::see({keycode, time, true});
    return keycode;
}

// Sends a key pressed at `time` to the dialog's key hook as if it were pressed on `target`;
// true when the hook passed it on.
bool send_key(wxDialog& dialog, wxWindow* target, int key_code, std::uint32_t time,
              bool repeat = false) {
    wxKeyEvent event(wxEVT_CHAR_HOOK);
    event.m_keyCode = key_code;
    // The toolkit's own flag as GTK builds leave it: unset, and here holding what it may.
    event.m_isRepeat = true;
    event.m_rawFlags = display_press(key_code, repeat, time);
    event.SetTimestamp(time);
    event.SetEventObject(target);
    dialog.ProcessWindowEvent(event);
    return event.GetSkipped();
}

struct OverflowDialogTest : ::testing::Test {
    wxFrame* editor = nullptr;
    // When the teacher pressed the next key, on the display's clock, in seconds.
    double now = 100.0;

    // The letter typed just before the question opens (the one that made the text overflow).
    void typed_before_opening() { held_keys::see({99, key_time(now), true}); }
    bool send(wxDialog& dialog, wxWindow* target, int key_code, bool repeat = false) {
        return send_key(dialog, target, key_code, key_time(now), repeat);
    }

    void SetUp() override {
        install_help_provider();
        editor = new wxFrame(nullptr, wxID_ANY, "Text editor");
        editor->Show();
    }
    void TearDown() override { delete editor; }
};

TEST_F(OverflowDialogTest, ButtonsFollowTheCallersOrderWithNamesAndHelp) {
    OverflowChoiceDialog dialog(editor, "Text is about to overflow", MESSAGE, TEXT_ACTIONS, "stop");
    EXPECT_EQ(dialog.GetTitle(), "Text is about to overflow");
    EXPECT_EQ(dialog.GetParent(), editor);
    EXPECT_EQ(dialog.result_action, "stop");
    EXPECT_EQ(dialog.safe_action, "stop");

    const auto buttons = buttons_of(&dialog);
    ASSERT_EQ(buttons.size(), TEXT_ACTIONS.size());
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        SCOPED_TRACE(TEXT_ACTIONS[i].label);
        EXPECT_EQ(buttons[i]->GetLabel().utf8_string(), TEXT_ACTIONS[i].label);
        EXPECT_EQ(buttons[i]->GetName().utf8_string(), TEXT_ACTIONS[i].label);
        EXPECT_EQ(buttons[i]->GetHelpText().utf8_string(), TEXT_ACTIONS[i].help_text);
        ASSERT_NE(buttons[i]->GetToolTip(), nullptr);
        EXPECT_EQ(buttons[i]->GetToolTip()->GetTip().utf8_string(), TEXT_ACTIONS[i].help_text);
        // No OK or Cancel identity, so no button answers Enter or Escape on its own.
        EXPECT_NE(buttons[i]->GetId(), wxID_OK);
        EXPECT_NE(buttons[i]->GetId(), wxID_CANCEL);
    }
    EXPECT_EQ(static_texts_of(&dialog),
              (std::vector<std::string>{MESSAGE, "Escape chooses the safe Stop action."}));
}

TEST_F(OverflowDialogTest, FocusStartsOnTheFirstAction) {
    OverflowChoiceDialog dialog(editor, "Text is about to overflow", MESSAGE, TEXT_ACTIONS, "stop");
    dialog.Show();
    wxYield();
    const auto buttons = buttons_of(&dialog);
    ASSERT_FALSE(buttons.empty());
    EXPECT_EQ(wxWindow::FindFocus(), buttons.front());
    dialog.Hide();
}

TEST_F(OverflowDialogTest, PressingAButtonReturnsItsKey) {
    for (std::size_t i = 0; i < TEXT_ACTIONS.size(); ++i) {
        OverflowChoiceDialog dialog(editor, "Text is about to overflow", MESSAGE, TEXT_ACTIONS,
                                    "stop");
        dialog.Show();
        click_button(buttons_of(&dialog)[i]);
        EXPECT_EQ(dialog.result_action, TEXT_ACTIONS[i].key);
        EXPECT_FALSE(dialog.IsShown());
        EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
    }
}

TEST_F(OverflowDialogTest, EscapeChoosesTheSafeActionWhereverTheFocusIs) {
    const std::vector<OverflowAction> table_actions = {
        {"split", "Split onto next board", "Keep the rows that fit here."},
        {"stop", "Stop and keep current table", "Restore the last fully visible table."},
    };
    // The safe key need not belong to any button; the hint stays the same.
    for (const std::string safe : {"stop", "keep-everything"}) {
        for (std::size_t focus = 0; focus < table_actions.size(); ++focus) {
            OverflowChoiceDialog dialog(editor, "Table is about to overflow", MESSAGE,
                                        table_actions, safe);
            dialog.Show();
            auto* target = buttons_of(&dialog)[focus];
            EXPECT_FALSE(send(dialog, target, WXK_ESCAPE));
            EXPECT_EQ(dialog.result_action, safe);
            EXPECT_FALSE(dialog.IsShown());
            EXPECT_EQ(static_texts_of(&dialog).back(), "Escape chooses the safe Stop action.");
        }
    }
}

TEST_F(OverflowDialogTest, OtherKeysReachTheFocusedControl) {
    typed_before_opening();
    OverflowChoiceDialog dialog(editor, "Text is about to overflow", MESSAGE, TEXT_ACTIONS, "stop");
    dialog.Show();
    wxYield();
    auto* second = buttons_of(&dialog)[1];
    now += TypingGuard::QUIET_SECONDS;
    for (int key : {int(WXK_TAB), int(WXK_DOWN), int(WXK_RETURN), int(WXK_SPACE), int('a')}) {
        EXPECT_TRUE(send(dialog, second, key)) << key;
    }
    EXPECT_TRUE(dialog.IsShown());
    EXPECT_EQ(dialog.result_action, "stop");
    dialog.Hide();
}

// The question may open in mid-word: the keys still coming, and a key held down, answer
// nothing until the keys have paused, by the times the display stamped on them, counted from
// the last key before the question; Escape answers at once.
TEST_F(OverflowDialogTest, KeysStillComingAnswerNothing) {
    struct Key {
        double after;  // seconds after the key before, the first after the last one typed
        int code;
        bool repeat;
        bool passed_on;
    };
    struct Case {
        const char* what;
        std::vector<Key> keys;
    };
    const double quiet = TypingGuard::QUIET_SECONDS;
    const std::vector<Case> cases = {
        {"one key at once", {{0.1, WXK_SPACE, false, false}}},
        {"just short of the quiet time", {{quiet - 0.01, WXK_RETURN, false, false}}},
        {"after the quiet time", {{quiet, WXK_SPACE, false, true}}},
        {"typing at four keys a second, then a pause",
         {{0.25, 'a', false, false},
          {0.25, WXK_SPACE, false, false},
          {0.25, 'b', false, false},
          {0.25, WXK_SPACE, false, false},
          {0.25, 'c', false, false},
          {quiet, WXK_TAB, false, true},
          {0.01, WXK_SPACE, false, true}}},
        {"a key held down across the opening",
         {{quiet + 1.0, WXK_SPACE, true, false}, {0.03, WXK_SPACE, true, false},
          {quiet, WXK_DOWN, false, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        now += 100;
        typed_before_opening();
        OverflowChoiceDialog dialog(editor, "Text is about to overflow", MESSAGE, TEXT_ACTIONS,
                                    "stop");
        dialog.Show();
        wxYield();
        auto* first = buttons_of(&dialog)[0];
        for (const Key& key : c.keys) {
            now += key.after;
            EXPECT_EQ(send(dialog, first, key.code, key.repeat), key.passed_on)
                << key.code << " after " << key.after;
        }
        EXPECT_TRUE(dialog.IsShown());
        EXPECT_EQ(dialog.result_action, "stop");
        dialog.Hide();
    }
}

// The screen reader cuts its reading of the question at each key it refused: once they pause,
// the question is said again, whole.
TEST_F(OverflowDialogTest, RefusedKeysHaveTheQuestionSaidAgainOnceTheyPause) {
    std::vector<std::string> said;
    typed_before_opening();
    OverflowChoiceDialog dialog(editor, "Text is about to overflow", MESSAGE, TEXT_ACTIONS, "stop",
                                [&said](const std::string& text) { said.push_back(text); });
    dialog.Show();
    wxYield();
    auto* first = buttons_of(&dialog)[0];
    // The focus is where the teacher left it; the sentence says which answer that is.
    auto* second = buttons_of(&dialog)[1];
    second->SetFocus();
    ASSERT_TRUE(testing::focus_reached(second));
    for (int key : {int('a'), int(WXK_SPACE), int('b')}) {
        now += 0.25;
        EXPECT_FALSE(send(dialog, first, key));
    }
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (said.empty() && std::chrono::steady_clock::now() < give_up) {
        wxYield();
        wxMilliSleep(5);
    }
    EXPECT_EQ(said, std::vector<std::string>{
                        "Text is about to overflow. " + MESSAGE +
                        " Escape chooses the safe Stop action. The focus is on Stop and keep "
                        "current text."});
    // A key after the pause is an answer, and nothing more is said.
    now += TypingGuard::QUIET_SECONDS;
    EXPECT_TRUE(send(dialog, first, WXK_TAB));
    said.clear();
    wxTimer timer;
    wxTimerEvent paused(timer);
    dialog.Hide();
    dialog.on_refused_keys_paused(paused);
    EXPECT_TRUE(said.empty());
}

TEST_F(OverflowDialogTest, EscapeAnswersAtOnceEvenWhileKeysAreComing) {
    for (const bool repeat : {false, true}) {
        now += 100;
        typed_before_opening();
        OverflowChoiceDialog dialog(editor, "Text is about to overflow", MESSAGE, TEXT_ACTIONS,
                                    "properties");
        dialog.Show();
        auto* first = buttons_of(&dialog)[0];
        EXPECT_FALSE(send(dialog, first, 'x'));
        EXPECT_FALSE(send(dialog, first, WXK_ESCAPE, repeat));
        EXPECT_FALSE(dialog.IsShown());
        EXPECT_EQ(dialog.result_action, "properties");
    }
}

TEST_F(OverflowDialogTest, ClosingTheWindowLeavesTheSafeAction) {
    OverflowChoiceDialog dialog(editor, "Text is about to overflow", MESSAGE, TEXT_ACTIONS,
                                "properties");
    dialog.Show();
    dialog.Close();
    EXPECT_FALSE(dialog.IsShown());
    EXPECT_EQ(dialog.result_action, "properties");
}

TEST_F(OverflowDialogTest, WithoutEntriesOnlyMessageAndHintAndEscapeStillWorks) {
    OverflowChoiceDialog dialog(editor, "Text is about to overflow", MESSAGE, {}, "stop");
    dialog.Show();
    EXPECT_TRUE(buttons_of(&dialog).empty());
    EXPECT_EQ(static_texts_of(&dialog),
              (std::vector<std::string>{MESSAGE, "Escape chooses the safe Stop action."}));
    EXPECT_FALSE(send(dialog, &dialog, WXK_ESCAPE));
    EXPECT_EQ(dialog.result_action, "stop");
    EXPECT_FALSE(dialog.IsShown());
}

// The real modal road: the action runs from inside the dialog's own modal loop.
std::string choose_while_modal(wxWindow* parent, std::function<void(OverflowChoiceDialog&)> act) {
    wxTheApp->CallAfter([act] {
        for (wxWindow* top : wxTopLevelWindows) {
            auto* dialog = dynamic_cast<OverflowChoiceDialog*>(top);
            if (dialog && dialog->IsModal()) {
                act(*dialog);
                return;
            }
        }
        ADD_FAILURE() << "no modal overflow dialog";
    });
    return choose_overflow_action(parent, "Text is about to overflow", MESSAGE, TEXT_ACTIONS,
                                  "stop");
}

TEST_F(OverflowDialogTest, ChooseOverflowActionReturnsTheKeyOfTheModalChoice) {
    EXPECT_EQ(choose_while_modal(editor, [](auto& d) { click_button(buttons_of(&d)[0]); }), "continue");
    EXPECT_EQ(choose_while_modal(editor, [](auto& d) { click_button(buttons_of(&d)[1]); }), "stop");
    EXPECT_EQ(choose_while_modal(editor,
                                 [](auto& d) { send_key(d, buttons_of(&d)[0], WXK_ESCAPE, key_time(0)); }),
              "stop");
    EXPECT_EQ(choose_while_modal(editor, [](auto& d) { d.Close(); }), "stop");
    // Every dialog is gone once its call returns.
    for (wxWindow* top : wxTopLevelWindows) {
        EXPECT_EQ(dynamic_cast<OverflowChoiceDialog*>(top), nullptr);
    }
}

}  // namespace
}  // namespace lumora
