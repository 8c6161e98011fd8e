// The edit command: each kind reaches its editor; after OK the lesson is recorded, the list
// refreshed and one sentence said; the text editor's follow-ups run once it is gone.
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "platform/held_keys.h"
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include "editing_support.h"
#include "support/frame_commands.h"
#include "components/visit.h"
#include "support/main_frame_fixture.h"
#include "support/settle.h"
#include "ui/dialogs/classroom_component_dialog.h"
#include "ui/dialogs/component_properties_dialog.h"
#include "ui/dialogs/image_edit_dialog.h"
#include "ui/dialogs/text_edit_dialog.h"
#include "ui/dialogs/timer_edit_dialog.h"
#include "ui/presentation/board_canvas.h"
#include "ui/presentation/presentation_frame.h"
#include "ui/table_grid/table_grid_dialog.h"

namespace lumora::testing {
namespace {

// Shared steps for the edit tests. A dialog that edit() opens is answered by a callback queued
// earlier with prompter->answer_modal, so a test queues its answer first, then calls edit(), then
// looks at what was asked, spoken and recorded.
struct EditingTest : MainFrameTest {
    void edit(TestMainFrame& f) {
        run_list_command(f, WXK_RETURN);
    }
    // Filters the prompter's log down to the entries of kind "modal", in the order they were
    // asked, so other kinds of question do not count here. The log keeps growing during a test:
    // after two edits it holds both titles unless prompter->asked is cleared in between.
    std::vector<std::string> modal_titles() const {
        std::vector<std::string> titles;
        for (const Ask& ask : prompter->asked) {
            if (ask.kind == "modal") {
                titles.push_back(ask.text.utf8_string());
            }
        }
        return titles;
    }
    // The text component the editor preview shows in the place of the one with this id.
    static std::shared_ptr<TextComponent> shown_text(const BoardCanvas& canvas,
                                                     const std::string& id) {
        // Found by id and not by pointer: during a preview the canvas shows a copy of the board,
        // where the edited text is another object under the same id.
        return as_kind<TextComponent>(canvas.board()->get(id));
    }
};

// Makes an answer for prompter->answer_modal that checks the runtime type of the dialog and then
// ends it with the given code, Cancel by default. It uses EXPECT and not ASSERT because the lambda
// returns a value and GoogleTest's ASSERT macros only work in functions returning void; a wrong
// dialog is therefore reported and still answered.
template <class Editor>
std::function<int(wxDialog&)> expect_editor(int code = wxID_CANCEL) {
    return [code](wxDialog& d) {
        EXPECT_NE(dynamic_cast<Editor*>(&d), nullptr) << typeid(d).name();
        return code;
    };
}

// Runs the edit command on a lesson with one component of each kind. Besides the title and type of
// the dialog, it pins that Cancel leaves no trace: no sentence, no change in the lesson's data, no
// undo step, and the preview on the lesson's own board.
TEST_F(EditingTest, EveryKindOpensItsEditorAndACancelSaysNothing) {
    struct Row {
        const char* kind;
        std::function<int(wxDialog&)> act;
        const char* title;
    };
    const std::vector<Row> rows = {
        {"text", expect_editor<TextEditDialog>(), "Edit rich text"},
        {"table", expect_editor<TableGridDialog>(), "Edit table"},
        {"image", expect_editor<ImageEditDialog>(), "Edit image"},
        {"timer", expect_editor<TimerEditDialog>(), "Edit timer"},
        {"question", expect_editor<ClassroomComponentDialog>(), "Edit question"},
        {"list", expect_editor<ClassroomComponentDialog>(), "Edit list"},
        {"clock", expect_editor<ClassroomComponentDialog>(), "Edit clock"},
        {"date", expect_editor<ClassroomComponentDialog>(), "Edit date"},
        {"traffic_light", expect_editor<ClassroomComponentDialog>(), "Edit traffic light"},
        {"progress", expect_editor<ClassroomComponentDialog>(), "Edit progress"},
        {"reveal", expect_editor<ClassroomComponentDialog>(), "Edit reveal"},
        {"scoreboard", expect_editor<ClassroomComponentDialog>(), "Edit scoreboard"},
        {"random_picker", expect_editor<ClassroomComponentDialog>(), "Edit random picker"},
    };
    // A new component kind makes this fail until it has a row above. Just the counts are compared,
    // so a row given twice in place of another kind would pass here.
    ASSERT_EQ(rows.size(), KNOWN_COMPONENT_KINDS.size());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        ComponentPtr c = make_component(row.kind, Fields::object());
        auto& f = frame_with({c});
        // The whole lesson as data, taken before the edit, so that a change to any stored field
        // shows up in the comparison after Cancel.
        const Fields before = f.lesson->to_dict();
        // modal_titles() is compared with exactly one title below, so nothing asked earlier may
        // stay in the log.
        prompter->asked.clear();
        prompter->answer_modal(row.act);
        edit(f);
        EXPECT_EQ(modal_titles(), std::vector<std::string>{row.title});
        EXPECT_TRUE(spoken->empty());
        EXPECT_EQ(f.lesson->to_dict(), before);
        EXPECT_FALSE(f.history->can_undo());
        EXPECT_EQ(f.preview->board(), f.board);
        // Called by hand because every row builds its own frame. GoogleTest calls it once more
        // when the test ends, so the fixture's TearDown has to bear being run twice in a row. The
        // loops further down do the same.
        TearDown();
    }
}

TEST_F(EditingTest, NothingSelectedOpensNothingAndTheFirstSelectedRowIsEdited) {
    // Apart, so that the board has nothing to warn of.
    auto clock = std::make_shared<ClockComponent>(Fields{{"y", 0.7}});
    auto question = std::make_shared<QuestionComponent>("Why?");
    auto& f = frame_with({clock, question});
    // With an empty selection the command has to return without a dialog and without a sentence.
    select_rows(f, {});
    edit(f);
    EXPECT_TRUE(prompter->asked.empty());
    EXPECT_TRUE(spoken->empty());

    // Both rows are selected and one answer is queued. The clock in row 0 is edited, the question
    // in row 1 is left alone, and afterwards the selection has shrunk from rows 0 and 1 to row 0.
    select_rows(f, {0, 1});
    prompter->answer_modal(expect_editor<ClassroomComponentDialog>(wxID_OK));
    edit(f);
    EXPECT_EQ(modal_titles(), std::vector<std::string>{"Edit clock"});
    // The whole list is compared, not its last entry, so a warning after the sentence would fail
    // the test too. That is why the two components are kept apart above.
    EXPECT_EQ(*spoken, std::vector<std::string>{"Updated Clock."});
    EXPECT_EQ(selected_rows(f), std::vector<int>{0});
    EXPECT_TRUE(focus_within_window_on(f, f.component_list));
}

TEST_F(EditingTest, ADoubleClickOnTheListEdits) {
    auto clock = std::make_shared<ClockComponent>();
    auto& f = frame_with({clock});
    prompter->answer_modal(expect_editor<ClassroomComponentDialog>(wxID_OK));
    // Built by hand in place of a real mouse click. ProcessWindowEvent runs the handlers before it
    // returns, so the dialog has been opened and answered by the time the checks below are
    // reached.
    wxCommandEvent event(wxEVT_LISTBOX_DCLICK, f.component_list->GetId());
    event.SetEventObject(f.component_list);
    f.component_list->ProcessWindowEvent(event);
    EXPECT_EQ(modal_titles(), std::vector<std::string>{"Edit clock"});
    EXPECT_EQ(*spoken, std::vector<std::string>{"Updated Clock."});
}

TEST_F(EditingTest, PlainEditorsApplyRecordRefreshAndSaySentence) {
    // One edit: act fills in the open dialog, and sentence is what must be spoken after OK. A null
    // sentence stands for the general form, "Updated", the component's label and a full stop.
    struct Row {
        const char* what;
        ComponentPtr component;
        std::function<void(wxDialog&)> act;
        const char* sentence;
    };
    const std::vector<Row> rows = {
        {"image", std::make_shared<ImageComponent>("", "Old"),
         [](wxDialog& d) {
             auto& image = dynamic_cast<ImageEditDialog&>(d);
             // Typed with spaces and a line break around it; the expected sentence holds the
             // trimmed "Map of rivers".
             image.alt_text->ChangeValue("  Map of rivers \n");
             image.fit_mode->SetSelection(1);
         },
         "Image updated: Map of rivers. Fit mode cover."},
        {"timer", std::make_shared<TimerComponent>(300),
         [](wxDialog& d) {
             auto& timer = dynamic_cast<TimerEditDialog&>(d);
             // One minute and thirty seconds, which the sentence gives as "1 minutes 30 seconds":
             // the plural is used for 1 as well.
             timer.minutes->SetValue(1);
             timer.seconds->SetValue(30);
         },
         "Timer updated. 1 minutes 30 seconds remaining."},
        {"progress", std::make_shared<ProgressComponent>(),
         [](wxDialog& d) {
             auto& dialog = dynamic_cast<ClassroomComponentDialog&>(d);
             // The expected sentence and list row are both built from the component's label after
             // the edit, so this row does not pin which value 150 ends up as.
             static_cast<wxTextCtrl*>(dialog.control("value"))->ChangeValue("150");
         },
         nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A second component in row 0 puts the edited one in row 1. An edit that refreshed,
        // announced or reselected the first row by mistake would then be noticed.
        auto other = std::make_shared<ClockComponent>(Fields{{"y", 0.7}});
        auto& f = frame_with({other, row.component});
        select_rows(f, {1});
        // Captures the row by reference, which is sound because the callback runs inside edit(),
        // within the same turn of the loop.
        prompter->answer_modal([&](wxDialog& d) {
            row.act(d);
            return wxID_OK;
        });
        edit(f);
        // The label is read after the edit, so the sentence has to name the component as it is now
        // and not as it was when the dialog opened.
        const std::string sentence =
            row.sentence ? row.sentence : "Updated " + row.component->label() + ".";
        EXPECT_EQ(*spoken, std::vector<std::string>{sentence});
        EXPECT_TRUE(f.history->can_undo());
        EXPECT_EQ(selected_rows(f), std::vector<int>{1});
        // The list keeps its own strings, so this shows that the row was rebuilt from the edited
        // component.
        EXPECT_EQ(f.component_list->GetString(1).utf8_string(), row.component->label());
        EXPECT_TRUE(focus_within_window_on(f, f.component_list));
        TearDown();
    }
}

// After OK the board is checked as after any command, whatever the kind: a clock made to show
// seconds in a box too small for them, and components already partly off the screen.
TEST_F(EditingTest, EveryPlainEditorsOkIsFollowedByTheVisibilityWarning) {
    // The board is 1.0 wide in these units: x 0.9 plus width 0.3 ends at 1.2, past the right edge.
    // The rows using this box change nothing in the editor, so OK alone has to bring the warning.
    const Fields off_screen{{"x", 0.9}, {"y", 0.1}, {"width", 0.3}, {"height", 0.2}};
    struct Row {
        const char* what;
        ComponentPtr component;
        std::function<void(wxDialog&)> act;
    };
    const std::vector<Row> rows = {
        {"clock", std::make_shared<ClockComponent>(Fields{{"x", 0.1}, {"y", 0.1}, {"width", 0.06},
                                                          {"height", 0.2}, {"use_24_hour", false}}),
         [](wxDialog& d) {
             auto& dialog = dynamic_cast<ClassroomComponentDialog&>(d);
             static_cast<wxCheckBox*>(dialog.control("show_seconds"))->SetValue(true);
         }},
        {"scoreboard", std::make_shared<ScoreboardComponent>(off_screen), [](wxDialog&) {}},
        {"image", std::make_shared<ImageComponent>("", "Map", off_screen), [](wxDialog&) {}},
        {"timer", std::make_shared<TimerComponent>(300, off_screen), [](wxDialog&) {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto& f = frame_with({row.component});
        prompter->answer_modal([&](wxDialog& d) {
            row.act(d);
            return wxID_OK;
        });
        edit(f);
        // Exactly two: the editor's own sentence, then the warning. It is an ASSERT because at(1)
        // below would throw on a shorter list.
        ASSERT_EQ(spoken->size(), 2u);
        EXPECT_TRUE(spoken->at(1).starts_with("Warning: ")) << spoken->at(1);
        // The status bar is left showing the last thing spoken, which is the warning and not the
        // sentence before it.
        EXPECT_EQ(status_text(), spoken->at(1));
        TearDown();
    }
}

// Opening the editor must not disturb a running timer. Cancel drops the preset chosen in the
// dialog and lets the timer run on; OK stops it and puts it back to its full duration, even when
// no field was changed.
TEST_F(EditingTest, ATimerRunsOnThroughCancelAndStopsAtItsNewDurationAfterOk) {
    auto timer = std::make_shared<TimerComponent>(120);
    // Started before the frame exists, so the timer is already counting down when its editor
    // opens.
    timer->start();
    auto& f = frame_with({timer});
    prompter->answer_modal([](wxDialog& d) {
        dynamic_cast<TimerEditDialog&>(d).set_preset(5);
        return wxID_CANCEL;
    });
    edit(f);
    EXPECT_TRUE(timer->running);
    EXPECT_EQ(timer->duration_seconds, 120);
    EXPECT_TRUE(spoken->empty());

    prompter->answer_modal([](wxDialog&) { return wxID_OK; });
    edit(f);
    EXPECT_FALSE(timer->running);
    // Exactly 120.0, although the timer has been running since the start of the test: OK sets the
    // remaining time back to the duration and does not freeze it where it was.
    EXPECT_EQ(timer->current_remaining(), 120.0);
    EXPECT_EQ(spoken->back(), "Timer updated. 2 minutes 0 seconds remaining.");
}

// OK with nothing changed still gives the teacher the spoken sentence, the selected row and the
// focus, but it must not add an undo step that would undo nothing.
TEST_F(EditingTest, TextOkWithoutAChangeAddsNoStepAndStillSpeaks) {
    auto text = std::make_shared<TextComponent>("Big Question", Fields{{"font_size", 36}});
    auto& f = frame_with({text});
    prompter->answer_modal([](wxDialog&) { return wxID_OK; });
    edit(f);
    EXPECT_EQ(*spoken, std::vector<std::string>{"Text updated. 36 point."});
    EXPECT_FALSE(f.history->can_undo());
    EXPECT_EQ(selected_rows(f), std::vector<int>{0});
    EXPECT_TRUE(focus_within_window_on(f, f.component_list));
    EXPECT_EQ(f.preview->board(), f.board);
}

TEST_F(EditingTest, TextCancelAfterTypingPutsTheSavedTextBackOnBothCanvases) {
    auto text = std::make_shared<TextComponent>("Saved");
    auto& f = frame_with({text});
    f.ensure_presentation();  // made, not shown: it gets the previews all the same
    const Fields before = f.lesson->to_dict();
    prompter->answer_modal([&](wxDialog& d) {
        auto& editor = dynamic_cast<TextEditDialog&>(d);
        // SetValue sends a text event, as typing does, while ChangeValue would not. The preview
        // depends on that event.
        editor.text->SetValue("Saved and more");
        // The editor's own preview timer fires after the pause in typing.
        wxStopWatch waited;
        // The callback stands in for the dialog's modal loop, so events have to be pumped here for
        // the timer to fire. The loop ends as soon as the preview shows another board; after two
        // seconds it gives up and the check below fails.
        while (f.preview->board() == f.board && waited.Time() < 2000) {
            wxYield();
            wxMilliSleep(5);
        }
        // Both canvases show the candidate, on a copy of the board.
        EXPECT_NE(f.preview->board(), f.board);
        // The same board object on both canvases, not two equal copies.
        EXPECT_EQ(f.presentation->canvas->board(), f.preview->board());
        const auto shown = shown_text(*f.preview, text->id);
        EXPECT_TRUE(shown && shown->text == "Saved and more");
        return wxID_CANCEL;
    });
    edit(f);
    EXPECT_TRUE(spoken->empty());
    EXPECT_FALSE(f.history->can_undo());
    EXPECT_EQ(f.lesson->to_dict(), before);
    EXPECT_EQ(f.preview->board(), f.board);
    EXPECT_EQ(f.presentation->canvas->board(), f.board);
}

TEST_F(EditingTest, ContinueOnNextBoardFromTheLastOfTwoBoards) {
    auto& f = make_frame();
    // Set up by hand because the test needs a second board that is also the last one. The frame
    // keeps its own pointer to the current board, which has to be set again after the lesson moves
    // on.
    f.lesson->add_board();  // "Board 2", now current
    f.board = f.lesson->current_board_ptr();
    auto text = std::make_shared<TextComponent>(
        "Start", Fields{{"font_size", 40}, {"wrap_mode", "wrap"}, {"bold", true}, {"height", 0.1},
                        {"spans", {{{"start", 0}, {"end", 5}, {"italic", true}}}}});
    f.board->add(text);
    // Makes the prepared lesson the starting point of the history. Without it the steps above
    // would not be part of what undo returns to, and the comparison with before at the end could
    // not hold.
    f.history->reset(*f.lesson);
    f.refresh_boards();
    f.refresh_components(false);
    spoken->clear();
    const Fields before = f.lesson->to_dict();

    std::string typed;
    // Gives 410 characters: ten words of 6 with their space (word0 to word9) and fifty of 7
    // (word10 to word59). At 40 point that is far more than a box of height 0.1 can show.
    for (int i = 0; i < 60; ++i) {
        typed += "word" + std::to_string(i) + " ";
    }
    // The real guard: the typed text overflows under "prevent" and the teacher continues.
    prompter->answer_modal([&](wxDialog& d) {
        auto& editor = dynamic_cast<TextEditDialog&>(d);
        editor.text->SetValue(wxString::FromUTF8(typed));
        // Runs the events queued by the change of text, and with them the overflow question. Only
        // afterwards is continuation_text filled.
        wxTheApp->ProcessPendingEvents();
        EXPECT_FALSE(editor.continuation_text.empty());
        // The answer to the question has already ended the editor, so its own return code is
        // passed on in place of one chosen by the test.
        return editor.GetReturnCode();
    });
    // Queued after the modal answer but before edit(), because the question comes up while the
    // callback above is still running.
    prompter->answer_overflow("continue");
    edit(f);

    const Lesson& lesson = *f.lesson;
    ASSERT_EQ(lesson.boards.size(), 3u);
    EXPECT_EQ(lesson.current_index, 2);
    EXPECT_EQ(f.board, lesson.boards[2]);
    EXPECT_EQ(f.board->name, "Board 2 continuation");
    ASSERT_EQ(f.board->components.size(), 1u);
    const auto rest = as_kind<TextComponent>(f.board->components[0]);
    ASSERT_NE(rest, nullptr);
    // The cut loses nothing and repeats nothing: the two parts joined give back the typed text,
    // spaces included.
    EXPECT_EQ(text->text + rest->text, typed);
    EXPECT_NE(rest->id, text->id);
    // Font size, wrap mode, place and size go over to the continuation. Bold and the spans do not,
    // and it gets an id of its own.
    EXPECT_EQ(rest->font_size, 40);
    EXPECT_EQ(rest->wrap_mode, "wrap");
    EXPECT_FALSE(rest->bold);
    EXPECT_TRUE(rest->spans.empty());
    EXPECT_EQ(rest->x, text->x);
    EXPECT_EQ(rest->height, text->height);
    // The rest does not fit its box on the new board either: the usual warning follows the
    // command's sentence. Then where the focus now is: the continuation's row.
    ASSERT_GE(spoken->size(), 4u);
    EXPECT_EQ(spoken->front(), "Text updated. 40 point.");
    // Counted from the end, because the sentence, the warning and the focus message are the last
    // three. The sentence says "board 3" for index 2, as boards are spoken counting from 1.
    EXPECT_EQ((*spoken)[spoken->size() - 3], "Continued overflowing text on board 3. The "
                                             "previous board remains within its visible text "
                                             "area.");
    const std::string& warning = (*spoken)[spoken->size() - 2];
    EXPECT_TRUE(warning.starts_with("Warning: ")) << warning;
    EXPECT_NE(warning.find("visual lines"), std::string::npos) << warning;
    EXPECT_EQ(spoken->back(), "The focus is on " + rest->label() + ".");
    EXPECT_EQ(f.board_list->GetSelection(), 2);
    EXPECT_EQ(selected_rows(f), std::vector<int>{0});
    EXPECT_EQ(f.preview->board(), f.board);

    // One undo step: the full text, no continuation, no board made for it.
    ASSERT_TRUE(f.history->can_undo());
    // The text change and the new board are undone together. A second step would show in the check
    // that follows, a missing part in the comparison with before.
    EXPECT_EQ(f.history->undo()->to_dict(), before);
    EXPECT_FALSE(f.history->can_undo());
}

// The question's answer closed the editor and handed the focus to the list while the teacher
// may still be typing: those keys run no list command until they pause.
TEST_F(EditingTest, KeysStillComingAfterContinueRunNoListCommand) {
    // When each key was pressed, in seconds on the display's clock: a minute ahead of the
    // display's own, so every key comes after the list took the focus.
    double now = 0;
    const std::uint32_t origin = held_keys::display_time_now().value_or(0) + 60000;
    // Turns the test's seconds into a time stamp in milliseconds, rounded to the nearest: now =
    // 0.25 gives origin + 250.
    const auto pressed = [&] { return origin + static_cast<std::uint32_t>(now * 1000 + 0.5); };
    auto text = std::make_shared<TextComponent>("Start", Fields{{"height", 0.1}});
    auto& f = frame_with({text});
    prompter->answer_modal([&](wxDialog& d) {
        auto& editor = dynamic_cast<TextEditDialog&>(d);
        // A single word of 400 letters, too long for the box of height 0.1, so the overflow
        // question is asked here as well.
        editor.text->SetValue(wxString::FromUTF8(std::string(400, 'w')));
        wxTheApp->ProcessPendingEvents();
        return editor.GetReturnCode();
    });
    // The answer's key: Return on the question's first button.
    prompter->answer_overflow_after([&] { held_keys::see({36, pressed(), true}); }, "continue", "");
    edit(f);
    ASSERT_EQ(f.lesson->current_index, 1);
    ASSERT_EQ(f.board->components.size(), 1u);
    // Sends a key to the list's handler with the time stamp of now and returns whether the handler
    // skipped it. False means the key was consumed and goes no further.
    const auto press = [&](int key) {
        wxKeyEvent event(wxEVT_CHAR_HOOK);
        event.m_keyCode = key;
        event.SetTimestamp(pressed());
        f.on_component_key(event);
        return event.GetSkipped();
    };
    spoken->clear();
    // Four keys at 0.25, 0.5, 0.75 and 1.0 seconds. Each has to be swallowed, and the two Deletes
    // among them must leave the continuation in place.
    for (const int key : {int(WXK_DELETE), int('d'), int(WXK_SPACE), int(WXK_DELETE)}) {
        now += 0.25;
        EXPECT_FALSE(press(key)) << key;
    }
    EXPECT_EQ(f.board->components.size(), 1u);
    EXPECT_TRUE(spoken->empty());
    // After the pause the list's keys act again.
    now += TypingGuard::QUIET_SECONDS;
    // Now exactly QUIET_SECONDS after the last swallowed key, which is already enough for Delete
    // to act.
    press(WXK_DELETE);
    EXPECT_TRUE(f.board->components.empty());
}

TEST_F(EditingTest, AContinuationGoesOnTopOfAnExistingNextBoard) {
    auto& f = make_frame();
    f.lesson->add_board();
    f.lesson->add_board();
    auto there = std::make_shared<ClockComponent>();
    f.lesson->boards[1]->add(there);
    // Adding boards moves the current one on, so the lesson is put back on its first board, where
    // the source text goes. That leaves a next board that already exists.
    f.lesson->current_index = 0;
    f.board = f.lesson->current_board_ptr();
    auto source = std::make_shared<TextComponent>("Kept", Fields{{"x", 0.3}, {"y", 0.4}});
    f.board->add(source);
    f.refresh_boards();
    f.refresh_components(false);
    spoken->clear();

    // Called directly, without the editor. The rest begins with a line break and a space, and both
    // must arrive unchanged.
    f.continue_text_on_next_board(source, "\n rest");
    // Still three boards: the existing next one is used and none is inserted.
    ASSERT_EQ(f.lesson->boards.size(), 3u);
    EXPECT_EQ(f.lesson->current_index, 1);
    const auto& on_next = f.lesson->boards[1]->components;
    ASSERT_EQ(on_next.size(), 2u);
    // The clock keeps its place and the continuation is appended after it, which also makes it row
    // 1 of the list.
    EXPECT_EQ(on_next[0], there);
    const auto rest = as_kind<TextComponent>(on_next[1]);
    EXPECT_EQ(rest->text, "\n rest");
    EXPECT_EQ(rest->x, 0.3);
    EXPECT_EQ(rest->y, 0.4);
    // The new board is checked like any other: the continuation in the source's place reaches
    // past the board's bottom, which is warned of after the sentence.
    EXPECT_EQ(*spoken, (std::vector<std::string>{"Continued overflowing text on board 2. The "
                                                 "previous board remains within its visible "
                                                 "text area.",
                                                 "Warning: Text: rest extends outside the "
                                                 "projected screen."}));
    EXPECT_EQ(selected_rows(f), std::vector<int>{1});

    spoken->clear();
    // An empty rest is ignored. Otherwise this call would go on from board index 1 to index 2 and
    // say so.
    f.continue_text_on_next_board(rest, "");
    EXPECT_TRUE(spoken->empty());
    EXPECT_EQ(f.lesson->current_index, 1);
}

TEST_F(EditingTest, PropertiesChosenInTheTextEditorOpenOnceTheEditorIsGone) {
    auto text = std::make_shared<TextComponent>("Hello", Fields{{"font_size", 36}});
    auto& f = frame_with({text});
    // Two modal answers are queued and used in order: the first for the text editor, the second
    // for the properties dialog that follows it.
    prompter->answer_modal([](wxDialog& d) {
        dynamic_cast<TextEditDialog&>(d).properties_requested = true;
        return wxID_OK;
    });
    prompter->answer_modal([&](wxDialog& d) {
        EXPECT_NE(dynamic_cast<ComponentPropertiesDialog*>(&d), nullptr);
        // Checked while the properties dialog is open: by then the preview is back on the lesson's
        // own board and the text editor's sentence has been spoken.
        EXPECT_EQ(f.preview->board(), f.board);
        EXPECT_EQ(spoken->back(), "Text updated. 36 point.");
        return wxID_CANCEL;
    });
    edit(f);
    EXPECT_EQ(modal_titles(), (std::vector<std::string>{"Edit rich text", "Text properties"}));
    EXPECT_EQ(*spoken, std::vector<std::string>{"Text updated. 36 point."});
}

}  // namespace
}  // namespace lumora::testing
