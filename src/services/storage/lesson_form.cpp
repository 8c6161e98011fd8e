#include "services/storage/lesson_form.h"

#include "components/visit.h"

namespace lumora {

LessonForm::LessonForm(const Lesson& lesson) {
    fields_ = lesson.to_dict([](const BoardComponent& c) {
        const auto* image = as_kind<ImageComponent>(c);
        return image && !image->data_base64.empty() ? image->to_dict_without_image_text()
                                                    : c.to_dict();
    });
    // Placed once the form is whole: nested values keep their addresses from here on.
    const Fields& boards = fields_.at("boards");
    for (std::size_t b = 0; b < lesson.boards.size(); ++b) {
        const auto& components = lesson.boards[b]->components;
        for (std::size_t c = 0; c < components.size(); ++c) {
            const auto* image = as_kind<ImageComponent>(*components[c]);
            if (image && !image->data_base64.empty()) {
                const Fields& place = boards.at(b).at("components").at(c).at("data_base64");
                image_text_.emplace(&place, image->data_base64.buffer());
            }
        }
    }
}

const std::shared_ptr<const std::string>* LessonForm::image_text(const Fields& place) const {
    if (image_text_.empty()) {
        return nullptr;
    }
    const auto it = image_text_.find(&place);
    return it == image_text_.end() ? nullptr : &it->second;
}

}  // namespace lumora
