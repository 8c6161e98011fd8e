#pragma once
// JSON text: the reader every stored file goes through and the two text forms we write.
// The reader takes bytes, refuses what is not UTF-8, and reports syntax errors by line and
// column; the writers produce the exact indented forms the lesson file, the recovery copy and
// the preset library are written in.
#include <cstddef>
#include <exception>
#include <functional>
#include <string>
#include <string_view>

#include "core/byte_buffer.h"
#include "core/errors.h"
#include "core/fields.h"

namespace lumora::json {

// Bytes that are not UTF-8. line and column (from 1, column in characters) point at the first
// bad byte.
class TextDecodeError : public ValueError {
public:
    TextDecodeError(std::size_t offset, std::size_t line, std::size_t column);
    std::size_t offset;
    std::size_t line;
    std::size_t column;
};

// Text that is not JSON. line and column (from 1, column in characters) locate the point at
// which the text stopped being JSON: where python3's json, the readers' reference, reports it.
class JsonSyntaxError : public ValueError {
public:
    JsonSyntaxError(const std::string& reason, std::size_t offset, std::size_t line,
                    std::size_t column);
    std::size_t offset;
    std::size_t line;
    std::size_t column;
};

// Deeper nesting is refused where it starts: valid JSON, but never a file of ours.
inline constexpr std::size_t MAX_DEPTH = 256;
class JsonDepthError : public JsonSyntaxError {
public:
    using JsonSyntaxError::JsonSyntaxError;
};

// Parses one JSON value. Accepts the literals NaN, Infinity and -Infinity; a member named twice
// keeps its first position and takes the later value. A byte-order mark is not skipped (it is a
// syntax error at line 1, column 1); CR LF, LF and lone CR each count as one line break.
// Throws TextDecodeError, JsonSyntaxError or JsonDepthError.
Fields parse(std::string_view bytes);

// Bytes parse_owned pads its text with; text read with this much spare capacity is not copied.
inline constexpr std::size_t PARSE_SPARE = 16;
// The text as it was before parse_owned changed it (a file read again, say).
using OriginalText = std::function<std::string()>;
// parse on text the reader may take over. It is padded and decoded in place, which changes it,
// so the line and column of a syntax error are counted in the text original gives again; when
// there is none, or it fails, in the changed text, where an escape before the error may shift
// them. With an original, a large text is also given back to the system as it is read (see
// ByteBuffer::discard_before), so what is left of it to count in, when original fails, lacks
// the part read.
Fields parse_owned(ByteBuffer text, const OriginalText& original);

// Empties a tree from its leaves up without needing memory. The library lets a container go
// through a list of its children as long as the container, which a tree built until the memory
// ran out has no room for: a tree let go while a std::bad_alloc is on its way goes this way.
void dismantle(Fields& tree) noexcept;

// Dismantles the tree when the scope it guards is left by an exception. Declared after the
// tree, so it runs first.
class DismantleOnThrow {
public:
    explicit DismantleOnThrow(Fields& tree) : tree_(tree), exceptions_(std::uncaught_exceptions()) {}
    ~DismantleOnThrow() {
        if (std::uncaught_exceptions() > exceptions_) {
            dismantle(tree_);
        }
    }
    DismantleOnThrow(const DismantleOnThrow&) = delete;
    DismantleOnThrow& operator=(const DismantleOnThrow&) = delete;

private:
    Fields& tree_;
    int exceptions_;
};

// Line and column (from 1) of a byte offset: CR LF, LF and CR are one break each; the column
// counts characters, so an offset inside a character names that character.
struct TextPosition {
    std::size_t line = 1;
    std::size_t column = 1;
};
TextPosition text_position(std::string_view text, std::size_t offset);

// Where python3's json (3.11, strict) reports the first error of UTF-8 text read with universal
// newlines, as a byte offset; npos when it reads the text (lone surrogate escapes, any depth).
std::size_t reference_error_offset(std::string_view text);

// The platform's line end: CR LF on Windows, LF elsewhere.
#ifdef _WIN32
inline constexpr std::string_view NEWLINE = "\r\n";
#else
inline constexpr std::string_view NEWLINE = "\n";
#endif

// Two spaces per level, every element and member on its own line, ": " after names, [] and {}
// for empty containers, floats in shortest round-trip form with a point or an exponent,
// NaN/Infinity/-Infinity, no line break after the last bracket.
//
// dump_ascii writes every character outside space..tilde as an escape (lower-case \u, surrogate
// pairs above U+FFFF), so the text is pure ASCII. dump_utf8 escapes only the quotation mark,
// the backslash and control characters, and keeps other characters as UTF-8.
// Text that is not valid UTF-8 is a ValueError.
std::string dump_ascii(const Fields& value, std::string_view newline = NEWLINE);
std::string dump_utf8(const Fields& value, std::string_view newline = NEWLINE);
// dump_ascii handed to the sink in pieces of about a megabyte, for texts too large to hold twice.
using TextSink = std::function<void(std::string_view)>;
void dump_ascii_to(const Fields& value, const TextSink& sink, std::string_view newline = NEWLINE);
// The text to write in place of a string value of the form, or nullptr for its own (image text
// held beside the form, say).
using HeldText = std::function<const std::string*(const Fields& place)>;
void dump_ascii_to(const Fields& value, const HeldText& held, const TextSink& sink,
                   std::string_view newline = NEWLINE);

}  // namespace lumora::json
