#pragma once
// Whole-lesson undo and redo by snapshots of the dictionary form (see snapshot.h): which steps
// are kept, and what an undone step gives back of the timers the clock moved meanwhile.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "components/models.h"
#include "core/fields.h"
#include "services/storage/lesson_form.h"
#include "services/storage/snapshot.h"

namespace lumora {

class LessonHistory {
public:
    // limit: the integer conversion of the value (toward zero), at least 2.
    explicit LessonHistory(const Lesson& lesson, const Fields& limit = 100);

    // One snapshot of the lesson; nothing to undo or redo. The limit stays. The snapshot is the
    // lesson's form exactly, so the dirty tracker can take it as the clean state. The old
    // snapshots are let go before it is taken; should taking it fail, the one snapshot left is
    // of an empty map.
    void reset(const Lesson& lesson);
    // Adds an undo step when the lesson differs by value from the current snapshot; an equal
    // lesson changes nothing and keeps the redo steps. Only the parts that changed are new in
    // the step; the rest is shared with the snapshot before.
    void record(const Lesson& lesson);
    // The same for a form the command has taken already, to share with the dirty tracker.
    void record(const LessonForm& form);
    // The same knowing which boards the command may have changed. Every other board that was
    // in the lesson at the last record (or restore) is taken as unchanged, wherever it now
    // stands, and shares that snapshot's form whole, so a record costs about the boards named.
    // A board holding a timer that runs now or ran then is always taken afresh: time changes it.
    void record(const Lesson& lesson, std::span<const Board* const> changed);
    // Whether the current snapshot is the lesson's form, by a full comparison.
    bool holds(const Lesson& lesson) const;
    bool holds(const LessonForm& form) const;
    // The current snapshot, for the dirty tracker.
    const snapshot::NodePtr& current() const { return snapshots_[index_]; }
    // Whether a timer ran when the current snapshot was taken or restored: the lesson may then
    // differ from it without a command.
    bool timers_ran() const { return !timed_boards_.empty(); }
    // Stores the lesson's board position in the current snapshot; adds no step.
    void sync_navigation(const Lesson& lesson);

    bool can_undo() const { return index_ > 0; }
    bool can_redo() const { return index_ + 1 < snapshots_.size(); }

    // A new lesson in the previous (next) recorded state, or nullptr when there is none.
    LessonPtr undo();
    LessonPtr redo();
    // The same, where every timer that the step undone (redone) left alone keeps the time of
    // its counterpart in `live` (the open lesson, by id), running on if it runs. A timer the step
    // changed (any field but the time the clock moves, or its time by hand) comes back as the
    // snapshot holds it.
    LessonPtr undo(const Lesson& live);
    LessonPtr redo(const Lesson& live);

    std::int64_t limit() const { return limit_; }

private:
    // The timers whose time a step changed by hand, by id; all of them when it is not known.
    struct HandTimed {
        bool all = false;
        std::vector<std::string> ids;
    };
    // A timer of the lesson as the last record (or restore) saw it: the clock's reading then,
    // its time left and whether it ran.
    struct TimerSeen {
        std::weak_ptr<const BoardComponent> timer;
        double at = 0.0;
        double remaining = 0.0;
        bool running = false;
    };

    LessonPtr restore(const Lesson* live = nullptr, const snapshot::NodePtr& left = nullptr,
                      const HandTimed* step = nullptr);
    void push(const LessonForm& form, HandTimed hand_timed);
    void push(snapshot::NodePtr snapshot, HandTimed hand_timed);
    HandTimed hand_timed_since_seen(const Lesson& lesson) const;
    // Whether nothing but the clock moved a timer since it was seen, now that it has `left`
    // seconds and runs or not.
    static bool only_the_clock_moved(const TimerSeen& seen, double left, bool running, double now);
    // The boards the current snapshot was taken from (or restored into), in its order.
    void follow(const Lesson& lesson);

    std::int64_t limit_;
    std::vector<snapshot::NodePtr> snapshots_;
    std::size_t index_ = 0;
    std::vector<std::weak_ptr<const Board>> live_;
    std::unordered_set<const Board*> timed_boards_;
    // Beside each snapshot: the timers the step that made it changed by hand.
    std::vector<HandTimed> hand_timed_;
    std::unordered_map<std::string, TimerSeen> timers_seen_;
};

}  // namespace lumora
