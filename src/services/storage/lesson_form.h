#pragma once
// The lesson's dictionary form taken once for the services that compare the lesson with its
// earlier states after every command. A command builds one and hands it to both the undo history
// and the dirty tracker (LessonHistory::record, DocumentState::is_dirty), so the form is built
// once per command however many of them look at it.
//
// The text of an embedded image is not copied into the form: its place holds "" and the image's
// own buffer, which never changes once held, is kept beside the form. The lesson is not changed
// (except that running timers catch up, as with Lesson::to_dict).
#include <memory>
#include <string>
#include <unordered_map>

#include "components/components.h"

namespace lumora {

class LessonForm {
public:
    explicit LessonForm(const Lesson& lesson);
    // Places are addresses inside the form, so a copy would point into the original.
    LessonForm(const LessonForm&) = delete;
    LessonForm& operator=(const LessonForm&) = delete;
    LessonForm(LessonForm&&) = default;
    LessonForm& operator=(LessonForm&&) = default;

    // The dictionary form with "" for the text of each image that has one.
    const Fields& fields() const { return fields_; }
    // The image text that belongs at this place of fields(), or nullptr when the place holds its
    // own value.
    const std::shared_ptr<const std::string>* image_text(const Fields& place) const;
    bool holds_image_text() const { return !image_text_.empty(); }

private:
    Fields fields_;
    std::unordered_map<const Fields*, std::shared_ptr<const std::string>> image_text_;
};

}  // namespace lumora
