/*
 * Checks the nudge step and the global timer query, both through what the frame says. Steps are
 * set by menu events or a direct handler call and then compared in the frame's field and the
 * spoken sentence; one test applies a step to a component with the keyboard. Another puts a comma
 * decimal separator in force, to show that the sentence doesn't follow the locale. The timer query
 * tests hold the clock still, so the times they expect are exact.
 */
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <locale.h>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/menu.h>

#include "core/sources.h"
#include "support/frame_commands.h"
#include "support/main_frame_fixture.h"
#include "support/test_env.h"

namespace lumora::testing {
namespace {

namespace fs = std::filesystem;

using NudgeStepTest = MainFrameTest;

TEST_F(NudgeStepTest, EachMenuStepIsStoredAndSpokenInPercent) {
    auto& f = make_frame();
    const struct {
        const char* label;
        double step;
        const char* sentence;
    } cases[] = {
        {"Large - five percent", 0.05, "Nudge step set to 5 percent."},
        {"Fine - half percent", 0.005, "Nudge step set to 0.5 percent."},
        {"Medium - two and a half percent", 0.025, "Nudge step set to 2.5 percent."},
        {"Normal - one percent", 0.01, "Nudge step set to 1 percent."},
    };
    wxMenuBar& bar = *f.GetMenuBar();
    for (const auto& c : cases) {
        // Finds the item by its visible text, so a renamed label stops the test here, before an
        // event is sent with an invalid id.
        const int id = bar.FindMenuItem("&Layout", c.label);
        ASSERT_NE(id, wxNOT_FOUND) << c.label;
        wxCommandEvent click(wxEVT_MENU, id);
        f.ProcessWindowEvent(click);
        // Compared exactly, since the step is passed on without arithmetic and must arrive as the
        // same double.
        EXPECT_EQ(f.nudge_step, c.step);
        EXPECT_EQ(spoken->back(), c.sentence);
        EXPECT_EQ(status_text(), c.sentence);
    }
}

TEST_F(NudgeStepTest, AnyStepIsStoredUnchangedAndWrittenInGeneralFormat) {
    auto& f = make_frame();
    // The percentage is the step times 100 in six significant digits: 0.123456789 becomes 12.3457
    // and 1e-9 becomes 1e-07. Negative and very large steps are taken as they are, with no range
    // check.
    const struct {
        double step;
        const char* percent;
    } cases[] = {{0.123456789, "12.3457"}, {-0.5, "-50"}, {20.0, "2000"}, {1e-9, "1e-07"}};
    for (const auto& c : cases) {
        f.on_set_nudge_step(c.step);
        EXPECT_EQ(f.nudge_step, c.step);
        EXPECT_EQ(spoken->back(), std::string("Nudge step set to ") + c.percent + " percent.");
    }
}

TEST_F(NudgeStepTest, TheLargeStepMovesTheSelectedComponentByFivePercentWithAltRight) {
    auto& f = make_frame();
    auto text = std::make_shared<TextComponent>(
        Fields{{"text", "Move me"}, {"x", 0.1}, {"y", 0.1}, {"width", 0.3}, {"height", 0.2}});
    f.board->add(text);
    f.refresh_components(true);
    wxCommandEvent large(wxEVT_MENU, f.GetMenuBar()->FindMenuItem("&Layout", "Large - five percent"));
    f.ProcessWindowEvent(large);
    wxKeyEvent alt_right(wxEVT_CHAR_HOOK);
    alt_right.m_keyCode = WXK_RIGHT;
    alt_right.SetAltDown(true);
    f.on_component_key(alt_right);
    // 0.1 plus the 0.05 step; compared with a small tolerance because the sum is rounded in
    // binary.
    EXPECT_DOUBLE_EQ(text->x, 0.15);
    EXPECT_DOUBLE_EQ(text->y, 0.1);
}

// A locale whose decimal separator is a comma and nothing else of note, compiled into the
// scratch folder; none when the machine cannot compile locales (the locale sources come with
// the `locales` package, which the set-up installs).
locale_t comma_locale() {
    const fs::path dir = make_temp_dir("locales");
    // The temporary stream closes at the end of the statement, so this part is on disk before the
    // loop reopens the file to append.
    std::ofstream(dir / "comma.def") << "LC_NUMERIC\ndecimal_point \"<U002C>\"\nthousands_sep \"\"\n"
                                        "grouping -1\nEND LC_NUMERIC\n";
    for (const char* category : {"LC_CTYPE", "LC_COLLATE", "LC_MONETARY", "LC_TIME", "LC_MESSAGES"}) {
        std::ofstream(dir / "comma.def", std::ios::app)
            << category << "\ncopy \"POSIX\"\nEND " << category << "\n";
    }
    // Warnings about the categories left out make the exit status 1; the locale is made.
    const std::string command = "localedef -c -i " + (dir / "comma.def").string() +
                                " -f UTF-8 " + (dir / "comma.UTF-8").string() + " >/dev/null 2>&1";
    // The exit status decides nothing; whether the locale can be loaded below does.
    [[maybe_unused]] const int status = std::system(command.c_str());
    // LOCPATH makes the C library look in the scratch folder. It is set only around the load, so
    // that later locale lookups are not affected.
    setenv("LOCPATH", dir.c_str(), 1);
    // Only the number category is taken from the compiled locale. The result is null if it can't
    // be loaded; otherwise the caller must free it.
    locale_t locale = newlocale(LC_NUMERIC_MASK, "comma.UTF-8", nullptr);
    unsetenv("LOCPATH");
    return locale;
}

TEST_F(NudgeStepTest, TheSentenceIgnoresACommaDecimalSeparator) {
    auto& f = make_frame();
    locale_t comma = comma_locale();
    ASSERT_TRUE(comma) << "no locale could be compiled (localedef): is the locales package "
                          "installed?";
    // Changes the locale of this thread only and returns the one to put back.
    const locale_t previous = uselocale(comma);
    char printed[16];
    std::snprintf(printed, sizeof printed, "%g", 2.5);
    run_command(f, "Medium - two and a half percent");
    // Put back before the checks below, because a failed ASSERT leaves the test at once. The comma
    // locale may be freed only when it is no longer in use.
    uselocale(previous);
    freelocale(comma);
    ASSERT_EQ(std::string(printed), "2,5");  // the locale is really in force
    EXPECT_EQ(spoken->back(), "Nudge step set to 2.5 percent.");
}

// The global timer shortcut's answer, on a clock held still.
class TimerQueryTest : public MainFrameTest {
protected:
    TimerQueryTest() { sources().monotonic = [] { return 100.0; }; }

    // Makes a timer of 600 s with the given time left. On the still clock a started one keeps
    // exactly that time.
    static std::shared_ptr<TimerComponent> timer(double remaining, bool running) {
        auto t = std::make_shared<TimerComponent>(
            Fields{{"duration_seconds", 600}, {"remaining_seconds", remaining}});
        if (running) {
            t->start();
        }
        return t;
    }

    void query() {
        wxKeyEvent event;
        frame->on_global_timer_query(event);
    }

    ScopedSources restore;
};

TEST_F(TimerQueryTest, RunningTimersAreNumberedAmongThemselves) {
    auto& f = make_frame();
    f.board->add(timer(120, false));
    // Second on the board but the only one running, so it is spoken as running timer 1.
    f.board->add(timer(270, true));
    // The whole lesson is compared as text before and after, so a change to any stored field would
    // show.
    const std::string before = f.lesson->to_dict().dump();
    query();
    EXPECT_EQ(spoken->back(), "Running timer 1: 4 minutes 30 seconds.");
    EXPECT_EQ(status_text(), "Running timer 1: 4 minutes 30 seconds.");
    EXPECT_EQ(f.lesson->to_dict().dump(), before);  // nothing started, paused or ticked
}

TEST_F(TimerQueryTest, PausedTimersAreAllListedAndABoardWithoutTimersSaysItsNumber) {
    auto& f = make_frame();
    f.board->add(timer(300, false));
    f.board->add(timer(90, false));
    query();
    EXPECT_EQ(spoken->back(),
              "No timer running. timer 1: 5 minutes 0 seconds; timer 2: 1 minutes 30 seconds.");

    // With the frame's own board this makes four, so index 2 below is board 3. The answer gives
    // that number and not the name "Plenary".
    for (int i = 0; i < 3; ++i) {
        f.lesson->add_board(std::make_shared<Board>(std::vector<ComponentPtr>{}, "Plenary"));
    }
    // The index and the frame's board pointer are set by hand and have to agree, as the query is
    // made on the frame without a board switch.
    f.lesson->current_index = 2;
    f.board = f.lesson->current_board_ptr();
    query();
    EXPECT_EQ(spoken->back(), "Board 3: no timers.");
}

}  // namespace
}  // namespace lumora::testing
