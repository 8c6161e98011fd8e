#include "services/storage/document_state.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "components/visit.h"
#include "core/errors.h"
#include "core/worker_pool.h"
#include "services/storage/lesson_form.h"

namespace lumora {

namespace {

// A tagged, length-prefixed encoding of a value. Two values encode alike exactly when their
// canonical JSON texts are alike: keys sorted by code point (UTF-8 byte order is code-point
// order), whole numbers by value whatever their width, floats by their shortest spelling (so
// bit for bit, except that every NaN spells "NaN"), texts byte for byte.
class Encoder {
public:
    // Image text held beside the form goes in as text.
    Encoder(std::string& out, const LessonForm* form) : out_(out), form_(form) {}

    void value(const Fields& v) {
        switch (v.type()) {
            case Fields::value_t::null: tag('n'); break;
            case Fields::value_t::boolean: tag(v.get<bool>() ? 't' : 'f'); break;
            case Fields::value_t::number_integer:
                tag('i');
                word(static_cast<std::uint64_t>(v.get<std::int64_t>()));
                break;
            case Fields::value_t::number_unsigned: {
                const auto u = v.get<std::uint64_t>();
                tag(u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) ? 'u'
                                                                                           : 'i');
                word(u);
                break;
            }
            case Fields::value_t::number_float: {
                const double d = v.get<double>();
                tag('d');
                word(std::isnan(d) ? 0x7FF8000000000000ULL : std::bit_cast<std::uint64_t>(d));
                break;
            }
            case Fields::value_t::string: string(v); break;
            case Fields::value_t::array:
                tag('a');
                word(v.size());
                for (const Fields& item : v) value(item);
                break;
            case Fields::value_t::object: object(v); break;
            default:
                throw TypeError(std::string("a lesson fingerprint cannot hold ") + type_name(v));
        }
    }

    void object(const Fields& v, std::string_view skip = {}) {
        std::vector<const Fields::object_t::value_type*> members;
        members.reserve(v.size());
        for (const auto& member : v.get_ref<const Fields::object_t&>()) {
            if (skip.empty() || member.first != skip) members.push_back(&member);
        }
        std::sort(members.begin(), members.end(),
                  [](const auto* a, const auto* b) { return a->first < b->first; });
        tag('o');
        word(members.size());
        for (const auto* member : members) {
            text(member->first);
            value(member->second);
        }
    }

private:
    void tag(char c) { out_.push_back(c); }
    void word(std::uint64_t w) {
        char bytes[8];
        std::memcpy(bytes, &w, 8);
        out_.append(bytes, 8);
    }
    void text(std::string_view s) {
        tag('s');
        word(s.size());
        out_.append(s);
    }
    void string(const Fields& v) {
        const auto* held = form_ ? form_->image_text(v) : nullptr;
        text(held ? std::string_view(**held) : std::string_view(v.get_ref<const std::string&>()));
    }

    std::string& out_;
    const LessonForm* form_;
};

std::string fingerprint_of(const LessonForm& form) {
    std::string print(1, '{');
    Encoder(print, &form).object(form.fields(), "current_index");
    return print;
}

}  // namespace

std::string fingerprint(const Lesson& lesson) { return fingerprint_of(LessonForm(lesson)); }

std::string fingerprint_form(const Fields& form) {
    std::string print(1, '{');
    Encoder(print, nullptr).value(form);
    return print;
}

bool same_fingerprint(const Fields& a, const Fields& b) {
    return snapshot::same_print(a, *snapshot::of(b), nullptr);
}

DocumentState::DocumentState(const Lesson& lesson) { mark_clean(lesson); }

DocumentState::DocumentState(const LessonHistory& history)
    : clean_snapshot_(history.current()), from_history_(true) {}

void DocumentState::mark_clean(const Lesson& lesson) {
    forced_.reset();
    clean_snapshot_ = snapshot::of(lesson);
    from_history_ = false;
}

void DocumentState::mark_clean(const Lesson& lesson, const LessonHistory& history) {
    mark_clean(lesson);
    if (snapshot::same_content(history.current(), clean_snapshot_)) {
        clean_snapshot_ = history.current();
        from_history_ = true;
    }
}

bool DocumentState::is_dirty(const Lesson& lesson, const LessonHistory& history) const {
    if (forced_ || !from_history_ || history.timers_ran() || runs_a_timer(lesson)) {
        return is_dirty(lesson);
    }
    return !snapshot::same_content(history.current(), clean_snapshot_);
}

// Board by board, the current one first, stopping at the first that differs: after an edit
// the form of the rest of the lesson is not needed. The rest are shared out between threads,
// as Open, New and Close ask this of the whole lesson. Timers left unvisited still catch up.
bool DocumentState::is_dirty(const Lesson& lesson) const {
    if (forced_) {
        return is_dirty(LessonForm(lesson));
    }
    const snapshot::Node& clean = *clean_snapshot_;
    bool dirty =
        !snapshot::same_print(lesson.outline_dict(), clean, nullptr, "current_index", "boards") ||
        lesson.boards.size() != snapshot::board_count(clean);
    const std::size_t count = lesson.boards.size();
    const auto current = static_cast<std::size_t>(
        std::max<std::int64_t>(0, std::min<std::int64_t>(lesson.current_index,
                                                         static_cast<std::int64_t>(count) - 1)));
    const auto differs = [&](std::size_t b) {
        const BoardForm board(*lesson.boards[b]);
        return !snapshot::same_print(board.fields(), snapshot::board(clean, b), &board);
    };
    if (!dirty && count > 0) {
        dirty = differs(current);
    }
    if (!dirty && count > 1) {
        const auto other = [&](std::size_t k) { return differs(k < current ? k : k + 1); };
        // Taking a board's form only reads it, unless a timer runs: then the clock moves it on,
        // and the boards are taken here one after another.
        if (runs_a_timer(lesson)) {
            for (std::size_t k = 0; k + 1 < count && !dirty; ++k) {
                dirty = other(k);
            }
        } else {
            dirty = WorkerPool::shared().any(count - 1, other);
        }
    }
    if (dirty) {
        for (const BoardPtr& board : lesson.boards) {
            for (const ComponentPtr& component : board->components) {
                if (const auto timer = as_kind<TimerComponent>(component)) {
                    timer->tick();
                }
            }
        }
    }
    return dirty;
}

bool DocumentState::is_dirty(const LessonForm& form) const {
    if (forced_) {
        return forced_->empty() || forced_->front() != '{' || fingerprint_of(form) != *forced_;
    }
    return !snapshot::same_print(form.fields(), *clean_snapshot_, &form, "current_index");
}

void DocumentState::set_clean_fingerprint(std::string text) {
    forced_ = std::move(text);
    clean_snapshot_.reset();
    from_history_ = false;
}

}  // namespace lumora
