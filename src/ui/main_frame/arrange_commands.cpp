// Where components sit on the current board without dragging: layer order, the arrangements of
// several selected components, the nine places, full width; and the two commands on a text's
// fit: the largest size that fits and the wrapping switch.
#include "ui/main_frame/main_frame.h"

#include <algorithm>
#include <string_view>

#include "components/visit.h"
#include "core/errors.h"
#include "core/pytext.h"
#include "services/layout/alignment.h"
#include "services/layout/autofit.h"
#include "services/layout/geometry.h"
#include "services/layout/layout.h"
#include "services/layout/z_order.h"
#include "ui/main_frame/selection_sentences.h"

namespace lumora {

namespace {

struct LayerMove {
    std::string_view key;
    bool (*move)(std::vector<ComponentPtr>& components, const BoardComponent& component);
    const char* wording;
    const char* edge;  // where it already is when nothing moved
};

const LayerMove LAYER_MOVES[] = {
    {"forward", bring_forward, "Brought forward", "front"},
    {"backward", send_backward, "Sent backward", "back"},
    {"front", bring_to_front, "Brought to front", "front"},
    {"back", send_to_back, "Sent to back", "back"},
};

std::string count_text(std::size_t count) { return std::to_string(count); }

}  // namespace

// Only the first selected component moves; afterwards it alone is selected, and the list has the
// focus.
void MainFrame::on_layer_order(const std::string& action) {
    const ComponentPtr target = selected_component();
    if (!target) {
        announce(NO_COMPONENT_SELECTED);
        return;
    }
    const auto found = std::find_if(std::begin(LAYER_MOVES), std::end(LAYER_MOVES),
                                    [&](const LayerMove& row) { return row.key == action; });
    if (found == std::end(LAYER_MOVES)) {
        return;
    }
    auto& components = board->components;
    if (!found->move(components, *target)) {
        announce(target->label() + " is already at the " + found->edge + ".");
        return;
    }
    const auto position = std::find(components.begin(), components.end(), target) -
                          components.begin() + 1;
    finish_command(board_change()
                       .say(std::string(found->wording) + ": " + target->label() + ". Layer " +
                            std::to_string(position) + " of " + count_text(components.size()) + ".")
                       .select({target->id})
                       .focus_list());
}

void MainFrame::arrange_selected(ArrangeStep step, const std::string& key,
                                 ArrangeSentence sentence) {
    const std::vector<ComponentPtr> chosen = selected_components();
    try {
        step(chosen, key);
    } catch (const ValueError& refused) {
        announce(refused.what());
        return;
    }
    finish_command(board_change().say(sentence(chosen.size(), key)).keep_selection().warn());
}

void MainFrame::on_align_selected(const std::string& edge) {
    arrange_selected(align, edge, [](std::size_t count, const std::string& key) {
        return "Aligned " + count_text(count) + " components " + key + ".";
    });
}

void MainFrame::on_same_size_selected(const std::string& dimension) {
    arrange_selected(same_size, dimension, [](std::size_t count, const std::string& key) {
        return "Matched " + key + " for " + count_text(count) +
               " components using the first selected component.";
    });
}

void MainFrame::on_distribute_selected(const std::string& axis) {
    arrange_selected(distribute, axis, [](std::size_t count, const std::string& key) {
        return "Distributed " + count_text(count) + " components " + key + "ly.";
    });
}

// A place that changes nothing records nothing, yet still says where the box is and checks the
// board.
void MainFrame::on_place_selected(const std::string& position) {
    const ComponentPtr target = selected_component();
    if (!target) {
        announce(NO_COMPONENT_SELECTED);
        return;
    }
    const GeometryChange change = place(*target, position);
    finish_command(board_change_if(change.changed())
                       .keep_selection()
                       .say("Placed " + target->kind + ". " + change.message() + ".")
                       .warn());
}

void MainFrame::on_full_width() {
    const ComponentPtr target = selected_component();
    if (!target) {
        announce(NO_COMPONENT_SELECTED);
        return;
    }
    const GeometryChange change = set_full_width(*target);
    finish_command(board_change_if(change.changed())
                       .keep_selection()
                       .say(text::title_case(target->kind) + " set to full width. " +
                            change.message() + ".")
                       .warn());
}

// Measured on the surface pupils see. Recorded whenever the component changed at all: a run
// below the least size is raised even when the base size stays.
void MainFrame::on_auto_fit_selected() {
    const auto text = as_kind<TextComponent>(selected_component());
    if (!text) {
        announce(SELECT_TEXT_COMPONENT_FIRST);
        return;
    }
    const Fields before = text->to_dict();
    std::int64_t size = 0;
    {
        AnalysisSurface surface = analysis_surface();
        const wxRect rect = component_rect(*text, surface.size.x, surface.size.y);
        size = apply_maximum_fit(surface.measurer, *text, rect);
    }
    finish_command(board_change_if(text->to_dict() != before)
                       .keep_selection()
                       .say("Maximum fitting text size: " + std::to_string(size) +
                            " point. Wrapping is " + (text->wrap_mode == "wrap" ? "on" : "off") +
                            ".")
                       .warn());
}

void MainFrame::on_toggle_wrap_selected() {
    const auto text = as_kind<TextComponent>(selected_component());
    if (!text) {
        announce(SELECT_TEXT_COMPONENT_FIRST);
        return;
    }
    text->wrap_mode = text->wrap_mode == "wrap" ? "clip" : "wrap";
    finish_command(board_change()
                       .say(std::string("Text wrapping ") +
                            (text->wrap_mode == "wrap" ? "on" : "off") + ".")
                       .keep_selection()
                       .warn());
}

}  // namespace lumora
