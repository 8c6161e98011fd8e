#include "services/storage/document_state.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "core/errors.h"
#include "services/storage/embedded_images.h"

namespace lumora {

namespace {

// A tagged, length-prefixed encoding of a value. Two values encode alike exactly when their
// canonical JSON texts are alike: keys sorted by code point (UTF-8 byte order is code-point
// order), whole numbers by value whatever their width, floats by their shortest spelling (so
// bit for bit, except that every NaN spells "NaN"), texts byte for byte.
class Encoder {
public:
    // Image text goes in as text when inline, else as a mark that indexes print.images.
    Encoder(DocumentState::Print& out, const FormWithImageText& aside, bool image_text_inline)
        : out_(out), aside_(aside), inline_(image_text_inline) {}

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
    void tag(char c) { out_.text.push_back(c); }
    void word(std::uint64_t w) {
        char bytes[8];
        std::memcpy(bytes, &w, 8);
        out_.text.append(bytes, 8);
    }
    void text(std::string_view s) {
        tag('s');
        word(s.size());
        out_.text.append(s);
    }
    void string(const Fields& v) {
        if (!aside_.image_text.empty()) {
            if (auto held = aside_.image_text.find(&v); held != aside_.image_text.end()) {
                if (inline_) {
                    text(*held->second);
                    return;
                }
                tag('S');
                word(out_.images.size());
                out_.images.push_back(held->second);
                return;
            }
        }
        text(v.get_ref<const std::string&>());
    }

    DocumentState::Print& out_;
    const FormWithImageText& aside_;
    bool inline_;
};

DocumentState::Print print_of(const Lesson& lesson, bool image_text_inline) {
    DocumentState::Print print;
    print.text.push_back('{');
    const FormWithImageText taken = form_with_image_text_aside(lesson);
    Encoder encoder(print, taken, image_text_inline);
    encoder.object(taken.form, "current_index");
    return print;
}

bool same(const DocumentState::Print& a, const DocumentState::Print& b) {
    if (a.text != b.text || a.images.size() != b.images.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.images.size(); ++i) {
        if (a.images[i] != b.images[i] && *a.images[i] != *b.images[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string fingerprint(const Lesson& lesson) { return print_of(lesson, true).text; }

std::string fingerprint_form(const Fields& form) {
    DocumentState::Print print;
    print.text.push_back('{');
    const FormWithImageText none;
    Encoder(print, none, true).value(form);
    return print.text;
}

DocumentState::DocumentState(const Lesson& lesson) { mark_clean(lesson); }

void DocumentState::mark_clean(const Lesson& lesson) {
    clean_ = print_of(lesson, false);
    forced_.reset();
}

bool DocumentState::is_dirty(const Lesson& lesson) const {
    if (forced_) {
        if (forced_->empty() || forced_->front() != '{') {
            print_of(lesson, false);  // timers still catch up, as on every call
            return true;
        }
        return fingerprint(lesson) != *forced_;
    }
    return !same(print_of(lesson, false), clean_);
}

void DocumentState::set_clean_fingerprint(std::string text) {
    forced_ = std::move(text);
    clean_ = Print{};
}

}  // namespace lumora
