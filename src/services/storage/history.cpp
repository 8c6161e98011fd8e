#include "services/storage/history.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>

#include "components/visit.h"
#include "core/convert.h"
#include "core/sources.h"
#include "services/storage/lesson_form.h"
#include "services/storage/snapshot_tree.h"

namespace lumora {

namespace {

using namespace snapshot;

// Each item by its id, with every id met more than once left out: no counterpart can be told
// for it.
template <class Item>
class ById {
public:
    void add(const std::string& id, Item item) {
        if (!items_.emplace(id, item).second) {
            twice_.insert(id);
        }
    }
    const Item* find(const std::string& id) const {
        const auto it = items_.find(id);
        return it == items_.end() || twice_.contains(id) ? nullptr : &it->second;
    }
    template <class Each>
    void each(Each each) const {
        for (const auto& [id, item] : items_) {
            if (!twice_.contains(id)) {
                each(id, item);
            }
        }
    }

private:
    std::unordered_map<std::string, Item> items_;
    std::unordered_set<std::string> twice_;
};

template <class LessonT, class TimerT>
ById<TimerT*> timers_of(LessonT& lesson) {
    ById<TimerT*> found;
    for (const BoardPtr& board : lesson.boards) {
        for (const ComponentPtr& component : board->components) {
            if (auto* timer = as_kind<TimerComponent>(component.get())) {
                found.add(timer->id, timer);
            }
        }
    }
    return found;
}

ById<const Node*> timer_nodes(const Node& root) {
    ById<const Node*> found;
    const Node* boards = child(&root, "boards");
    for (std::size_t b = 0; b < snapshot::board_count(root); ++b) {
        const Node* components = child(child(boards, b), "components");
        const auto* list = components ? std::get_if<Array>(&components->value) : nullptr;
        for (std::size_t c = 0; list && c < list->size(); ++c) {
            const Node* component = (*list)[c].get();
            const Node* kind = child(component, "kind");
            const std::string* kind_text = kind ? text_of(*kind) : nullptr;
            const Node* id = child(component, "id");
            const std::string* id_text = id ? text_of(*id) : nullptr;
            if (kind_text && *kind_text == "timer" && id_text) {
                found.add(*id_text, component);
            }
        }
    }
    return found;
}

// Every timer of the restored lesson that the step between the two snapshots left alone (the
// same fields in both but the time left, and not timed by hand) takes the time of the timer of
// the same id in the live lesson: what the clock did since is no step of the lesson.
void keep_live_time(Lesson& restored, const Lesson& live, const Node& left, const Node& entered,
                    const std::vector<std::string>& hand_timed) {
    const auto live_timers = timers_of<const Lesson, const TimerComponent>(live);
    const auto left_nodes = timer_nodes(left);
    const auto entered_nodes = timer_nodes(entered);
    const std::unordered_set<std::string> by_hand(hand_timed.begin(), hand_timed.end());
    // One reading for all: the restored timer goes on from the very time the live one had.
    const double now = sources().monotonic();
    timers_of<Lesson, TimerComponent>(restored).each([&](const std::string& id, TimerComponent* timer) {
        const auto* counterpart = live_timers.find(id);
        const auto* before = left_nodes.find(id);
        const auto* after = entered_nodes.find(id);
        if (counterpart && before && after && !by_hand.contains(id) &&
            same_tree(**before, **after, same_number_value, "remaining_seconds")) {
            // A run of its own from now, at the live time left.
            timer->remaining_seconds = (*counterpart)->remaining_at(now);
            if ((*counterpart)->running) {
                timer->start_at(now);
            }
        }
    });
}

}  // namespace

LessonHistory::LessonHistory(const Lesson& lesson, const Fields& limit)
    : limit_(std::max<std::int64_t>(2, to_int(limit))) {
    reset(lesson);
}

void LessonHistory::reset(const Lesson& lesson) {
    // A reset starts a new document. The old snapshots go first, so that the new one is built
    // in their memory while it is still in cache (their blocks, and the heap's freed memory).
    snapshots_.clear();
    hand_timed_.assign(1, HandTimed{});
    index_ = 0;
    live_.clear();
    timed_boards_.clear();
    timers_seen_.clear();
    try {
        snapshots_.push_back(snapshot::of(lesson));
    } catch (...) {
        // The history keeps one snapshot, of nothing, so any lesson differs from it.
        static const NodePtr nothing = std::make_shared<const Node>(Node{Object{}});
        snapshots_.push_back(nothing);
        throw;
    }
    follow(lesson);
}

void LessonHistory::record(const Lesson& lesson) {
    push(LessonForm(lesson), hand_timed_since_seen(lesson));
    follow(lesson);
}

void LessonHistory::record(const LessonForm& form) {
    // The boards and timers the form was taken from are not known.
    push(form, HandTimed{true, {}});
    live_.clear();
    timed_boards_.clear();
    timers_seen_.clear();
}

void LessonHistory::push(const LessonForm& form, HandTimed hand_timed) {
    auto [snapshot, equal] = take_lesson(form, snapshots_[index_]);
    if (!equal) {
        push(std::move(snapshot), std::move(hand_timed));
    }
}

void LessonHistory::push(snapshot::NodePtr snapshot, HandTimed hand_timed) {
    snapshots_.resize(index_ + 1);
    hand_timed_.resize(index_ + 1);
    snapshots_.push_back(std::move(snapshot));
    hand_timed_.push_back(std::move(hand_timed));
    const auto keep = static_cast<std::size_t>(limit_);
    if (snapshots_.size() > keep) {
        const auto dropped = static_cast<std::ptrdiff_t>(snapshots_.size() - keep);
        snapshots_.erase(snapshots_.begin(), snapshots_.begin() + dropped);
        hand_timed_.erase(hand_timed_.begin(), hand_timed_.begin() + dropped);
    }
    index_ = snapshots_.size() - 1;
}

// Paused with the same time left, running on from where it was by the time gone (a few
// microseconds of rounding aside), or stopped at 0 where that time ran out. Starting, pausing,
// resetting or adjusting it by hand is anything else.
bool LessonHistory::only_the_clock_moved(const TimerSeen& seen, double left, bool running,
                                         double now) {
    constexpr double ROUNDING = 1e-6;
    const double by_the_clock = std::max(0.0, seen.remaining - (now - seen.at));
    if (!seen.running) {
        return !running && left == seen.remaining;
    }
    if (left > 0.0) {
        return running && std::abs(left - by_the_clock) <= ROUNDING;
    }
    // Run out, whether or not a tick has stopped it yet.
    return by_the_clock <= ROUNDING;
}

LessonHistory::HandTimed LessonHistory::hand_timed_since_seen(const Lesson& lesson) const {
    const double now = sources().monotonic();
    HandTimed hand_timed;
    for (const BoardPtr& board : lesson.boards) {
        for (const ComponentPtr& component : board->components) {
            const auto* timer = as_kind<TimerComponent>(component.get());
            if (!timer) {
                continue;
            }
            const auto seen = timers_seen_.find(timer->id);
            if (seen == timers_seen_.end() || seen->second.timer.lock() != component ||
                !only_the_clock_moved(seen->second, timer->remaining_at(now), timer->running,
                                      now)) {
                hand_timed.ids.push_back(timer->id);
            }
        }
    }
    return hand_timed;
}

void LessonHistory::record(const Lesson& lesson, std::span<const Board* const> changed) {
    const NodePtr previous = snapshots_[index_];
    const Node* old_boards = child(previous.get(), "boards");
    const Array* old_list = old_boards ? std::get_if<Array>(&old_boards->value) : nullptr;
    // Where each board of the last record stands in its snapshot.
    std::unordered_map<const Board*, std::size_t> known;
    if (old_list && live_.size() == old_list->size()) {
        for (std::size_t k = 0; k < live_.size(); ++k) {
            if (const auto held = live_[k].lock()) {
                known.emplace(held.get(), k);
            }
        }
    }
    const std::unordered_set<const Board*> named(changed.begin(), changed.end());
    Array boards;
    boards.reserve(lesson.boards.size());
    bool equal = old_list && old_list->size() == lesson.boards.size();
    for (std::size_t b = 0; b < lesson.boards.size(); ++b) {
        const Board& board = *lesson.boards[b];
        const auto found = known.find(&board);
        const NodePtr* same_place = old_list && b < old_list->size() ? &(*old_list)[b] : nullptr;
        const NodePtr* before = found != known.end() ? &(*old_list)[found->second] : same_place;
        NodePtr node;
        bool same_as_before = false;
        if (found != known.end() && !named.contains(&board) && !timed_boards_.contains(&board) &&
            !runs_a_timer(board)) {
            node = *before;
            same_as_before = true;
        } else {
            const BoardForm form(board);
            Taken t = take(form.fields(), before ? before->get() : nullptr, &form);
            node = t.fresh ? std::move(t.fresh) : *before;
            same_as_before = t.equal;
        }
        if (equal) {
            equal = before == same_place ? same_as_before
                                         : same_tree(*node, **same_place, same_number_value);
        }
        boards.push_back(std::move(node));
    }
    auto [root, root_equal] =
        take_root(lesson.outline_dict(), previous.get(), make(std::move(boards)), equal);
    HandTimed hand_timed = hand_timed_since_seen(lesson);
    follow(lesson);
    if (!root_equal) {
        push(std::move(root), std::move(hand_timed));
    }
}

bool LessonHistory::holds(const LessonForm& form) const {
    return take(form.fields(), snapshots_[index_].get(), &form).equal;
}

bool LessonHistory::holds(const Lesson& lesson) const { return holds(LessonForm(lesson)); }

void LessonHistory::follow(const Lesson& lesson) {
    live_.assign(lesson.boards.begin(), lesson.boards.end());
    timed_boards_.clear();
    timers_seen_.clear();
    const double now = sources().monotonic();
    for (const BoardPtr& board : lesson.boards) {
        if (runs_a_timer(*board)) {
            timed_boards_.insert(board.get());
        }
        for (const ComponentPtr& component : board->components) {
            if (const auto* timer = as_kind<TimerComponent>(component.get())) {
                timers_seen_[timer->id] = {component, now, timer->remaining_at(now),
                                           timer->running};
            }
        }
    }
}

void LessonHistory::sync_navigation(const Lesson& lesson) {
    const auto* root = std::get_if<Object>(&snapshots_[index_]->value);
    if (!root) {
        return;
    }
    Object members = *root;  // shallow: the boards stay shared
    NodePtr position = make(lesson.current_index);
    auto it = std::find_if(members.begin(), members.end(),
                           [](const auto& m) { return m.first == "current_index"; });
    if (it != members.end()) {
        it->second = std::move(position);
    } else {
        members.emplace_back("current_index", std::move(position));
    }
    snapshots_[index_] = make(std::move(members));
}

LessonPtr LessonHistory::restore(const Lesson* live, const snapshot::NodePtr& left,
                                 const HandTimed* step) {
    LessonPtr lesson = Lesson::from_dict(to_fields(*snapshots_[index_], true));
    share_image_text(*lesson, *snapshots_[index_]);
    if (live && left && step && !step->all) {
        keep_live_time(*lesson, *live, *left, *snapshots_[index_], step->ids);
    }
    follow(*lesson);
    return lesson;
}

LessonPtr LessonHistory::undo() {
    if (!can_undo()) {
        return nullptr;
    }
    --index_;
    return restore();
}

LessonPtr LessonHistory::redo() {
    if (!can_redo()) {
        return nullptr;
    }
    ++index_;
    return restore();
}

LessonPtr LessonHistory::undo(const Lesson& live) {
    if (!can_undo()) {
        return nullptr;
    }
    const NodePtr left = snapshots_[index_];
    const HandTimed step = hand_timed_[index_];
    --index_;
    return restore(&live, left, &step);
}

LessonPtr LessonHistory::redo(const Lesson& live) {
    if (!can_redo()) {
        return nullptr;
    }
    const NodePtr left = snapshots_[index_];
    ++index_;
    return restore(&live, left, &hand_timed_[index_]);
}

}  // namespace lumora
