#pragma once
// Dirty tracking: whether the lesson's content differs from its last clean state, told by
// comparing fingerprints of its dictionary form without the current board position.
#include <optional>
#include <string>

#include "components/models.h"
#include "services/storage/history.h"
#include "services/storage/lesson_form.h"

namespace lumora {

// The lesson's fingerprint: equal for two lessons exactly when the canonical JSON text of their
// dictionary forms (keys sorted, "current_index" left out) is equal. It is an exact encoding
// of that text's content, never shown or stored, and always begins with "{", so no marker
// text can equal one. Taking it brings running timers up to date, as the dictionary form does.
std::string fingerprint(const Lesson& lesson);
// The same encoding of any dictionary form, every member kept.
std::string fingerprint_form(const Fields& form);
// Whether the two forms have the same fingerprint_form, found without encoding either.
bool same_fingerprint(const Fields& a, const Fields& b);

class DocumentState {
public:
    explicit DocumentState(const Lesson& lesson);
    // The clean state is the history's current snapshot, which it was just reset to: the
    // lesson's form is not taken again, nor kept beside the snapshot.
    explicit DocumentState(const LessonHistory& history);

    // The lesson's present state becomes the clean one.
    void mark_clean(const Lesson& lesson);
    // The same, with the history's current snapshot as the clean one when it is exactly the
    // lesson's, so the check after a command costs about the boards that differ.
    void mark_clean(const Lesson& lesson, const LessonHistory& history);
    // Takes the lesson's form board by board, the current board first, and stops at the first
    // that differs, so after an edit it costs about one board.
    bool is_dirty(const Lesson& lesson) const;
    // The same for a form the command has taken already, to share with the undo history.
    bool is_dirty(const LessonForm& form) const;
    // The same from what the history recorded: its current snapshot against the clean one, the
    // boards they share not looked into, so a check costs about the boards that differ. When
    // the lesson can differ from its last record (a timer runs or ran) or there is no clean
    // snapshot, the lesson itself is compared.
    bool is_dirty(const Lesson& lesson, const LessonHistory& history) const;

    // Takes a text as the clean fingerprint. A text that is no fingerprint ("recovered-unsaved")
    // keeps every lesson dirty until the next mark_clean.
    void set_clean_fingerprint(std::string text);

private:
    std::optional<std::string> forced_;
    // The clean state as a snapshot, the history's own when it holds exactly that state;
    // compared member by member, image text by its buffer, so a check costs the same whatever
    // the size of the embedded images. None while a forced text stands.
    snapshot::NodePtr clean_snapshot_;
    // Whether clean_snapshot_ came from the history, so that comparing the history's current
    // snapshot with it tells whether the lesson is clean.
    bool from_history_ = false;
};

}  // namespace lumora
