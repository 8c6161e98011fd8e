// The one reader of stored JSON: RapidJSON's, in place on the text, building the tree as it
// goes; a text it refuses is placed where the reference places it (json_error_position.cpp).
#include "core/json_text.h"
#include "core/pytext.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/memory.h"

// SSE2 is part of every x86-64; it speeds up the long base64 strings of embedded images.
#if defined(__SSE2__) && !defined(RAPIDJSON_SSE2)
#define RAPIDJSON_SSE2
#endif
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

namespace lumora::json {

namespace {

// Builds Fields from the reader's events. Objects keep their first key order; a repeated key
// replaces the value in place, which is what a dictionary built member by member does.
class Builder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Builder> {
public:
    // Text the reader is done with is let go of as it goes when discarded names its buffer.
    Builder(rapidjson::InsituStringStream& stream, ByteBuffer* discarded)
        : stream_(stream), discarded_(discarded) {}

    // Numbers by their spelling: whole numbers stay whole (64 bits, signed or not, else a
    // double), the rest become doubles correctly rounded; a literal beyond the double range
    // becomes an infinity or zero, as float() gives. Only NaN, Infinity and -Infinity spell a
    // non-finite value.
    static bool number_value(std::string_view t, Fields& out);

    Fields root;
    // Set when we stop the reader ourselves; reason and offset replace the reader's own.
    std::string stop_reason;
    std::size_t stop_offset = 0;
    bool too_deep = false;

    bool Null() { return push(Fields(nullptr)); }
    bool Bool(bool b) { return push(Fields(b)); }
    // Numbers arrive as their text (the reader's own conversion takes Inf and -NaN too).
    bool RawNumber(const char* s, rapidjson::SizeType n, bool) {
        Fields value;
        if (!number_value(std::string_view(s, n), value)) {
            return false;  // the reader reports it at the number's start
        }
        return push(std::move(value));
    }
    // Outside strings the reader takes only ASCII, so checking each string as it arrives (still
    // in the cache) checks the whole text of a document that parses.
    bool String(const char* s, rapidjson::SizeType n, bool) {
        if (!utf8(s, n)) {
            return false;
        }
        push(Fields(std::string(s, n)));
        // Strings hold nearly all of a large text (image text), and the reader never looks
        // behind one it has handed over.
        if (discarded_ && stream_.Tell() - kept_from_ >= DISCARD_STEP) {
            kept_from_ = stream_.Tell();
            discarded_->discard_before(kept_from_);
        }
        return true;
    }
    bool Key(const char* s, rapidjson::SizeType n, bool) {
        if (!utf8(s, n)) {
            return false;
        }
        key_.assign(s, n);
        return true;
    }
    bool StartObject() { return open(Fields::object()); }
    bool EndObject(rapidjson::SizeType) { return close(); }
    bool StartArray() { return open(Fields::array()); }
    bool EndArray(rapidjson::SizeType) { return close(); }

private:
    struct Frame {
        Fields* node;
        // Key positions of a large object, so repeated keys are found without a linear search.
        std::unique_ptr<std::unordered_map<std::string, std::size_t>> index;
    };
    static constexpr std::size_t INDEX_FROM = 16;

    static constexpr std::size_t DISCARD_STEP = std::size_t{16} << 20;

    rapidjson::InsituStringStream& stream_;  // where an over-deep bracket lies (Tell only)
    ByteBuffer* discarded_;
    std::size_t kept_from_ = 0;
    std::vector<Frame> stack_;
    std::string key_;

    bool utf8(const char* s, std::size_t n) {
        if (text::utf8_error_offset(std::string_view(s, n)) == std::string_view::npos) {
            return true;
        }
        stop_reason = "The text is not UTF-8.";  // the whole text is checked again to place it
        stop_offset = stream_.Tell();
        return false;
    }

    bool push(Fields&& value) {
        insert(std::move(value));
        return true;
    }

    // Places a value in the open container (or as the root) and returns where it now lives.
    Fields* insert(Fields&& value) {
        if (stack_.empty()) {
            root = std::move(value);
            return &root;
        }
        Frame& top = stack_.back();
        if (top.node->is_array()) {
            auto& arr = top.node->get_ref<Fields::array_t&>();
            arr.push_back(std::move(value));
            return &arr.back();
        }
        using Base = Fields::object_t::Container;
        Base& obj = top.node->get_ref<Fields::object_t&>();
        if (top.index) {
            auto [it, fresh] = top.index->try_emplace(key_, obj.size());
            if (!fresh) {
                obj[it->second].second = std::move(value);
                return &obj[it->second].second;
            }
        } else {
            for (auto& member : obj) {
                if (member.first == key_) {
                    member.second = std::move(value);
                    return &member.second;
                }
            }
            if (obj.size() + 1 >= INDEX_FROM) {
                top.index = std::make_unique<std::unordered_map<std::string, std::size_t>>();
                for (std::size_t i = 0; i < obj.size(); ++i) {
                    top.index->emplace(obj[i].first, i);
                }
                top.index->emplace(key_, obj.size());
            }
        }
        if (obj.size() == obj.capacity()) {
            grow(obj);
        }
        obj.emplace_back(key_, std::move(value));
        return &obj.back().second;
    }

    // A vector of pairs with const keys copies its values when it grows; this moves them, so a
    // member holding megabytes of image text is never copied.
    template <typename Members>
    static void grow(Members& members) {
        Members grown;
        grown.reserve(std::max<std::size_t>(8, members.size() * 2));
        for (auto& member : members) {
            grown.emplace_back(member.first, std::move(member.second));
        }
        members.swap(grown);
    }

    bool open(Fields&& container) {
        if (stack_.size() >= MAX_DEPTH) {
            stop_reason = "Nesting is deeper than " + std::to_string(MAX_DEPTH) + " levels.";
            too_deep = true;
            stop_offset = stream_.Tell() - 1;  // at the bracket
            return false;
        }
        Fields* node = insert(std::move(container));
        stack_.push_back(Frame{node, nullptr});
        return true;
    }

    bool close() {
        stack_.pop_back();
        return true;
    }
};

// Whether a decimal literal too large or too small for a double is beyond the top of the range
// (not below its bottom): the place of its first significant digit decides.
bool overflows(std::string_view t) {
    int exponent = 0;
    const auto epos = t.find_first_of("eE");
    if (epos != std::string_view::npos) {
        std::string_view e = t.substr(epos + 1);
        const bool negative = !e.empty() && e[0] == '-';
        if (!e.empty() && (e[0] == '-' || e[0] == '+')) {
            e.remove_prefix(1);
        }
        for (char c : e) {
            exponent = std::min(exponent * 10 + (c - '0'), 100000);
        }
        exponent = negative ? -exponent : exponent;
    }
    const std::string_view mantissa = t.substr(0, epos);
    const auto point = std::min(mantissa.find('.'), mantissa.size());
    const auto first = mantissa.find_first_of("123456789");
    if (first == std::string_view::npos) {
        return false;
    }
    const long place = first < point ? static_cast<long>(point - first) - 1
                                     : -static_cast<long>(first - point);
    return place + exponent > 0;
}

bool Builder::number_value(std::string_view t, Fields& out) {
    if (t == "NaN") {
        out = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    if (t == "Infinity" || t == "-Infinity") {
        out = t[0] == '-' ? -HUGE_VAL : HUGE_VAL;
        return true;
    }
    if (t.find_first_of("IN") != std::string_view::npos) {
        return false;
    }
    const char* b = t.data();
    const char* e = t.data() + t.size();
    if (t.find_first_of(".eE") == std::string_view::npos) {
        std::int64_t i = 0;
        if (auto r = std::from_chars(b, e, i); r.ec == std::errc() && r.ptr == e) {
            out = i;
            return true;
        }
        std::uint64_t u = 0;
        if (auto r = std::from_chars(b, e, u); r.ec == std::errc() && r.ptr == e) {
            out = u;
            return true;
        }
    }
    double d = 0;
    const auto r = std::from_chars(b, e, d);
    if (r.ec == std::errc::result_out_of_range) {
        d = overflows(t) ? HUGE_VAL : 0.0;
        if (t[0] == '-') {
            d = -d;
        }
    } else if (r.ec != std::errc() || r.ptr != e) {
        return false;
    }
    out = d;
    return true;
}

}  // namespace

TextDecodeError::TextDecodeError(std::size_t offset_, std::size_t line_, std::size_t column_)
    : ValueError("the text is not valid UTF-8 at line " + std::to_string(line_) + ", column " +
                 std::to_string(column_)),
      offset(offset_),
      line(line_),
      column(column_) {}

JsonSyntaxError::JsonSyntaxError(const std::string& reason, std::size_t offset_,
                                 std::size_t line_, std::size_t column_)
    : ValueError("JSON error at line " + std::to_string(line_) + ", column " +
                 std::to_string(column_) + ": " + reason),
      offset(offset_),
      line(line_),
      column(column_) {}

Fields parse(std::string_view bytes) {
    return parse_owned(ByteBuffer(bytes, PARSE_SPARE), [bytes] { return std::string(bytes); });
}

namespace {

// The refusal of a text that did not parse, placed in the text as it was before the reader
// decoded its strings in place. Bytes that are not UTF-8 anywhere come first, whatever the
// reader stopped at.
[[noreturn]] void refuse(std::string_view changed, const OriginalText& original,
                         std::size_t offset, const std::string& reason, bool too_deep = false) {
    std::string before;
    try {
        before = original ? original() : std::string();
    } catch (const std::exception&) {
    }
    // Only when the text cannot be had again is the changed one counted.
    const std::string_view text = before.size() >= changed.size() ? before : changed;
    if (const auto bad = text::utf8_error_offset(text); bad != std::string_view::npos) {
        const TextPosition p = text_position(text, bad);
        throw TextDecodeError(bad, p.line, p.column);
    }
    if (text.starts_with("\xEF\xBB\xBF")) {
        throw JsonSyntaxError("A byte-order mark is not JSON.", 0, 1, 1);
    }
    if (too_deep) {
        const TextPosition p = text_position(text, offset);
        throw JsonDepthError(reason, offset, p.line, p.column);
    }
    // Placed where the reference places it; where it reads the text, where our reader stopped.
    if (const std::size_t at = reference_error_offset(text); at != std::string_view::npos) {
        offset = at;
    }
    const TextPosition p = text_position(text, offset);
    throw JsonSyntaxError(reason, offset, p.line, p.column);
}

}  // namespace

Fields parse_owned(ByteBuffer text, const OriginalText& original) {
    const std::size_t size = text.size();
    // The reader stops at a NUL byte, so the text needs one after its end; its vector scan of
    // strings reads whole 16-byte blocks, so the text is padded by that much (in place when
    // its capacity allows: a lesson file is tens of megabytes).
    text.reserve(size + PARSE_SPARE);
    std::memset(text.end(), 0, PARSE_SPARE);
    if (size >= ByteBuffer::LARGE) {
        // Its strings (image text, mostly) will take about its size of the heap.
        prepare_heap_for(size);
    }
    // In place: strings are decoded where they lie instead of being copied out first. The
    // text read is let go of behind the reader when it can be had again for an error's place:
    // a lesson of photos is hundreds of megabytes, held once in its strings.
    rapidjson::InsituStringStream stream(text.data());
    Builder builder(stream, original ? &text : nullptr);
    rapidjson::Reader reader;
    constexpr unsigned FLAGS = rapidjson::kParseInsituFlag | rapidjson::kParseNanAndInfFlag |
                               rapidjson::kParseFullPrecisionFlag |
                               rapidjson::kParseNumbersAsStringsFlag;
    rapidjson::ParseResult result;
    try {
        result = reader.Parse<FLAGS>(stream, builder);
    } catch (const std::bad_alloc&) {
        dismantle(builder.root);
        throw;
    }
    const std::string_view changed(text.data(), size);
    if (!result.IsError()) {
        if (stream.Tell() < size) {
            // A NUL byte after the value: the reader took it for the end of the text.
            refuse(changed, original, stream.Tell(),
                   rapidjson::GetParseError_En(rapidjson::kParseErrorDocumentRootNotSingular));
        }
        return std::move(builder.root);
    }
    if (result.Code() != rapidjson::kParseErrorTermination) {
        refuse(changed, original, result.Offset(), rapidjson::GetParseError_En(result.Code()));
    }
    if (builder.stop_reason.empty()) {  // a number the reader took but we do not
        refuse(changed, original, result.Offset(),
               rapidjson::GetParseError_En(rapidjson::kParseErrorValueInvalid));
    }
    refuse(changed, original, builder.stop_offset, builder.stop_reason, builder.too_deep);
}

}  // namespace lumora::json
