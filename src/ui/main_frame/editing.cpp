// The edit command: the selected component goes to the editor of its kind, and after OK the
// lesson is recorded, the list refreshed, one sentence said and the board checked. The text editor can hand back
// two follow-ups (its properties, or the rest of the text on the next board), which start only
// once the editor is gone.
#include "ui/main_frame/main_frame.h"

#include <memory>
#include <string>

#include "components/visit.h"
#include "core/pymath.h"
#include "ui/access/list_cursor.h"
#include "ui/dialogs/classroom_component_dialog.h"
#include "ui/dialogs/image_edit_dialog.h"
#include "ui/dialogs/text_edit_dialog.h"
#include "ui/dialogs/timer_edit_dialog.h"
#include "ui/main_frame/classroom_kinds.h"
#include "ui/main_frame/editor_end.h"
#include "ui/presentation/board_canvas.h"
#include "ui/presentation/presentation_frame.h"

namespace lumora {
namespace {

std::string image_sentence(const ImageComponent& image) {
    return "Image updated: " + image.alt_text + ". Fit mode " + std::string(image.fit_mode_text()) +
           ".";
}

std::string timer_sentence(const TimerComponent& timer) {
    const MinutesSeconds left = remaining_minutes_seconds(timer);
    return "Timer updated. " + std::to_string(left.minutes) + " minutes " +
           std::to_string(left.seconds) + " seconds remaining.";
}

std::string classroom_sentence(const BoardComponent& component) {
    return "Updated " + component.label() + ".";
}

}  // namespace

void MainFrame::on_edit_selected(wxEvent&) { on_edit_selected(); }

void MainFrame::on_edit_selected() {
    const ComponentPtr c = selected_component();
    if (!c) {
        return;
    }
    // The dispatch table: one row per editor, every kind in exactly one row.
    visit(*c, overloaded{
        [&](TextComponent&) { edit_text(as_kind<TextComponent>(c)); },
        [&](TableComponent&) { on_edit_table_grid(as_kind<TableComponent>(c)); },
        [&](ImageComponent& k) {
            run_plain_editor(new ImageEditDialog(this, k), k, [&](wxDialog& d) {
                static_cast<ImageEditDialog&>(d).apply();
                return image_sentence(k);
            });
        },
        [&]<ClassroomKind K>(K& k) {
            run_plain_editor(new ClassroomComponentDialog(this, k), k, [&](wxDialog& d) {
                static_cast<ClassroomComponentDialog&>(d).apply();
                return classroom_sentence(k);
            });
        },
        [&](TimerComponent& k) {
            run_plain_editor(new TimerEditDialog(this, k), k, [&](wxDialog& d) {
                retime_timers([&] { static_cast<TimerEditDialog&>(d).apply(); });
                return timer_sentence(k);
            });
        },
    });
}

void MainFrame::run_plain_editor(wxDialog* editor, const BoardComponent& component,
                                 const std::function<std::string(wxDialog&)>& apply) {
    EditorEnd end(*editor, [] {});
    if (prompter().show_modal(*editor) != wxID_OK) {
        return;
    }
    const std::string sentence = apply(*editor);
    finish_command(board_change().say(sentence).select({component.id}).focus_list().warn());
}

void MainFrame::edit_text(const std::shared_ptr<TextComponent>& c) {
    auto* editor = new TextEditDialog(
        this, *c, *announcer, settings->overflow_policy,
        [this](const TextComponent& candidate) { return check_text_candidate(candidate); },
        [this](const std::shared_ptr<TextComponent>& candidate) {
            preview_text_edit_live(candidate);
        },
        prompter());
    std::string continuation_text;
    bool properties_requested = false;
    bool continued = false;
    int result = wxID_CANCEL;
    {
        EditorEnd end(*editor, [this] { show_real_board(); });
        result = prompter().show_modal(*editor);
        if (result != wxID_OK) {
            return;
        }
        continuation_text = editor->continuation_text;
        properties_requested = editor->properties_requested;
        continued = editor->continue_chosen;
        editor->apply();
        LessonChange edited = board_change()
                                  .say("Text updated. " + std::to_string(c->font_size) + " point.")
                                  .select({c->id})
                                  .focus_list()
                                  .warn();
        // With a continuation the shortened text and its rest are recorded as one step there.
        finish_command(continuation_text.empty() ? std::move(edited)
                                                 : std::move(edited).recorded_later());
    }
    if (properties_requested) {
        on_component_properties(c);
    }
    if (!continuation_text.empty()) {
        continue_text_on_next_board(c, continuation_text);
    }
    if (continued) {
        // Where the teacher now is comes after what happened, in the program's own voice: the
        // screen reader's reading of the focused row is cut off by any key still coming.
        const auto say_focused_row = [this] {
            const int row = list_cursor::row(*component_list);
            if (wxWindow::FindFocus() == component_list && row >= 0 &&
                row < static_cast<int>(component_list->GetCount())) {
                announce("The focus is on " +
                         component_list->GetString(static_cast<unsigned>(row)).utf8_string() +
                         ".");
            }
        };
        say_focused_row();
        // The answer's key, held or pressed again, reaches the list that now has the focus; the
        // row is said again once such keys pause.
        list_typing_guard_.arm();
        list_typing_guard_.say_again_after_refused_keys(say_focused_row);
    }
}

void MainFrame::continue_text_on_next_board(const std::shared_ptr<TextComponent>& source,
                                            const std::string& continuation_text) {
    if (continuation_text.empty()) {
        return;
    }
    std::int64_t next_index = lesson->current_index + 1;
    if (next_index >= static_cast<std::int64_t>(lesson->boards.size())) {
        auto made = std::make_shared<Board>();
        made->name = board->name + " continuation";
        next_index = lesson->add_board(made, lesson->current_index);
    }
    const BoardPtr continuation_board = lesson->boards[static_cast<std::size_t>(next_index)];

    // Position, size, text size and wrapping carry over; emphasis and runs do not.
    auto continuation = std::make_shared<TextComponent>(continuation_text);
    continuation->x = source->x;
    continuation->y = source->y;
    continuation->width = source->width;
    continuation->height = source->height;
    continuation->font_size = source->font_size;
    continuation->wrap_mode = source->wrap_mode;
    continuation_board->add(continuation);

    const BoardPtr source_board = board;
    lesson->current_index = next_index;
    board = continuation_board;
    // The shortened text's board and the continuation's, in one step.
    finish_command(LessonChange::of_boards({source_board, continuation_board},
                                           LessonChange::Touched::board_list)
                       .say("Continued overflowing text on board " +
                            std::to_string(next_index + 1) +
                            ". The previous board remains within its visible text area.")
                       .select({continuation->id})
                       .focus_list()
                       .warn());
}

}  // namespace lumora
