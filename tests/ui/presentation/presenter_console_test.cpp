#include "ui/presentation/presenter_console.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/textctrl.h>

#include "components/visit.h"
#include "core/sources.h"
#include "services/access/announcer.h"
#include "services/access/richtext.h"
#include "support/gdk_keys.h"
#include "support/settle.h"
#include "support/wx_printers.h"

namespace lumora {
namespace {

using testing::put_key;
using testing::settle;

std::vector<std::string> summary_lines(const std::string& text) {
    std::vector<std::string> out(1);
    for (char c : text) {
        if (c == '\n') {
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    return out;
}

BoardPtr board_named(const std::string& name, std::vector<ComponentPtr> components = {},
                     const std::string& notes = "") {
    return std::make_shared<Board>(std::move(components), name, notes);
}

ComponentPtr timer(double remaining, bool running, const std::string& style) {
    return std::make_shared<TimerComponent>(Fields{{"duration_seconds", 7200},
                                                   {"remaining_seconds", remaining},
                                                   {"running", running},
                                                   {"visual_style", style}});
}

class Summary : public ::testing::Test {
protected:
    Summary() { sources().monotonic = [this] { return now; }; }
    ScopedSources saved;
    double now = 1000.0;
};

TEST_F(Summary, NamesTheBoardsListsTheTimersInOrderAndEndsWithTheKeys) {
    const auto text = std::make_shared<TextComponent>("Hello");
    Lesson lesson({board_named("Intro", {timer(600, false, "sand"), text,
                                         timer(75.4, true, "digital")}),
                   board_named("Starter"), board_named("Plenary")});
    EXPECT_EQ(presenter_summary(lesson),
              "Current board: 1 of 3 - Intro\n"
              "Next board: Starter\n"
              "\n"
              "Timers:\n"
              "Timer 1: 10:00, paused, style sand.\n"
              "Timer 2: 1:15, running, style digital.\n"
              "\n"
              "Ctrl+Alt+T reports remaining timer time globally. F7 gives private summary; F8 "
              "describes pupil view.");
}

TEST_F(Summary, RemainingTimesRoundHalfToEvenInMinutesWithoutLimit) {
    const std::vector<std::pair<double, std::string>> cases = {
        {75.4, "1:15"}, {88.5, "1:28"}, {89.5, "1:30"}, {0.4, "0:00"},
        {0.0, "0:00"},  {600, "10:00"}, {3600, "60:00"}, {5.0, "0:05"},
    };
    for (const auto& [remaining, shown] : cases) {
        SCOPED_TRACE(remaining);
        Lesson lesson({board_named("Only", {timer(remaining, false, "circle")})});
        EXPECT_EQ(summary_lines(presenter_summary(lesson))[4],
                  "Timer 1: " + shown + ", paused, style circle.");
    }
}

TEST_F(Summary, ARunningTimerShowsTheTimeLeftNow) {
    Lesson lesson({board_named("Only", {timer(90, true, "bar")})});
    now += 1.5;
    EXPECT_EQ(summary_lines(presenter_summary(lesson))[4], "Timer 1: 1:28, running, style bar.");
    now += 100;
    EXPECT_EQ(summary_lines(presenter_summary(lesson))[4], "Timer 1: 0:00, running, style bar.");
    // Once ticked it has stopped.
    as_kind<TimerComponent>(lesson.boards[0]->components[0])->tick();
    EXPECT_EQ(summary_lines(presenter_summary(lesson))[4], "Timer 1: 0:00, paused, style bar.");
}

TEST_F(Summary, TheLastBoardHasNoNextAndABoardWithoutTimersSaysSo) {
    Lesson lesson({board_named("Intro"), board_named("")}, "Lesson", 1);
    const auto got = summary_lines(presenter_summary(lesson));
    ASSERT_EQ(got.size(), 7u);
    EXPECT_EQ(got[0], "Current board: 2 of 2 - ");
    EXPECT_EQ(got[1], "Next board: No next board");
    EXPECT_EQ(got[3], "Timers:");
    EXPECT_EQ(got[4], "No timers on this board.");
    EXPECT_EQ(got[5], "");
}

// ---- The window ----

struct Saved {
    std::string notes;
    BoardPtr board;
};

class Console : public ::testing::Test {
protected:
    Console()
        : parent(new wxFrame(nullptr, wxID_ANY, "owner")),
          announcer(true, [this](const std::string& text) { status.push_back(text); }) {
        console = new PresenterConsole(
            parent,
            [this](const std::string& notes, const BoardPtr& board) {
                saved.push_back({notes, board});
                edited_during_save = console->notes_edited;
            },
            &announcer);
    }
    ~Console() override {
        delete parent;
        settle();
    }

    // A key as the control's key hook receives it; true when it was passed on.
    bool press(wxWindow* target, int key) {
        wxKeyEvent event(wxEVT_CHAR_HOOK);
        event.m_keyCode = key;
        event.SetEventObject(target);
        target->GetEventHandler()->ProcessEvent(event);
        return event.GetSkipped();
    }
    void click_save() {
        wxCommandEvent event(wxEVT_BUTTON, console->save_button->GetId());
        event.SetEventObject(console->save_button);
        console->save_button->GetEventHandler()->ProcessEvent(event);
    }

    wxFrame* parent;
    std::vector<std::string> status;
    Announcer announcer;
    PresenterConsole* console;
    std::vector<Saved> saved;
    bool edited_during_save = false;
    BoardPtr intro = board_named("Intro", {}, "Ask about homework.");
    BoardPtr starter = board_named("Starter", {}, "Hand out sheets.");
    Lesson lesson{{intro, starter}};
};

TEST_F(Console, IsBuiltHiddenWithNamedControlsInTabOrder) {
    EXPECT_EQ(console->GetTitle(), "Presenter Console");
    EXPECT_EQ(console->GetSize(), wxSize(680, 620));
    EXPECT_FALSE(console->IsShown());
    EXPECT_EQ(console->GetParent(), parent);
    EXPECT_TRUE(console->summary->IsMultiLine());
    EXPECT_FALSE(console->summary->IsEditable());
    EXPECT_TRUE(console->notes->IsMultiLine());
    EXPECT_TRUE(console->notes->IsEditable());
    EXPECT_EQ(console->summary->GetName(), "Private presenter information");
    EXPECT_EQ(console->notes->GetName(), "Private teacher notes");
    EXPECT_EQ(console->save_button->GetName(), "Save private teacher notes");
    EXPECT_EQ(console->save_button->GetLabel(), "Save private notes");
    EXPECT_TRUE(console->summary->GetToolTipText().empty());
    EXPECT_EQ(console->notes->GetMinSize().GetHeight(), 140);
    EXPECT_TRUE(console->summary->GetValue().empty());
    EXPECT_TRUE(console->notes->GetValue().empty());
    // Creation order is the tab order: label, summary, label, notes, button.
    const wxWindowList& order = console->summary->GetParent()->GetChildren();
    ASSERT_EQ(order.size(), 5u);
    EXPECT_EQ(order[1], console->summary);
    EXPECT_EQ(order[3], console->notes);
    EXPECT_EQ(order[4], console->save_button);
}

TEST_F(Console, AnUntouchedNotesBoxFollowsTheCurrentBoard) {
    console->update_lesson(lesson);
    EXPECT_EQ(console->summary->GetValue(), wxString::FromUTF8(presenter_summary(lesson)));
    EXPECT_EQ(console->notes->GetValue(), "Ask about homework.");
    EXPECT_EQ(console->notes_board, intro);
    lesson.current_index = 1;
    console->update_lesson(lesson);
    EXPECT_EQ(console->notes->GetValue(), "Hand out sheets.");
    EXPECT_EQ(console->notes_board, starter);
    EXPECT_FALSE(console->notes_edited);
}

TEST_F(Console, TypedNotesSurviveRefreshesAndGoBackWithTheirBoard) {
    console->update_lesson(lesson);
    // SetValue sends the text event that typing sends; the console's own ChangeValue does not.
    console->notes->SetValue("  Ask about homework.\nThen the quiz.  ");
    EXPECT_TRUE(console->notes_edited);
    lesson.current_index = 1;
    for (int i = 0; i < 4; ++i) {
        console->update_lesson(lesson);
    }
    EXPECT_EQ(console->notes->GetValue(), "  Ask about homework.\nThen the quiz.  ");
    EXPECT_EQ(console->summary->GetValue().BeforeFirst('\n'), "Current board: 2 of 2 - Starter");
    click_save();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].notes, "  Ask about homework.\nThen the quiz.  ");
    EXPECT_EQ(saved[0].board, intro);
    EXPECT_TRUE(edited_during_save);
    EXPECT_FALSE(console->notes_edited);
    // Saved, the box follows the board again.
    console->update_lesson(lesson);
    EXPECT_EQ(console->notes->GetValue(), "Hand out sheets.");
}

TEST_F(Console, HidingOrClosingHandsTypedNotesOverOnce) {
    console->Show();
    settle();
    console->update_lesson(lesson);
    console->notes->SetValue("Half a thought");
    EXPECT_FALSE(press(console->notes, WXK_ESCAPE));
    settle();
    ASSERT_FALSE(console->IsShown());
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].notes, "Half a thought");
    EXPECT_EQ(saved[0].board, intro);
    EXPECT_EQ(status, (std::vector<std::string>{"Private presenter console hidden."}));
    // Handed over, the box follows the lesson again; untouched, it hands nothing over.
    starter->teacher_notes = "Changed elsewhere";
    lesson.current_index = 1;
    console->update_lesson(lesson);
    EXPECT_EQ(console->notes->GetValue(), "Changed elsewhere");
    console->Show();
    settle();
    EXPECT_FALSE(press(console->notes, WXK_F6));
    EXPECT_EQ(saved.size(), 1u);

    console->notes->SetValue("Closing thought");
    EXPECT_TRUE(console->Close());
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[1].notes, "Closing thought");
    EXPECT_EQ(saved[1].board, starter);
}

TEST_F(Console, WithoutACallbackTheButtonDoesNothing) {
    console->notes_callback = {};
    console->update_lesson(lesson);
    console->notes->SetValue("typed");
    click_save();
    EXPECT_TRUE(saved.empty());
    EXPECT_TRUE(console->notes_edited);
}

// F6 too: the sentence that shows the console offers it for hiding it again.
TEST_F(Console, EscapeOrF6AnywhereHidesAndAnnouncesOnceOtherKeysPassOn) {
    for (const int key : {int(WXK_ESCAPE), int(WXK_F6)}) {
        for (wxWindow* target : {static_cast<wxWindow*>(console->summary),
                                 static_cast<wxWindow*>(console->notes),
                                 static_cast<wxWindow*>(console->save_button),
                                 static_cast<wxWindow*>(console)}) {
            SCOPED_TRACE(target->GetName().utf8_string() + " " + std::to_string(key));
            status.clear();
            console->Show();
            settle();
            EXPECT_TRUE(press(target, WXK_TAB));
            EXPECT_TRUE(press(target, 'a'));
            EXPECT_TRUE(press(target, WXK_F7));
            EXPECT_TRUE(console->IsShown());
            EXPECT_FALSE(press(target, key));
            settle();
            EXPECT_FALSE(console->IsShown());
            EXPECT_EQ(status, std::vector<std::string>{"Private presenter console hidden."});
        }
    }
}

TEST_F(Console, AnF6FromTheDisplayHidesItAsEscapeDoes) {
    console->Show();
    console->notes->SetFocus();
    settle();
    put_key(*console, GDK_KEY_F6, true);
    put_key(*console, GDK_KEY_F6, false);
    settle();
    EXPECT_FALSE(console->IsShown());
    EXPECT_EQ(status, std::vector<std::string>{"Private presenter console hidden."});
}

// The reader's caret, as a line and a column of the summary.
std::pair<long, long> caret(const wxTextCtrl& box) {
    long column = -1;
    long line = -1;
    box.PositionToXY(box.GetInsertionPoint(), &column, &line);
    return {line, column};
}

// A running timer rewrites its line every second; the caret stays where the teacher left it,
// before, on or after the changing line, and a line that got shorter keeps it at its end.
TEST_F(Console, TheCaretKeepsItsLineAndColumnWhileATimerRuns) {
    ScopedSources restore;
    double now = 1000.0;
    sources().monotonic = [&now] { return now; };
    struct Case {
        double remaining;
        long line;
        long column;
        long column_after;
    };
    const std::vector<Case> cases = {
        {75, 1, 6, 6},    // "Next board: Starter"
        {75, 4, 12, 12},  // "Timer 1: 1:15, running, ..." on the changing digits
        {75, 5, 3, 3},    // the paused timer after it
        {75, 7, 20, 20},  // the keys' line at the end
        // "Timer 1: 10:00, ..." becomes "Timer 1: 9:59, ...": the end of the line stays its end.
        {600, 4, 35, 34},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.line) + ":" + std::to_string(c.column));
        Lesson running{{board_named("Timed", {timer(c.remaining, true, "bar"),
                                              timer(30, false, "sand")}),
                        starter}};
        console->update_lesson(running);
        console->summary->SetInsertionPoint(console->summary->XYToPosition(c.column, c.line));
        ASSERT_EQ(caret(*console->summary), std::make_pair(c.line, c.column));
        now += 1;
        console->update_lesson(running);
        EXPECT_EQ(console->summary->GetValue(), wxString::FromUTF8(presenter_summary(running)));
        EXPECT_EQ(caret(*console->summary), std::make_pair(c.line, c.column_after));
        // A board of fewer lines: the caret stays on the last line there is.
        running.current_index = 1;
        console->update_lesson(running);
        EXPECT_EQ(console->summary->GetValue(), wxString::FromUTF8(presenter_summary(running)));
        EXPECT_EQ(caret(*console->summary).first, std::min(c.line, 6L));
    }
}

// Each time the toolkit sets the summary's caret: what screen readers hear of as caret moves.
struct CaretSets {
    explicit CaretSets(wxTextCtrl& box) : buffer(buffer_of(box)) {
        const auto counted = +[](GtkTextBuffer* set, GtkTextIter*, GtkTextMark* mark, gpointer n) {
            *static_cast<int*>(n) += mark == gtk_text_buffer_get_insert(set);
        };
        handler = g_signal_connect(buffer, "mark-set", G_CALLBACK(counted), &count);
    }
    ~CaretSets() { g_signal_handler_disconnect(buffer, handler); }
    CaretSets(const CaretSets&) = delete;
    CaretSets& operator=(const CaretSets&) = delete;
    GtkTextBuffer* buffer;
    gulong handler;
    int count = 0;
};

// Ticks of a running timer below the caret leave the caret alone: a caret moved by a tick
// just before the teacher tabs into the summary is taken, read late, for the focus arriving,
// and the summary is then not read at all. Above the caret, the caret is set only where the
// new text left it elsewhere than its line and column. The change is found and made in
// characters, whatever their bytes (a board name of accented letters, a dash, an emoji).
TEST_F(Console, TicksLeaveTheCaretUnsetWhereItsLineAndColumnStay) {
    ScopedSources restore;
    double now = 1000.0;
    sources().monotonic = [&now] { return now; };
    Lesson running{{board_named("Größen – Maße 📏", {timer(600, true, "bar")}), starter}};
    console->update_lesson(running);
    console->summary->SetInsertionPoint(0);
    CaretSets sets(*console->summary);
    for (int tick = 0; tick < 3; ++tick) {
        now += 1;
        console->update_lesson(running);
    }
    EXPECT_EQ(sets.count, 0);
    EXPECT_EQ(console->summary->GetValue(), wxString::FromUTF8(presenter_summary(running)));
    EXPECT_EQ(console->summary->GetInsertionPoint(), 0);
    // On the keys' line, below the timer, as "10:00" becomes "9:59": its line and column kept.
    Lesson again{{board_named("Timed", {timer(600, true, "bar")}), starter}};
    console->update_lesson(again);
    console->summary->SetInsertionPoint(console->summary->XYToPosition(3, 6));
    sets.count = 0;
    now += 1;
    console->update_lesson(again);
    EXPECT_EQ(sets.count, 0);
    EXPECT_EQ(caret(*console->summary), std::make_pair(6L, 3L));
}

TEST_F(Console, WithoutAnAnnouncerEscapeHidesSilently) {
    console->announcer = nullptr;
    console->Show();
    settle();
    EXPECT_FALSE(press(console->notes, WXK_ESCAPE));
    settle();
    EXPECT_FALSE(console->IsShown());
    EXPECT_TRUE(status.empty());
}

}  // namespace
}  // namespace lumora
