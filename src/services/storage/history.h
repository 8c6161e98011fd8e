#pragma once
// Whole-lesson undo and redo by snapshots of the dictionary form.
//
// A snapshot is held as an immutable tree whose text and subtrees are shared with the snapshot
// it was recorded after wherever they are unchanged, so a hundred snapshots of a lesson with
// large embedded images cost little more than one.
#include <cstdint>
#include <memory>
#include <vector>

#include "components/models.h"
#include "core/fields.h"
#include "services/storage/lesson_form.h"

namespace lumora {

namespace snapshot {
struct Node;
using NodePtr = std::shared_ptr<const Node>;
}  // namespace snapshot

class LessonHistory {
public:
    // limit: the integer conversion of the value (toward zero), at least 2.
    explicit LessonHistory(const Lesson& lesson, const Fields& limit = 100);

    // One snapshot of the lesson; nothing to undo or redo. The limit stays.
    void reset(const Lesson& lesson);
    // Adds an undo step when the lesson differs by value from the current snapshot; an equal
    // lesson changes nothing and keeps the redo steps. Only the parts that changed are new in
    // the step; the rest is shared with the snapshot before.
    void record(const Lesson& lesson);
    // The same for a form the command has taken already, to share with the dirty tracker.
    void record(const LessonForm& form);
    // Stores the lesson's board position in the current snapshot; adds no step.
    void sync_navigation(const Lesson& lesson);

    bool can_undo() const { return index_ > 0; }
    bool can_redo() const { return index_ + 1 < snapshots_.size(); }

    // A new lesson in the previous (next) recorded state, or nullptr when there is none.
    LessonPtr undo();
    LessonPtr redo();

    std::int64_t limit() const { return limit_; }

private:
    LessonPtr restore() const;

    std::int64_t limit_;
    std::vector<snapshot::NodePtr> snapshots_;
    std::size_t index_ = 0;
};

}  // namespace lumora
