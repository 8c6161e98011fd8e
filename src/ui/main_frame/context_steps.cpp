// The small immediate changes the component context menu makes to one component: nudging and
// resizing by the nudge step, the timer actions, a chosen value for one field, the text size
// and the pupil picker. Each changes the component in place and keeps it the one selected row.
#include "ui/main_frame/main_frame.h"

#include <algorithm>

#include "components/font_size_field.h"
#include "services/layout/geometry.h"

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
            c->toggle();
            sentence = c->running ? "Timer started." : "Timer paused.";
        } else if (action == "reset") {
            c->reset();
            sentence = "Timer reset.";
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

void MainFrame::context_set_attr(const std::shared_ptr<TimerComponent>& c,
                                 TimerComponent::VisualStyle visual_style,
                                 const std::string& message) {
    c->visual_style = visual_style;
    finish_command(keep_selected(board_change(), *c).say(message));
}

void MainFrame::context_set_attr(const std::shared_ptr<ImageComponent>& c,
                                 ImageComponent::FitMode fit_mode, const std::string& message) {
    c->fit_mode = fit_mode;
    finish_command(keep_selected(board_change(), *c).say(message));
}

void MainFrame::context_set_attr(const std::shared_ptr<TrafficLightComponent>& c,
                                 TrafficLightState state, const std::string& message) {
    c->state = state;
    finish_command(keep_selected(board_change(), *c).say(message));
}

void MainFrame::context_set_attr(const std::shared_ptr<ProgressComponent>& c, std::int64_t value,
                                 const std::string& message) {
    c->value = value;
    finish_command(keep_selected(board_change(), *c).say(message));
}

void MainFrame::context_set_attr(const std::shared_ptr<RevealComponent>& c, bool revealed,
                                 const std::string& message) {
    c->revealed = revealed;
    finish_command(keep_selected(board_change(), *c).say(message));
}

void MainFrame::context_font_size(const ComponentPtr& component, int delta) {
    std::int64_t* size = font_size_field(*component);
    if (!size) {
        return;
    }
    *size = std::max<std::int64_t>(SMALLEST_TEXT_SIZE, std::min<std::int64_t>(LARGEST_TEXT_SIZE, *size + delta));
    finish_command(keep_selected(board_change(), *component)
                       .say("Text size " + std::to_string(*size) + " point."));
}

void MainFrame::context_choose_pupil(const std::shared_ptr<RandomPickerComponent>& picker) {
    picker->choose();
    finish_command(keep_selected(board_change(), *picker, false)
                       .say(picker->current_choice.empty()
                                ? "No pupil names are configured."
                                : "Selected " + picker->current_choice + "."));
}

}  // namespace lumora
