#include "services/storage/document_state.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "components/visit.h"
#include "core/errors.h"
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

// ---- Comparing without encoding ------------------------------------------------------------

// Whether two values would encode alike, found by walking them side by side.
class Same {
public:
    Same(const HeldImageForm* a, const HeldImageForm* b) : a_(a), b_(b) {}

    bool values(const Fields& a, const Fields& b) const {
        if (a.is_number_integer() && b.is_number_integer()) {  // signed or not, by value
            return same_integer(a, b);
        }
        if (a.type() != b.type()) {
            return false;
        }
        switch (a.type()) {
            case Fields::value_t::null: return true;
            case Fields::value_t::boolean: return a.get<bool>() == b.get<bool>();
            case Fields::value_t::number_float: return floats(a.get<double>(), b.get<double>());
            case Fields::value_t::string: return strings(a, b);
            case Fields::value_t::array: return arrays(a, b);
            case Fields::value_t::object: return objects(a, b);
            default:
                throw TypeError(std::string("a lesson fingerprint cannot hold ") + type_name(a));
        }
    }

    // Objects with the same members; keys named skip or also_skip are left out of both.
    bool objects(const Fields& a, const Fields& b, std::string_view skip = {},
                 std::string_view also_skip = {}) const {
        using Members = Fields::object_t::Container;
        const Members& ma = a.get_ref<const Fields::object_t&>();
        const Members& mb = b.get_ref<const Fields::object_t&>();
        const auto skipped = [&](std::string_view key) {
            return (!skip.empty() && key == skip) || (!also_skip.empty() && key == also_skip);
        };
        const auto counted = [&](const Fields& v) {
            return v.size() - (!skip.empty() && v.contains(skip) ? 1 : 0) -
                   (!also_skip.empty() && v.contains(also_skip) ? 1 : 0);
        };
        if (counted(a) != counted(b)) {
            return false;
        }
        for (std::size_t i = 0; i < ma.size(); ++i) {
            const auto& [key, value] = ma[i];
            if (skipped(key)) {
                continue;
            }
            // Forms of one kind list their keys in one order, so the same place is tried first.
            const Fields* other = i < mb.size() && mb[i].first == key ? &mb[i].second
                                                                      : find_field(b, key);
            if (!other || !values(value, *other)) {
                return false;
            }
        }
        return true;
    }

private:
    static bool same_integer(const Fields& a, const Fields& b) {
        if (a.is_number_unsigned() != b.is_number_unsigned()) {
            const Fields& u = a.is_number_unsigned() ? a : b;
            const auto i = (a.is_number_unsigned() ? b : a).get<std::int64_t>();
            return i >= 0 && static_cast<std::uint64_t>(i) == u.get<std::uint64_t>();
        }
        return a.is_number_unsigned() ? a.get<std::uint64_t>() == b.get<std::uint64_t>()
                                      : a.get<std::int64_t>() == b.get<std::int64_t>();
    }
    // Bit for bit (so 0.0 and -0.0 differ, as their spellings do), but every NaN spells "NaN".
    static bool floats(double a, double b) {
        if (std::isnan(a) || std::isnan(b)) {
            return std::isnan(a) && std::isnan(b);
        }
        return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
    }
    bool strings(const Fields& a, const Fields& b) const {
        const auto* ha = a_ ? a_->image_text(a) : nullptr;
        const auto* hb = b_ ? b_->image_text(b) : nullptr;
        if (ha && hb && *ha == *hb) {
            return true;  // the same buffer
        }
        const std::string& ta = ha ? **ha : a.get_ref<const std::string&>();
        const std::string& tb = hb ? **hb : b.get_ref<const std::string&>();
        return ta == tb;
    }
    bool arrays(const Fields& a, const Fields& b) const {
        if (a.size() != b.size()) {
            return false;
        }
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!values(a[i], b[i])) {
                return false;
            }
        }
        return true;
    }

    const HeldImageForm* a_;
    const HeldImageForm* b_;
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
    return Same(nullptr, nullptr).values(a, b);
}

DocumentState::DocumentState(const Lesson& lesson) { mark_clean(lesson); }

DocumentState::DocumentState(const LessonHistory& history) : clean_snapshot_(history.current()) {}

void DocumentState::mark_clean(const Lesson& lesson) {
    clean_.emplace(lesson);
    forced_.reset();
    clean_snapshot_.reset();
}

void DocumentState::mark_clean(const Lesson& lesson, const LessonHistory& history) {
    mark_clean(lesson);
    if (history.holds(*clean_)) {
        clean_snapshot_ = history.current();
    }
}

bool DocumentState::is_dirty(const Lesson& lesson, const LessonHistory& history) const {
    const auto runs_a_timer = [&] {
        for (const BoardPtr& board : lesson.boards) {
            for (const ComponentPtr& component : board->components) {
                const auto* timer = as_kind<TimerComponent>(component.get());
                if (timer && timer->running) return true;
            }
        }
        return false;
    };
    if (forced_ || !clean_snapshot_ || history.timers_ran() || runs_a_timer()) {
        return is_dirty(lesson);
    }
    return !snapshot::same_content(history.current(), clean_snapshot_);
}

// Board by board, the current one first, stopping at the first that differs: after an edit
// the form of the rest of the lesson is not needed. Timers left unvisited still catch up.
bool DocumentState::is_dirty(const Lesson& lesson) const {
    if (forced_) {
        return is_dirty(LessonForm(lesson));
    }
    // The clean state is a form or the history's snapshot of it.
    const Fields* clean_boards = clean_ ? &clean_->fields().at("boards") : nullptr;
    const Fields outline = lesson.outline_dict();
    bool dirty = clean_ ? !Same(nullptr, &*clean_).objects(outline, clean_->fields(),
                                                           "current_index", "boards") ||
                              lesson.boards.size() != clean_boards->size()
                        : !snapshot::same_print(outline, *clean_snapshot_, nullptr,
                                                "current_index", "boards") ||
                              lesson.boards.size() != snapshot::board_count(*clean_snapshot_);
    const std::size_t count = lesson.boards.size();
    const auto current = static_cast<std::size_t>(
        std::max<std::int64_t>(0, std::min<std::int64_t>(lesson.current_index,
                                                         static_cast<std::int64_t>(count) - 1)));
    for (std::size_t k = 0; k < count && !dirty; ++k) {
        const std::size_t b = k == 0 ? current : k <= current ? k - 1 : k;
        const BoardForm board(*lesson.boards[b]);
        dirty = clean_ ? !Same(&board, &*clean_).values(board.fields(), clean_boards->at(b))
                       : !snapshot::same_print(board.fields(), snapshot::board(*clean_snapshot_, b),
                                               &board);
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
    if (!clean_) {
        return !snapshot::same_print(form.fields(), *clean_snapshot_, &form, "current_index");
    }
    return !Same(&form, &*clean_).objects(form.fields(), clean_->fields(), "current_index");
}

void DocumentState::set_clean_fingerprint(std::string text) {
    forced_ = std::move(text);
    clean_.reset();
    clean_snapshot_.reset();
}

}  // namespace lumora
