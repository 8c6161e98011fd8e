/*
 * Takes the dictionary form of a lesson or a single board with image text left out, and keeps that
 * text's shared buffers in a map keyed by the address of the place each belongs to. The
 * constructors finish fields_ first and only then walk boards and components to fill the map,
 * since an address taken from an unfinished form could go stale. Lookup and writing later find the
 * text through those addresses.
 */
#include "services/storage/lesson_form.h"

#include "components/visit.h"

namespace lumora {

Fields HeldImageForm::component_form(const BoardComponent& component) {
    const auto* image = as_kind<ImageComponent>(component);
    return image && !image->data_base64.empty() ? image->to_dict_without_image_text()
                                                : component.to_dict();
}

void HeldImageForm::hold_image_text(const Board& board, const Fields& board_form) {
    const Fields& forms = board_form.at("components");
    for (std::size_t c = 0; c < board.components.size(); ++c) {
        const auto* image = as_kind<ImageComponent>(*board.components[c]);
        if (image && !image->data_base64.empty()) {
            // Index c has to mean the same component in the board and in its form; at() throws
            // where the form has no such entry.
            image_text_.emplace(&forms.at(c).at("data_base64"), image->data_base64.buffer());
        }
    }
}

const std::shared_ptr<const std::string>* HeldImageForm::image_text(const Fields& place) const {
    if (image_text_.empty()) {
        return nullptr;
    }
    const auto it = image_text_.find(&place);
    return it == image_text_.end() ? nullptr : &it->second;
}

void HeldImageForm::dump_ascii_to(const json::TextSink& sink) const {
    const json::HeldText held = [this](const Fields& place) -> const std::string* {
        const auto* text = image_text(place);
        return text ? text->get() : nullptr;
    };
    json::dump_ascii_to(fields_, held, sink);
}

LessonForm::LessonForm(const Lesson& lesson) {
    fields_ = lesson.to_dict(component_form);
    // Placed once the form is whole: nested values keep their addresses from here on.
    const Fields& boards = fields_.at("boards");
    for (std::size_t b = 0; b < lesson.boards.size(); ++b) {
        hold_image_text(*lesson.boards[b], boards.at(b));
    }
}

BoardForm::BoardForm(const Board& board) {
    fields_ = board.to_dict(component_form);
    hold_image_text(board, fields_);
}

}  // namespace lumora
