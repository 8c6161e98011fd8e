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
#include "core/json_text.h"

namespace lumora {

// A dictionary form whose image text is held beside it instead of copied into it.
class HeldImageForm {
public:
    // Places are addresses inside the form, so a copy would point into the original.
    HeldImageForm(const HeldImageForm&) = delete;
    HeldImageForm& operator=(const HeldImageForm&) = delete;
    HeldImageForm(HeldImageForm&&) = default;
    HeldImageForm& operator=(HeldImageForm&&) = default;

    // The dictionary form with "" for the text of each image that has one.
    const Fields& fields() const { return fields_; }
    // The image text that belongs at this place of fields(), or nullptr when the place holds its
    // own value.
    const std::shared_ptr<const std::string>* image_text(const Fields& place) const;
    bool holds_image_text() const { return !image_text_.empty(); }
    // The form's text as the writer writes it, each image's text from its own buffer.
    void dump_ascii_to(const json::TextSink& sink) const;

protected:
    HeldImageForm() = default;
    ~HeldImageForm() = default;

    // A component's form, without the image text.
    static Fields component_form(const BoardComponent& component);
    // Holds the image text of the board's components beside its form, once the form is whole.
    void hold_image_text(const Board& board, const Fields& board_form);

    Fields fields_;

private:
    std::unordered_map<const Fields*, std::shared_ptr<const std::string>> image_text_;
};

class LessonForm : public HeldImageForm {
public:
    explicit LessonForm(const Lesson& lesson);
};

// One board's part of the lesson's form, taken the same way.
class BoardForm : public HeldImageForm {
public:
    explicit BoardForm(const Board& board);
};

}  // namespace lumora
