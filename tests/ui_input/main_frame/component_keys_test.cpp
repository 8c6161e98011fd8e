// Real key presses in the component list: what GTK delivers to the list's key hook, and what
// the list does with the keys the hook passes on.
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <wx/eventfilter.h>
#include <wx/listbox.h>
#include <wx/uiaction.h>

#include "core/sources.h"
#include "platform/list_keys.h"
#include "support/display_typing.h"
#include "support/frame_commands.h"
#include "support/main_frame_fixture.h"
#include "support/settle.h"
#include "ui/access/list_cursor.h"
#include "ui/dialogs/text_edit_dialog.h"

namespace lumora::testing {
namespace {

struct ComponentKeysInputTest : MainFrameTest {
    wxUIActionSimulator keys;
    ScopedSources restore;
    double now = 1000.0;

    // The components on the board, the given rows selected, the keys in the component list.
    TestMainFrame& focused_on(std::vector<ComponentPtr> components, const std::vector<int>& rows) {
        sources().monotonic = [this] { return now; };
        auto& f = make_frame();
        for (auto& c : components) {
            f.board->add(c);
        }
        f.history->reset(*f.lesson);
        f.refresh_components(false);
        select_rows(f, rows);
        f.Raise();
        f.component_list->SetFocus();
        EXPECT_TRUE(focus_reached(f.component_list));
        spoken->clear();
        return f;
    }
    void press(int key, int modifiers = wxMOD_NONE) {
        ASSERT_TRUE(key_handled(keys, key, modifiers)) << key;
    }
    // A key whose sentence is awaited, however long a loaded machine takes to deliver it.
    void press_heard(int key, int modifiers = wxMOD_NONE) {
        const std::size_t before = spoken->size();
        keys.Char(key, modifiers);
        ASSERT_TRUE(settled_when([&] { return spoken->size() > before; })) << key;
    }
    // The teacher-timer poll, ticked by the test on the injected clock.
    void tick(MainFrame& f) {
        wxTimerEvent event(*f.teacher_timer);
        f.on_teacher_timer_poll(event);
    }
    // How each activation of the list came about.
    std::vector<list_keys::Activation> activations;
    void record_activations(MainFrame& f) {
        f.component_list->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) {
            activations.push_back(list_keys::current_activation());
        });
    }
};

// GTK may then select the row under the list's cursor (Enter, Space) and report an activation
// of it, which reads as passed on.
TEST_F(ComponentKeysInputTest, NothingSelectedEveryKeyPassesOnSilently) {
    auto& f = focused_on({std::make_shared<TextComponent>("Hello"), std::make_shared<TimerComponent>(300)}, {});
    record_activations(f);
    for (const auto& [key, modifiers] : std::vector<std::pair<int, int>>{
             {WXK_DELETE, 0}, {WXK_RETURN, 0}, {WXK_NUMPAD_ENTER, 0}, {WXK_SPACE, 0},
             {WXK_UP, wxMOD_CONTROL}, {']', wxMOD_CONTROL}, {WXK_MENU, 0}, {WXK_F10, wxMOD_SHIFT},
             {WXK_LEFT, wxMOD_ALT}, {'x', 0}, {WXK_ESCAPE, 0}, {'r', 0}, {WXK_ESCAPE, 0}}) {
        select_rows(f, {});
        press(key, modifiers);
        EXPECT_TRUE(spoken->empty()) << key << ": " << spoken->front();
        spoken->clear();
    }
    EXPECT_FALSE(activations.empty());
    for (list_keys::Activation activation : activations) {
        EXPECT_EQ(activation, list_keys::Activation::passed_on);
    }
    EXPECT_EQ(f.board->components.size(), 2u);
    EXPECT_FALSE(f.history->can_undo());
    EXPECT_EQ(wxWindow::FindFocus(), f.component_list);
}

TEST_F(ComponentKeysInputTest, CtrlXAndCtrlBracketOnAClockPassOn) {
    auto& f = focused_on({std::make_shared<ClockComponent>()}, {0});
    press('x', wxMOD_CONTROL);
    press(']', wxMOD_CONTROL);
    EXPECT_TRUE(spoken->empty());
    EXPECT_FALSE(f.history->can_undo());
}

TEST_F(ComponentKeysInputTest, CtrlRResetsATimer) {
    auto timer = std::make_shared<TimerComponent>(Fields{{"remaining_seconds", 20}});
    auto& f = focused_on({timer}, {0});
    press('r', wxMOD_CONTROL);
    EXPECT_EQ(*spoken, std::vector<std::string>{"Timer reset."});
    EXPECT_EQ(timer->current_remaining(), 300.0);
    EXPECT_TRUE(f.history->can_undo());
}

TEST_F(ComponentKeysInputTest, SpaceTogglesTheFirstOfTwoSelectedAndBothStay) {
    auto timer = std::make_shared<TimerComponent>(300);
    auto& f = focused_on({timer, std::make_shared<TextComponent>("Hello")}, {0, 1});
    record_activations(f);
    press(WXK_SPACE);
    EXPECT_EQ(*spoken, std::vector<std::string>{"Timer started."});
    EXPECT_TRUE(timer->running);
    EXPECT_EQ(selected_rows(f), (std::vector<int>{0, 1}));
    EXPECT_TRUE(activations.empty());
    press(WXK_SPACE);
    EXPECT_EQ(spoken->back(), "Timer paused.");
}

// The first row, then Shift+Down: both rows selected, the cursor (the row the screen reader read) on the
// timer. Space starts that timer and both rows stay selected; with the cursor on the text, Space
// says why it did nothing, and the selection and the timer stay as they were.
TEST_F(ComponentKeysInputTest, AKeyForOneOfSeveralSelectedActsOnTheRowHeardOrSaysWhy) {
    auto timer = std::make_shared<TimerComponent>(300);
    auto& f = focused_on({std::make_shared<TextComponent>("Hello"), timer}, {0});
    record_activations(f);
    press_heard(WXK_DOWN, wxMOD_SHIFT);
    ASSERT_EQ(selected_rows(f), (std::vector<int>{0, 1}));
    ASSERT_EQ(list_cursor::row(*f.component_list), 1);
    spoken->clear();
    press_heard(WXK_SPACE);
    EXPECT_EQ(*spoken, std::vector<std::string>{"Timer started."});
    EXPECT_TRUE(timer->running);
    EXPECT_EQ(selected_rows(f), (std::vector<int>{0, 1}));

    list_cursor::place(*f.component_list, 0);
    spoken->clear();
    for (const auto& [key, modifiers, sentence] : std::vector<std::tuple<int, int, std::string>>{
             {WXK_SPACE, wxMOD_NONE, "Space has no command for Text: Hello; 2 components stay selected."},
             {'r', wxMOD_NONE, "R has no command for Text: Hello; 2 components stay selected."}}) {
        press_heard(key, modifiers);
        EXPECT_EQ(spoken->back(), sentence);
    }
    EXPECT_EQ(spoken->size(), 2u);
    EXPECT_TRUE(timer->running);
    EXPECT_EQ(selected_rows(f), (std::vector<int>{0, 1}));
    EXPECT_EQ(list_cursor::row(*f.component_list), 0);
    EXPECT_TRUE(activations.empty());
}

TEST_F(ComponentKeysInputTest, ARunningTimerWithThirtySecondsLeftStopsAtNothing) {
    auto timer = std::make_shared<TimerComponent>(300);
    focused_on({timer}, {0});
    timer->start();
    now += 270.0;
    press(WXK_DOWN, wxMOD_CONTROL);
    EXPECT_EQ(*spoken, std::vector<std::string>{"Timer 0 minutes 0 seconds remaining."});
    EXPECT_FALSE(timer->running);
}

std::shared_ptr<TimerComponent> alert_timer(double remaining) {
    return std::make_shared<TimerComponent>(Fields{{"duration_seconds", 600},
                                                   {"remaining_seconds", remaining},
                                                   {"teacher_alerts", true},
                                                   {"alert_seconds", Fields::array({60, 30, 0})}});
}

// Only running time crosses checkpoints: a paused timer taken down by hand says its new time
// alone, and the checkpoint ahead of it still comes once it runs.
TEST_F(ComponentKeysInputTest, CtrlDownOnAPausedTimerSpeaksTheNewTimeAlone) {
    auto timer = alert_timer(125);
    auto& f = focused_on({timer}, {0});
    f.teacher_timer->Stop();
    tick(f);
    press_heard(WXK_DOWN, wxMOD_CONTROL);
    tick(f);
    press_heard(WXK_DOWN, wxMOD_CONTROL);
    tick(f);
    EXPECT_EQ(*spoken, (std::vector<std::string>{"Timer 1 minutes 5 seconds remaining.",
                                                 "Timer 0 minutes 5 seconds remaining."}));
    press_heard(WXK_SPACE);
    now += 5.0;
    tick(f);
    EXPECT_EQ(spoken->back(), "Timer complete.");
    EXPECT_EQ(spoken->size(), 4u);
}

// Crossed by running time just before the key: heard first. Raised by hand: the checkpoint
// comes again when running time reaches it.
TEST_F(ComponentKeysInputTest, CtrlUpOnARunningTimerKeepsWhatRunningTimeCrossed) {
    auto timer = alert_timer(60.2);
    auto& f = focused_on({timer}, {0});
    f.teacher_timer->Stop();
    timer->start();
    tick(f);
    now += 0.3;
    press_heard(WXK_UP, wxMOD_CONTROL);
    EXPECT_EQ(*spoken, (std::vector<std::string>{"Timer checkpoint: 1 minute remaining.",
                                                 "Timer 2 minutes 0 seconds remaining."}));
    tick(f);
    now += 60.0;
    tick(f);
    EXPECT_EQ(spoken->back(), "Timer checkpoint: 1 minute remaining.");
    EXPECT_EQ(spoken->size(), 3u);
}

// Ctrl with a key that is no command for the row moves the selection with the cursor, so the
// row the screen reader reads is the row X describes and Delete deletes.
TEST_F(ComponentKeysInputTest, CtrlArrowsMoveTheSelectionWithTheFocusAndCommandsActOnIt) {
    auto text = std::make_shared<TextComponent>("Big Question");
    auto clock = std::make_shared<ClockComponent>(Fields{{"y", 0.7}});
    auto question = std::make_shared<QuestionComponent>("Why?", Fields{{"y", 0.4}});
    auto& f = focused_on({text, clock, question}, {1});
    const auto moved_to = [&](int row) {
        return settled_when([&] {
            return selected_rows(f) == std::vector<int>{row} && list_cursor::row(*f.component_list) == row;
        });
    };
    keys.Char(WXK_UP, wxMOD_CONTROL);
    ASSERT_TRUE(moved_to(0));
    keys.Char(WXK_END, wxMOD_CONTROL);
    ASSERT_TRUE(moved_to(2));
    keys.Char(WXK_HOME, wxMOD_CONTROL);
    ASSERT_TRUE(moved_to(0));
    keys.Char(WXK_DOWN, wxMOD_CONTROL);
    ASSERT_TRUE(moved_to(1));
    // Ctrl+Space would take the focused row out of the selection.
    keys.Char(WXK_SPACE, wxMOD_CONTROL);
    press_heard('x');
    EXPECT_EQ(selected_rows(f), std::vector<int>{1});
    EXPECT_TRUE(spoken->back().find("Clock") != std::string::npos) << spoken->back();
    press_heard(WXK_DELETE);
    EXPECT_EQ(spoken->back(), "Deleted Clock.");
    EXPECT_EQ(f.board->components, (std::vector<ComponentPtr>{text, question}));
}

// A row the program selects (the one clicked on the board) takes the cursor too: the next
// arrow key starts from it.
TEST_F(ComponentKeysInputTest, ARowTheProgramSelectsHasTheCursor) {
    auto date = std::make_shared<DateComponent>();
    auto& f = focused_on({std::make_shared<ClockComponent>(), std::make_shared<QuestionComponent>("Why?"), date},
                         {0});
    f.on_canvas_select(date);
    EXPECT_EQ(selected_rows(f), std::vector<int>{2});
    EXPECT_EQ(list_cursor::row(*f.component_list), 2);
    keys.Char(WXK_UP);
    EXPECT_TRUE(settled_when([&] { return selected_rows(f) == std::vector<int>{1}; }));
}

// Each change of a selection of several is heard once, however the toolkit reports it, and so
// is its end: the row read does not tell that the others were let go. The status bar shows the
// row that is left.
TEST_F(ComponentKeysInputTest, ASelectionOfSeveralIsSpokenOncePerChange) {
    auto& f = focused_on({std::make_shared<ClockComponent>(), std::make_shared<QuestionComponent>("Why?"),
                          std::make_shared<DateComponent>()},
                         {0});
    const std::string two = "2 components selected. Layout > Multiple selected components has "
                            "alignment and sizing commands.";
    const std::string three = "3 components selected. Layout > Multiple selected components has "
                              "alignment and sizing commands.";
    const std::string one = "1 component selected.";
    press_heard(WXK_DOWN, wxMOD_SHIFT);
    press_heard(WXK_DOWN, wxMOD_SHIFT);
    press_heard(WXK_UP, wxMOD_SHIFT);
    press_heard(WXK_UP, wxMOD_SHIFT);
    EXPECT_EQ(selected_rows(f), std::vector<int>{0});
    EXPECT_TRUE(status_text().starts_with("Clock")) << status_text();
    // One row to another: the row alone, which the screen reader reads.
    keys.Char(WXK_DOWN);
    ASSERT_TRUE(settled_when([&] { return selected_rows(f) == std::vector<int>{1}; }));
    press_heard('a', wxMOD_CONTROL);
    EXPECT_EQ(*spoken, (std::vector<std::string>{two, three, two, one, three}));
    EXPECT_EQ(status_text(), three);
    // A command's own selection of one is heard with the command, not counted after it.
    f.refresh_components();
    keys.Char(WXK_UP);
    ASSERT_TRUE(settled_when([&] { return selected_rows(f) == std::vector<int>{1}; }));
    press_heard('a', wxMOD_CONTROL);
    EXPECT_EQ(spoken->size(), 6u);
    EXPECT_EQ(spoken->back(), three);
}

TEST_F(ComponentKeysInputTest, AltArrowsMoveAndResizeByTheNudgeStep) {
    auto clock = std::make_shared<ClockComponent>(Fields{{"x", 0.1}, {"y", 0.1}, {"width", 0.05}, {"height", 0.2}});
    auto& f = focused_on({clock}, {0});
    press(WXK_LEFT, wxMOD_ALT | wxMOD_SHIFT);
    EXPECT_EQ(*spoken, std::vector<std::string>{"Cannot move or resize further. top left; left 10 percent, "
                                                "top 10 percent; width 5 percent, height 20 percent."});
    EXPECT_FALSE(f.history->can_undo());
    f.nudge_step = 0.05;
    press(WXK_DOWN, wxMOD_ALT);
    EXPECT_DOUBLE_EQ(clock->y, 0.15);
    EXPECT_EQ(spoken->at(1), "Moved clock. top left; left 10 percent, top 15 percent; width 5 percent, "
                             "height 20 percent.");
    EXPECT_TRUE(f.history->can_undo());
    EXPECT_EQ(selected_rows(f), std::vector<int>{0});
    EXPECT_EQ(wxWindow::FindFocus(), f.component_list);
}

// The list makes an activation of a Space nobody claimed; it must read as passed on, so that
// no command of ours runs for it. Enter on a selected row is the list's own activation.
TEST_F(ComponentKeysInputTest, ActivationsOfPassedOnKeysAreToldApart) {
    auto& f = focused_on({std::make_shared<TextComponent>("Hello")}, {0});
    record_activations(f);
    press(WXK_SPACE);
    press(WXK_RETURN);
    EXPECT_EQ(activations, (std::vector<list_keys::Activation>{list_keys::Activation::passed_on,
                                                                list_keys::Activation::enter}));
    EXPECT_TRUE(spoken->empty());
    EXPECT_EQ(selected_rows(f), std::vector<int>{0});
}

// GTK reports Enter on a selected row as the list's activation, keypad Enter may reach the key
// hook: either way the editor opens once.
TEST_F(ComponentKeysInputTest, EnterAndKeypadEnterOpenTheEditorOnce) {
    auto& f = focused_on({std::make_shared<ClockComponent>(), std::make_shared<QuestionComponent>("Why?")}, {0});
    for (int key : {WXK_RETURN, WXK_NUMPAD_ENTER}) {
        prompter->answer_modal([](wxDialog&) { return wxID_CANCEL; });
        press(key);
        EXPECT_EQ(prompter->pending(), 0u) << key;
    }
    EXPECT_EQ(prompter->asked.size(), 2u);
    EXPECT_TRUE(spoken->empty());
    EXPECT_EQ(selected_rows(f), std::vector<int>{0});
}

// The overflow question's answer closed the editor and left the continuation selected under
// the focus: Return again at once, or held down, opens nothing; after a pause it edits.
TEST_F(ComponentKeysInputTest, ReturnRightAfterAContinuationOpensNothingUntilItPauses) {
    auto& f = focused_on({std::make_shared<TextComponent>("Seeds and roots")}, {0});
    prompter->answer_modal([](wxDialog& d) {
        auto& editor = static_cast<TextEditDialog&>(d);
        editor.continuation_text = "grow";
        editor.continue_chosen = true;
        return wxID_OK;
    });
    // Return opens the editor, which the answer's key closes at once.
    keys.Char(WXK_RETURN);
    ASSERT_TRUE(settled_when([&] { return prompter->pending() == 0; }));
    ASSERT_EQ(f.board, f.lesson->boards.back());
    ASSERT_TRUE(focus_reached(f.component_list));
    int activations = 0;
    f.component_list->Bind(wxEVT_LISTBOX_DCLICK, [&](wxCommandEvent& event) {
        ++activations;
        event.Skip();
    });
    keys.Char(WXK_RETURN);
    ASSERT_TRUE(settled_when([&] { return activations >= 1; }));
    keys.KeyDown(WXK_RETURN);
    const bool pressed = settled_when([&] { return activations >= 2; });
    const bool repeated = settled_when([&] { return activations >= 7; });
    Releases released;
    keys.KeyUp(WXK_RETURN);
    ASSERT_TRUE(pressed);
    ASSERT_TRUE(repeated);
    ASSERT_TRUE(settled_when([&] { return released.count >= 1; }));
    EXPECT_EQ(prompter->asked.size(), 1u);

    prompter->answer_modal([](wxDialog&) { return wxID_CANCEL; });
    DisplayTyping display;
    display.key(XK_Return, 1000);
    ASSERT_TRUE(settled_when([&] { return prompter->pending() == 0; }));
    EXPECT_EQ(prompter->asked.size(), 2u);
}

// On a busy machine the keys typed on after the answer reach the list late and in bunches, the
// program's thread held busy a second at a time: by the display's times they come a quarter of
// a second apart, so none of them acts, however long the program left between reading two.
TEST_F(ComponentKeysInputTest, TypeAheadAfterAContinuationOnABusyMachineActsOnNoCommandKey) {
    auto& f = focused_on({std::make_shared<TextComponent>("Seeds and roots")}, {0});
    // The program's own clock runs as it does: the busy time is real.
    sources().monotonic = default_sources().monotonic;
    ASSERT_TRUE(focus_reached(f.component_list));
    prompter->answer_modal([](wxDialog& d) {
        auto& editor = static_cast<TextEditDialog&>(d);
        editor.continuation_text = "grow";
        editor.continue_chosen = true;
        return wxID_OK;
    });
    const std::vector<KeySym> type_ahead = {XK_Delete, XK_Return, XK_space, XK_d,
                                            XK_Delete, XK_Return};
    KeyTimes times;
    int stalls = 0;
    {
        BusyMainThread busy;
        DisplayTyping display;
        ASSERT_TRUE(display.ready());
        // Return opens the editor, which the answer closes at once; the teacher types on.
        display.key(XK_Return);
        for (const KeySym key : type_ahead) {
            display.key(key, 250);
        }
        ASSERT_TRUE(settled_when(
            [&] { return times.keys.size() >= type_ahead.size() + 1; }));
        stalls = busy.stalls;
    }
    ASSERT_GT(stalls, 0);
    ASSERT_EQ(times.keys.size(), type_ahead.size() + 1);
    for (const std::int64_t gap : times.gaps()) {
        ASSERT_LT(gap, TypingGuard::QUIET_MS);
    }
    EXPECT_EQ(prompter->asked.size(), 1u);
    EXPECT_EQ(prompter->pending(), 0u);
    ASSERT_EQ(f.lesson->boards.size(), 2u);
    EXPECT_EQ(f.board, f.lesson->boards.back());
    EXPECT_EQ(f.board->components.size(), 1u);
    EXPECT_EQ(f.lesson->boards.front()->components.size(), 1u);
}

TEST_F(ComponentKeysInputTest, TheClipboardKeysReachTheirCommandsFromTheList) {
    auto& f = focused_on({std::make_shared<QuestionComponent>("Why?")}, {0});
    press('c', wxMOD_CONTROL);
    press('v', wxMOD_CONTROL);
    ASSERT_GE(spoken->size(), 2u);
    EXPECT_EQ(spoken->at(0), "Copied Question: Why?.");
    EXPECT_TRUE(spoken->at(1).starts_with("Pasted Question: Why?. "));
    EXPECT_EQ(f.board->components.size(), 2u);
}

TEST_F(ComponentKeysInputTest, DeleteRemovesAtOnce) {
    auto& f = focused_on({std::make_shared<ClockComponent>(), std::make_shared<QuestionComponent>("Why?")}, {0});
    press(WXK_DELETE);
    EXPECT_TRUE(prompter->asked.empty());
    EXPECT_EQ(*spoken, std::vector<std::string>{"Deleted Clock."});
    EXPECT_EQ(selected_rows(f), std::vector<int>{0});
    EXPECT_EQ(f.board->components.size(), 1u);
}

}  // namespace
}  // namespace lumora::testing
