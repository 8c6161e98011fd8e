// The component list's key rules, driven with key events made here; the GTK paths of the same
// keys are in the real-input tests.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "components/visit.h"
#include "core/sources.h"
#include "services/access/describe.h"
#include "services/layout/geometry.h"
#include "support/frame_commands.h"
#include "support/main_frame_fixture.h"

namespace lumora::testing {
namespace {

// The wxMOD_ values are bit flags, so a case can join them with | and press() can test each one
// with &.
constexpr int CTRL = wxMOD_CONTROL;
constexpr int ALT = wxMOD_ALT;
constexpr int SHIFT = wxMOD_SHIFT;

// Fixture for the list's key hook. A test sets up one target with frame_with(), sends keys with
// press(), then reads what was spoken, the undo history and the component itself. Time comes from
// a field here, so timers move only when a test moves it.
struct ComponentKeysTest : MainFrameTest {
    ScopedSources restore;
    // The clock reading in seconds. It stands still unless a test adds to it, so two readings
    // taken in one test agree exactly.
    double now = 1000.0;

    void SetUp() override {
        MainFrameTest::SetUp();
        // The lambda reads now at each call, so a later change to it is seen at once. It also
        // captures this fixture, so it must not stay installed after the fixture is gone.
        sources().monotonic = [this] { return now; };
    }

    // The target first; a clock off the board after it, so that every warning speaks.
    TestMainFrame& frame_with(const ComponentPtr& target) {
        // Calls after the first reuse the same frame. That lets a table of cases run in one test,
        // and it is why the board, the history and the speech are all reset below.
        auto& f = frame ? *frame : make_frame();
        f.board->components.clear();
        if (target) {
            f.board->add(target);
        }
        f.board->add(std::make_shared<ClockComponent>(Fields{{"x", 1.5}, {"width", 0.2}}));
        // Reset once the components are in place, so adding them is no undo step and can_undo()
        // afterwards tells only of the key pressed.
        f.history->reset(*f.lesson);
        f.refresh_components(false, false, std::vector<std::string>{target ? target->id : ""});
        // A refresh that finds none of the ids it was given falls back to the first row, so having
        // no target needs the rows cleared by hand.
        if (!target) {
            select_rows(f, {});
        }
        // Cleared last, because making a frame speaks too ("Lumora ready."); from here on the
        // first sentence belongs to the key.
        spoken->clear();
        return f;
    }
    // The key as the list's key hook gets it; true when it was passed on.
    bool press(int key, int modifiers = wxMOD_NONE) {
        // The event is handed straight to the frame's handler, with no native dispatch or focus
        // involved. A new event for each press matters, since its skipped flag must start out
        // false.
        wxKeyEvent event(wxEVT_CHAR_HOOK);
        event.m_keyCode = key;
        event.SetControlDown(modifiers & CTRL);
        event.SetAltDown(modifiers & ALT);
        event.SetShiftDown(modifiers & SHIFT);
        frame->on_component_key(event);
        // The flag is true only if the handler called Skip(), which is how wxWidgets passes a key
        // on; false means the key was consumed.
        return event.GetSkipped();
    }
};

// Returns a factory rather than a component. Each call builds a new object from the captured
// fields, so cases share no state and one case can build two equal targets.
template <class T>
std::function<ComponentPtr()> make(Fields named = Fields::object()) {
    return [named] { return std::make_shared<T>(named); };
}

// Runs each rule on a newly built target and checks four things together: whether the key was
// consumed, the first sentence, whether a warning follows it, and whether an undo step was
// recorded.
TEST_F(ComponentKeysTest, EveryRule) {
    const std::string bottom = "Cannot move or resize further. ";
    // Many rows sit at a limit. Progress moves by 5 and is clamped to 0 to 100, so 98 goes up to
    // 100 and 3 goes down to 0. Ctrl+Down takes 60 seconds off a timer, so 121 leaves 61, spoken
    // as 1 minute and 1 second; Ctrl+Up stops at the full 300. Text size stays between 10 and 96.
    // Moves and resizes go by one percent of the board, so a light at 50 percent lands on 51.
    const struct {
        const char* name;
        // A factory, so that the component is built inside the loop, after SetUp() has installed
        // the test's clock.
        std::function<ComponentPtr()> target;
        int key;
        int modifiers;
        std::optional<std::string> sentence;  // none: passed on, nothing said
        // True for moves, resizes and text size keys. A text size key warns even when the size is
        // already at its limit, whereas a move or resize stopped at the edge does not.
        bool warns = false;
        // False for a spoken key that leaves nothing to undo: starting or pausing a timer, a value
        // already at its limit, or a picker without names.
        bool step = false;
    } cases[] = {
        {"Delete", make<ClockComponent>(), WXK_DELETE, CTRL, "Deleted Clock.", false, true},
        {"Space cycles a light", make<TrafficLightComponent>(), WXK_SPACE, 0, "Traffic light amber.", false, true},
        {"Space on a red light", make<TrafficLightComponent>({{"state", "red"}}), WXK_SPACE, SHIFT, "Traffic light green.", false, true},
        {"Space reveals", make<RevealComponent>(), WXK_SPACE, 0, "Answer revealed.", false, true},
        {"Space hides", make<RevealComponent>({{"revealed", true}}), WXK_SPACE, 0, "Answer hidden.", false, true},
        {"Space picks a pupil", make<RandomPickerComponent>({{"names", {"Ada"}}}), WXK_SPACE, 0, "Selected Ada.", false, true},
        {"Space with no names", make<RandomPickerComponent>(), WXK_SPACE, 0, "No pupil names are configured."},
        {"Space starts a timer", make<TimerComponent>(), WXK_SPACE, 0, "Timer started."},
        {"Space on a timer run out", make<TimerComponent>({{"remaining_seconds", 0}}), WXK_SPACE, 0, "Timer paused."},
        {"R resets a timer", make<TimerComponent>({{"remaining_seconds", 10}}), 'R', 0, "Timer reset.", false, true},
        {"Ctrl+R resets a timer", make<TimerComponent>({{"remaining_seconds", 10}}), 'R', CTRL, "Timer reset.", false, true},
        {"Alt+r resets a timer", make<TimerComponent>({{"remaining_seconds", 10}}), 'r', ALT, "Timer reset.", false, true},
        {"Ctrl+Up at the full time", make<TimerComponent>(), WXK_UP, CTRL, "Timer 5 minutes 0 seconds remaining."},
        {"Ctrl+Down at 121 s", make<TimerComponent>({{"remaining_seconds", 121}}), WXK_DOWN, CTRL, "Timer 1 minutes 1 seconds remaining.", false, true},
        {"Ctrl+Up on progress", make<ProgressComponent>({{"value", 98}}), WXK_UP, CTRL, "Progress 100 percent.", false, true},
        {"Ctrl+Up at 100", make<ProgressComponent>({{"value", 100}, {"label_text", "Done"}}), WXK_UP, CTRL | SHIFT, "Done 100 percent."},
        {"Ctrl+Down on progress", make<ProgressComponent>({{"value", 3}}), WXK_DOWN, CTRL, "Progress 0 percent.", false, true},
        {"Ctrl+] at 96", make<QuestionComponent>({{"font_size", 96}}), ']', CTRL, "Text size 96 point.", true},
        {"Ctrl+[ on a text", make<TextComponent>(), '[', CTRL, "Text size 30 point.", true, true},
        {"Ctrl+[ at 10", make<TableComponent>({{"font_size", 11}}), '[', CTRL, "Text size 10 point.", true, true},
        {"Ctrl+] on a date", make<DateComponent>(), ']', CTRL | ALT, "Text size 34 point.", true, true},
        {"Alt+Left at the edge", make<ClockComponent>({{"x", 0.0}, {"width", 0.2}}), WXK_LEFT, ALT,
         bottom + "top left; left 0 percent, top 5 percent; width 20 percent, height 20 percent."},
        {"Alt+Shift+Left at the smallest width", make<ClockComponent>({{"width", 0.05}}), WXK_LEFT, ALT | SHIFT,
         bottom + "top left; left 5 percent, top 5 percent; width 5 percent, height 20 percent."},
        {"Alt+Right moves a light", make<TrafficLightComponent>({{"x", 0.5}, {"width", 0.1}}), WXK_RIGHT, ALT,
         "Moved traffic_light. top centre; left 51 percent, top 5 percent; width 10 percent, height 20 percent.", true, true},
        {"Ctrl+Alt+Up moves", make<ClockComponent>({{"y", 0.5}, {"width", 0.2}}), WXK_UP, CTRL | ALT,
         "Moved clock. middle left; left 5 percent, top 49 percent; width 20 percent, height 20 percent.", true, true},
        {"Alt+Shift+Down resizes", make<ClockComponent>({{"width", 0.2}}), WXK_DOWN, ALT | SHIFT,
         "Resized clock. top left; left 5 percent, top 5 percent; width 20 percent, height 21 percent.", true, true},
        {"Ctrl+X is no describe", make<ClockComponent>(), 'X', CTRL, std::nullopt},
        {"Alt+X is no describe", make<ClockComponent>(), 'X', ALT, std::nullopt},
        {"Space on a text", make<TextComponent>(), WXK_SPACE, 0, std::nullopt},
        {"Space on a table", make<TableComponent>(), WXK_SPACE, 0, std::nullopt},
        {"Space on progress", make<ProgressComponent>(), WXK_SPACE, 0, std::nullopt},
        {"R on a clock", make<ClockComponent>(), 'R', 0, std::nullopt},
        {"Ctrl+] on a clock", make<ClockComponent>(), ']', CTRL, std::nullopt},
        {"] without Ctrl", make<TextComponent>(), ']', 0, std::nullopt},
        {"Up without Ctrl on a timer", make<TimerComponent>(), WXK_UP, 0, std::nullopt},
        {"Left without Alt", make<ClockComponent>(), WXK_LEFT, SHIFT, std::nullopt},
        {"plain F10", make<ClockComponent>(), WXK_F10, 0, std::nullopt},
        {"Tab", make<ClockComponent>(), WXK_TAB, 0, std::nullopt},
        {"a type-ahead letter", make<TextComponent>(), 'B', 0, std::nullopt},
        {"Ctrl alone", make<TimerComponent>(), WXK_CONTROL, CTRL, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The factory runs here, once for each case, and the frame is emptied around the new
        // target.
        auto& f = frame_with(c.target());
        const bool passed_on = press(c.key, c.modifiers);
        EXPECT_EQ(passed_on, !c.sentence);
        // A key passed on must leave no trace: no speech and no undo step. There is no sentence to
        // compare, so the remaining checks are skipped.
        if (!c.sentence) {
            EXPECT_TRUE(spoken->empty());
            EXPECT_FALSE(f.history->can_undo());
            continue;
        }
        // front() on an empty vector is undefined, so this has to be an ASSERT. It ends the whole
        // test, and the later cases do not run.
        ASSERT_FALSE(spoken->empty());
        EXPECT_EQ(spoken->front(), *c.sentence);
        // The exact count also catches a sentence spoken twice or an unexpected warning.
        EXPECT_EQ(spoken->size(), c.warns ? 2u : 1u);
        if (c.warns) {
            // Only the prefix is checked, since the rest depends on what the board check finds.
            EXPECT_TRUE(spoken->back().starts_with("Warning: "));
        }
        EXPECT_EQ(f.history->can_undo(), c.step);
    }
}

// A key of the list and the context menu entry of the same action change the component alike
// and say the same.
TEST_F(ComponentKeysTest, AKeyAndTheMenuEntryOfItsActionAgree) {
    // With a single name the random pick can have only one result, so the key and the menu must
    // agree. The table's lambda captures this vector by reference, so it has to outlive the loop.
    const std::vector<std::string> pupils{"Ada"};
    // The starting values make one key step land where the menu entry does: progress 20 plus 5 is
    // the menu's 25%. Text at 95 and 11 meets the limits of 96 and 10 on both roads.
    const struct {
        const char* name;
        std::function<ComponentPtr()> target;
        int key;
        int modifiers;
        // The labels from the top of the context menu down to the entry to choose.
        std::vector<std::string> entry;
    } cases[] = {
        {"start a timer", make<TimerComponent>(), WXK_SPACE, 0, {"Timer actions", "Start / pause"}},
        {"reset a timer", make<TimerComponent>({{"remaining_seconds", 12}}), 'R', 0, {"Timer actions", "Reset"}},
        {"red to green", make<TrafficLightComponent>({{"state", "red"}}), WXK_SPACE, 0, {"Traffic light state", "Green"}},
        {"reveal", make<RevealComponent>(), WXK_SPACE, 0, {"Reveal answer"}},
        {"hide", make<RevealComponent>({{"revealed", true}}), WXK_SPACE, 0, {"Hide answer"}},
        {"a pupil", [&] { return std::make_shared<RandomPickerComponent>(pupils); }, WXK_SPACE, 0, {"Choose a pupil now"}},
        {"no pupils", make<RandomPickerComponent>(), WXK_SPACE, 0, {"Choose a pupil now"}},
        {"progress up", make<ProgressComponent>({{"label_text", "Reading"}, {"value", 20}}), WXK_UP, CTRL, {"Set progress", "25%"}},
        {"larger text", make<QuestionComponent>({{"font_size", 30}}), ']', CTRL, {"Size", "Increase text size"}},
        {"largest text", make<QuestionComponent>({{"font_size", 95}}), ']', CTRL, {"Size", "Increase text size"}},
        {"smallest text", make<QuestionComponent>({{"font_size", 11}}), '[', CTRL, {"Size", "Decrease text size"}},
    };
    // The serialised component without its id. Two components built by the same factory have
    // different ids, so comparing them whole would fail even when the actions agree.
    const auto form = [](const ComponentPtr& c) {
        Fields fields = c->to_dict();
        fields.erase("id");
        return fields;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The pointer is kept for the comparison at the end of the loop; the second frame_with()
        // takes this component off the board.
        const ComponentPtr by_key = c.target();
        frame_with(by_key);
        press(c.key, c.modifiers);
        ASSERT_FALSE(spoken->empty());
        // Copied now, because the next frame_with() clears the spoken list.
        const std::string key_said = spoken->front();
        const ComponentPtr by_menu = c.target();
        frame_with(by_menu);
        choose_in_menu(*frame, by_menu, c.entry);
        ASSERT_FALSE(spoken->empty());
        EXPECT_EQ(spoken->front(), key_said);
        // The sentences could match while the effects differ, so the resulting state is compared
        // as well.
        EXPECT_EQ(form(by_menu), form(by_key));
    }
}

// These keys act when a component is selected. Without a selection each must go on to the list,
// even though the board still holds a component that could wrongly be taken as the target.
TEST_F(ComponentKeysTest, NothingSelectedPassesEveryKeyOn) {
    auto& f = frame_with(nullptr);
    for (const auto& [key, modifiers] : std::vector<std::pair<int, int>>{
             {'X', 0}, {WXK_DELETE, 0}, {WXK_RETURN, 0}, {WXK_SPACE, 0}, {'R', 0},
             {']', CTRL}, {WXK_MENU, 0}, {WXK_F10, SHIFT}, {WXK_LEFT, ALT}}) {
        EXPECT_TRUE(press(key, modifiers)) << key;
    }
    EXPECT_TRUE(spoken->empty());
    // The off-board clock is the one component here, so a count of 1 shows that Delete did not
    // fall back to it.
    EXPECT_EQ(f.board->components.size(), 1u);
    EXPECT_FALSE(f.history->can_undo());
}

// Shift+F10 and both menu keys open the menu, and the menu key does so with Ctrl and Alt held too.
// F10 alone or with Ctrl is passed on.
TEST_F(ComponentKeysTest, TheMenuKeysOpenTheSelectionsMenuAndAreConsumed) {
    auto timer = std::make_shared<TimerComponent>();
    frame_with(timer);
    for (const auto& [key, modifiers] : std::vector<std::pair<int, int>>{
             {WXK_MENU, 0}, {WXK_WINDOWS_MENU, 0}, {WXK_F10, SHIFT}, {WXK_MENU, CTRL | ALT}}) {
        // Counted before the press, so the check below proves that this key opened exactly one
        // menu.
        const std::size_t shown = menus->shown.size();
        EXPECT_FALSE(press(key, modifiers)) << key;
        ASSERT_EQ(menus->shown.size(), shown + 1) << key;
        // "Timer actions" ends a timer's menu and is absent from the board menu, so it shows that
        // the selected component was used.
        EXPECT_EQ(menus->shown.back().labels().back(), "Timer actions");
    }
    EXPECT_TRUE(press(WXK_F10));
    EXPECT_TRUE(press(WXK_F10, CTRL));
    // Still the four menus from the loop: neither F10 press above opened another.
    EXPECT_EQ(menus->shown.size(), 4u);
    EXPECT_TRUE(spoken->empty());
}

// The main Enter key is sent plain and the keypad one with Shift; both must open the editor and be
// consumed.
TEST_F(ComponentKeysTest, EnterEditsTheSelectedComponentOnce) {
    auto clock = std::make_shared<ClockComponent>();
    frame_with(clock);
    for (int key : {WXK_RETURN, WXK_NUMPAD_ENTER}) {
        // The answer is queued before the press, since the dialog is asked for and answered while
        // press() is still running.
        prompter->answer_modal([](wxDialog&) { return wxID_CANCEL; });
        EXPECT_FALSE(press(key, key == WXK_RETURN ? 0 : SHIFT)) << key;
    }
    // Two answers were queued. None left over and two questions asked means that each press opened
    // one dialog, not zero or two.
    EXPECT_EQ(prompter->pending(), 0u);
    EXPECT_EQ(prompter->asked.size(), 2u);
    EXPECT_TRUE(spoken->empty());
}

// Upper case, Shift and lower case all describe, whereas the rules above pass X with Ctrl or Alt
// on.
TEST_F(ComponentKeysTest, XAndShiftXDescribe) {
    auto question = std::make_shared<QuestionComponent>("Why?");
    auto& f = frame_with(question);
    EXPECT_FALSE(press('X'));
    EXPECT_FALSE(press('X', SHIFT));
    EXPECT_FALSE(press('x'));
    AnalysisSurface surface = f.analysis_surface();
    // The expected text comes from the same describe function with the frame's own measurer and
    // size, so this checks what the key calls, not the wording.
    const std::string described = describe_component(surface.measurer, *f.board, *question, surface.size);
    EXPECT_EQ(*spoken, (std::vector<std::string>(3, described)));
    EXPECT_FALSE(f.history->can_undo());
}

TEST_F(ComponentKeysTest, ARunningTimerWithThirtySecondsLeft) {
    auto timer = std::make_shared<TimerComponent>(300);
    auto& f = frame_with(timer);
    // Started at 1000, a timer of 300 seconds has 30 left once the clock reads 1270. Ctrl+Down
    // would take off 60, so the result is held at 0 and the timer stops.
    timer->start();
    now += 270.0;
    EXPECT_FALSE(press(WXK_DOWN, CTRL));
    EXPECT_EQ(*spoken, std::vector<std::string>{"Timer 0 minutes 0 seconds remaining."});
    EXPECT_FALSE(timer->running);
    EXPECT_EQ(timer->current_remaining(), 0.0);
    // Changing the time is a step to undo, unlike starting or pausing.
    EXPECT_TRUE(f.history->can_undo());
}

// With a step of 0.05, Alt+Down moves y from 0.1 to 0.15, and Alt+Shift+Right widens from 0.2 to
// 0.25.
TEST_F(ComponentKeysTest, TheNudgeStepIsTheStepOfMovesAndResizes) {
    auto clock = std::make_shared<ClockComponent>(Fields{{"x", 0.1}, {"y", 0.1}, {"width", 0.2}, {"height", 0.2}});
    auto& f = frame_with(clock);
    f.nudge_step = 0.05;
    press(WXK_DOWN, ALT);
    EXPECT_DOUBLE_EQ(clock->y, 0.15);
    press(WXK_RIGHT, ALT | SHIFT);
    EXPECT_DOUBLE_EQ(clock->width, 0.25);
    // Resizing to the right moves the right edge only, so the left edge keeps its place.
    EXPECT_DOUBLE_EQ(clock->x, 0.1);
}

TEST_F(ComponentKeysTest, KeysActOnTheFirstSelectedAndKeepTheSelection) {
    auto timer = std::make_shared<TimerComponent>(300);
    auto other = std::make_shared<TimerComponent>(300);
    auto& f = frame_with(timer);
    // Added after the off-board clock, so the rows are timer 0, clock 1 and other 2.
    f.board->add(other);
    f.refresh_components(false, false, std::vector<std::string>{timer->id, other->id});
    EXPECT_FALSE(press(WXK_SPACE));
    EXPECT_TRUE(timer->running);
    EXPECT_FALSE(other->running);
    // Both timers stay selected although the key acted on the first alone; the clock's row 1 lies
    // between them.
    EXPECT_EQ(selected_rows(f), (std::vector<int>{0, 2}));
}

}  // namespace
}  // namespace lumora::testing
