// The small immediate changes the component context menu makes to one component: nudging and
// resizing by the nudge step, the timer actions and any other one change with its sentence (a
// chosen value for one field, the text size, the pupil picker). Each changes the component in
// place and keeps it the one selected row.
#include "ui/main_frame/main_frame.h"

#include "services/layout/geometry.h"
#include "ui/main_frame/component_actions.h"

namespace lumora {

namespace {

// The acted-on component stays the one selected row; the focus stays where it is.
LessonChange keep_selected(LessonChange change, const BoardComponent& component,
                           bool warn = true) {
    LessonChange kept = std::move(change).select({component.id});
    return warn ? std::move(kept).warn() : std::move(kept);
}

}  // namespace

// A step that changes nothing records nothing, yet still says where the box is. A warning, when
// there is one, comes before the sentence.
void MainFrame::context_move(double dx, double dy) {
    const ComponentPtr component = selected_component();
    if (!component) {
        return;
    }
    const GeometryChange change = move(*component, dx, dy);
    LessonChange step = change.changed() ? board_change().select({component->id}).warn_first()
                                         : LessonChange::nothing();
    finish_command(
        std::move(step).say("Moved " + component->label() + ". " + change.message() + "."));
}

void MainFrame::context_resize(double dw, double dh) {
    const ComponentPtr component = selected_component();
    if (!component) {
        return;
    }
    const GeometryChange change = resize(*component, dw, dh);
    LessonChange step = change.changed() ? board_change().select({component->id}).warn_first()
                                         : LessonChange::nothing();
    finish_command(
        std::move(step).say("Resized " + component->label() + ". " + change.message() + "."));
}

// The minute sentences are fixed: they are said even when the time is already at its limit.
void MainFrame::context_timer_action(const std::shared_ptr<TimerComponent>& c,
                                     const std::string& action) {
    std::string sentence;
    retime_timers([&] {
        if (action == "toggle") {
            sentence = component_actions::toggle_timer(*c);
        } else if (action == "reset") {
            sentence = component_actions::reset_timer(*c);
        } else if (action == "plus") {
            c->adjust(60);
            sentence = "Added one minute.";
        } else {
            c->adjust(-60);
            sentence = "Removed one minute.";
        }
    });
    finish_command(keep_selected(board_change(), *c, false).say(sentence));
}

void MainFrame::context_change(const BoardComponent& component,
                               const std::function<std::optional<std::string>()>& change,
                               bool warn) {
    if (const std::optional<std::string> sentence = change()) {
        finish_command(keep_selected(board_change(), component, warn).say(*sentence));
    }
}

}  // namespace lumora
