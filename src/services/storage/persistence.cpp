/*
 * Reads and writes lesson and board files, and words their failures for the teacher. Loading goes
 * in stages: bytes are read under a size cap, parsed, checked as raw JSON for version, component
 * kinds and repeated ids, built into the model, and checked again by validate_model. Saving runs
 * validate_model before it touches the disk, then writes through file_io::replace_file; a lesson
 * save also refreshes the backup, a board save does not. The helpers in the first half turn odd
 * values and library errors into sentences for LessonFileError.
 */
#include "services/storage/persistence.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <system_error>

#include <unicode/uchar.h>

#include "core/convert.h"
#include "core/errors.h"
#include "core/json_text.h"
#include "core/pymath.h"
#include "core/pytext.h"
#include "platform/file_io.h"
#include "services/storage/integrity.h"
#include "services/storage/lesson_form.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace lumora {

namespace fs = std::filesystem;

namespace {

// ---- Literal forms in messages ------------------------------------------------------------

bool printable(char32_t cp) {
    // The plain space belongs to U_SPACE_SEPARATOR too, so it is let through before the switch;
    // other spaces, such as U+00A0, are refused and come out escaped.
    if (cp == U' ') {
        return true;
    }
    switch (u_charType(static_cast<UChar32>(cp))) {
        case U_CONTROL_CHAR: case U_FORMAT_CHAR: case U_SURROGATE: case U_PRIVATE_USE_CHAR:
        case U_UNASSIGNED: case U_LINE_SEPARATOR: case U_PARAGRAPH_SEPARATOR:
        case U_SPACE_SEPARATOR:
            return false;
        default:
            return true;
    }
}

std::string quoted(const std::string& s) {
    // Double quotes are used when the text has a single quote and no double one: it's becomes
    // "it's". With both kinds present the single quote is the delimiter, and the loop escapes it
    // inside the text.
    const bool single = s.find('\'') != std::string::npos && s.find('"') == std::string::npos;
    const char quote = single ? '"' : '\'';
    std::string out(1, quote);
    static const char HEX[] = "0123456789abcdef";
    for (char32_t cp : text::to_u32(s)) {
        if (cp == U'\\' || cp == static_cast<char32_t>(quote)) {
            out += '\\';
            out += static_cast<char>(cp);
        } else if (cp == U'\n') {
            out += "\\n";
        } else if (cp == U'\r') {
            out += "\\r";
        } else if (cp == U'\t') {
            out += "\\t";
        } else if (printable(cp)) {
            out += text::to_utf8(cp);
        } else {
            const int digits = cp < 0x100 ? 2 : cp < 0x10000 ? 4 : 8;
            out += digits == 2 ? "\\x" : digits == 4 ? "\\u" : "\\U";
            for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
                out += HEX[(cp >> shift) & 0xF];
            }
        }
    }
    out += quote;
    return out;
}

// A value as a program's literal: 'text', None, True, 7, [1, 'a'], {'k': 2}.
std::string literal(const Fields& v) {
    switch (v.type()) {
        case Fields::value_t::string: return quoted(v.get_ref<const std::string&>());
        case Fields::value_t::array: {
            std::string out = "[";
            for (std::size_t i = 0; i < v.size(); ++i) {
                out += (i ? ", " : "") + literal(v[i]);
            }
            return out + "]";
        }
        case Fields::value_t::object: {
            std::string out = "{";
            bool first = true;
            for (const auto& [key, member] : v.items()) {
                out += (first ? "" : ", ") + quoted(key) + ": " + literal(member);
                first = false;
            }
            return out + "}";
        }
        default: return to_text(v);
    }
}

// The text an id is compared by: lists and maps in their literal form, the rest as text.
std::string id_text(const Fields& v) {
    return v.is_array() || v.is_object() ? literal(v) : to_text(v);
}

// ---- Version rule -------------------------------------------------------------------------

struct Version {
    int against_one = 0;  // -1 below 1, 0 equal, 1 above
    std::string text;
};

Version version_of(std::int64_t v) {
    // The sign of the comparison is all check_version needs to choose between its two refusals;
    // the text is kept for the message.
    return {v < 1 ? -1 : v > 1 ? 1 : 0, std::to_string(v)};
}

// A whole number beyond 64 bits, in decimal.
Version big_version(bool negative, std::string digits) {
    // With a magnitude beyond 64 bits the sign alone settles the comparison with 1, so digits are
    // not looked at. They must come without a sign, which is added here.
    return {negative ? -1 : 1, (negative ? "-" : "") + digits};
}

// Returns false for a value that cannot be a version, such as null, a list, NaN or text that is no
// whole number, and then leaves out as it was.
bool read_version(const Fields& v, Version& out) {
    switch (v.type()) {
        case Fields::value_t::boolean:
        case Fields::value_t::number_integer:
            out = version_of(to_int(v));
            return true;
        case Fields::value_t::number_unsigned:
            // Counted as above 1 without a comparison, so this case relies on numbers that fit the
            // signed type arriving as number_integer.
            out = big_version(false, std::to_string(v.get<std::uint64_t>()));
            return true;
        case Fields::value_t::number_float: {
            const double d = v.get<double>();
            if (!std::isfinite(d)) {
                return false;
            }
            // The fraction is dropped before comparing: 1.9 is version 1 and is accepted, 0.5 is
            // version 0 and is refused.
            const double t = std::trunc(d);
            // The lower bound is included and the upper one is not: 2^63 is exact as a double but
            // one more than the largest int64_t, and casting a value out of range is undefined
            // behaviour.
            if (t >= -9223372036854775808.0 && t < 9223372036854775808.0) {
                out = version_of(static_cast<std::int64_t>(t));
            } else {
                // The largest double has 309 digits before the point and none are asked for after
                // it, so 400 characters hold any finite value and r.ptr marks the end of a
                // complete number. The absolute value is written because big_version puts the sign
                // in front.
                char buf[400];
                auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(t),
                                       std::chars_format::fixed, 0);
                out = big_version(t < 0, std::string(buf, r.ptr));
            }
            return true;
        }
        case Fields::value_t::string: {
            const auto& s = v.get_ref<const std::string&>();
            std::int64_t i = 0;
            bool overflow = false;
            if (!parse_int_text(s, i, overflow)) {
                return false;
            }
            if (!overflow) {
                out = version_of(i);
                return true;
            }
            // The number is too large for i, so its digits are taken from the text itself, without
            // sign, surrounding space or leading zeros: " -0099999999999999999999" is reported as
            // version -99999999999999999999.
            std::string digits;
            for (char c : s) {
                if (c >= '0' && c <= '9' && !(digits.empty() && c == '0')) {
                    digits += c;
                }
            }
            out = big_version(text::strip(s)[0] == '-', digits);
            return true;
        }
        default:
            return false;
    }
}

// Applies to documents whose format is "lumora-lesson"; one without that mark, such as a legacy
// board, passes whatever its version says. In a marked document a missing version counts as 1.
void check_version(const Fields& document) {
    const Fields* format = find_field(document, "format");
    if (!format || !format->is_string() || format->get_ref<const std::string&>() != "lumora-lesson") {
        return;
    }
    const Fields* raw = find_field(document, "version");
    Version version = version_of(1);
    if (raw && !read_version(*raw, version)) {
        throw LessonFileError("The lesson file version is invalid.");
    }
    if (version.against_one > 0) {
        throw LessonFileError("This lesson uses file format version " + version.text +
                              ", but this Lumora build supports version 1. Open it with the "
                              "newer application instead; this copy has not modified the file.");
    }
    if (version.against_one < 0) {
        throw LessonFileError("Unsupported lesson file version " + version.text + ".");
    }
}

// ---- Building -------------------------------------------------------------------------------

// An id of no value, false or zero stands for a missing one; the model holds ids as text, so
// it becomes the empty text, which the integrity gate refuses as "component has no ID" instead
// of an id "0" or "False" that would open.
void blank_empty_ids(Fields& components) {
    if (!components.is_array()) {
        return;
    }
    for (Fields& component : components) {
        if (!component.is_object()) {
            continue;
        }
        auto it = component.find("id");
        // Text and containers are left alone, even empty ones: the number 0 and false become "",
        // while the text "0" stays an id. A component with no id field is not given one here.
        if (it != component.end() && !it->is_string() && !it->is_array() && !it->is_object() &&
            !truth(*it)) {
            *it = "";
        }
    }
}

// Has to run before the model is built, because there an id of 0 would already have become text.
// As in validate_raw_document, boards wins over a top-level components list. Shapes are tested
// again since lesson_from_document can be handed a document directly.
void blank_empty_ids_of_document(Fields& document) {
    if (auto boards = document.find("boards"); boards != document.end()) {
        if (boards->is_array()) {
            for (Fields& board : *boards) {
                // The contains test matters: operator[] on a missing key would add a null
                // components entry to the board.
                if (board.is_object() && board.contains("components")) {
                    blank_empty_ids(board["components"]);
                }
            }
        }
    } else if (document.contains("components")) {
        blank_empty_ids(document["components"]);
    }
}

// What a value in the file holds, in the teacher's words.
std::string held_words(const Fields& value) {
    switch (value.type()) {
        case Fields::value_t::null: return "nothing (null)";
        case Fields::value_t::boolean: return value.get<bool>() ? "true" : "false";
        case Fields::value_t::string: return "the text " + text::double_quoted(value.get<std::string>());
        case Fields::value_t::array: return "a list";
        case Fields::value_t::object: return "a group of fields";
        default: return "the number " + json::dump_ascii(value);
    }
}

std::string a_wanted(const std::string& wanted) {
    // "text" takes no article, so the sentence ends "where text belongs" but "where a number
    // belongs".
    return wanted == "text" ? "text" : "a " + wanted;
}

// Completes a lead-in sentence. A problem with field width, value null and wanted number gives:
// the "width" field holds nothing (null), where a number belongs.
std::string field_words(const FieldProblem& problem) {
    return "the \"" + problem.field() + "\" field holds " + held_words(problem.value()) +
           ", where " + a_wanted(problem.wanted()) + " belongs.";
}

// The text after the first "prefix" in what, without the quotes around it.
std::optional<std::string> after(std::string_view what, std::string_view prefix) {
    // Matches at the start of what and nowhere else. One pair of single quotes is taken off when
    // both ends have one; the size test keeps a lone quote from counting as both ends.
    if (!what.starts_with(prefix)) return std::nullopt;
    std::string_view rest = what.substr(prefix.size());
    if (rest.size() >= 2 && rest.front() == '\'' && rest.back() == '\'') {
        rest = rest.substr(1, rest.size() - 2);
    }
    return std::string(rest);
}

// The conversions' and the JSON library's own texts, which speak of a language's functions
// and types, in the teacher's words; the model's own sentences stay as they are.
std::string failure_words(std::string_view what) {
    // Type names as they appear in the error texts. A name missing from the table is worded by
    // type_words as "a value of another kind", so no internal name reaches the teacher through it.
    static const std::pair<const char*, const char*> TYPES[] = {
        {"NoneType", "nothing (null)"}, {"list", "a list"}, {"dict", "a group of fields"},
        {"str", "text"}, {"bool", "true or false"}, {"int", "a number"}, {"float", "a number"}};
    const auto type_words = [](std::string_view name) -> std::string {
        for (const auto& [type, words] : TYPES) {
            if (name == type) return words;
        }
        return "a value of another kind";
    };
    if (const auto text = after(what, "invalid literal for int() with base 10: ")) {
        return "a value that should be a whole number holds the text " + text::double_quoted(*text) + ".";
    }
    if (const auto text = after(what, "could not convert string to float: ")) {
        return "a value that should be a number holds the text " + text::double_quoted(*text) + ".";
    }
    if (const auto number = after(what, "integer value out of range: ")) {
        return "a whole number is too large to use: " + *number + ".";
    }
    if (what == "cannot convert float NaN to integer") {
        return "a value that should be a whole number holds NaN (not a number).";
    }
    if (what == "cannot convert float infinity to integer") {
        return "a value that should be a whole number holds an infinite number.";
    }
    // The two prefixes differ in their first letter, which the sentence below uses to choose
    // between "whole number" and "number".
    for (const char* prefix : {"int() argument must be a string, a number or a boolean, not ",
                               "float() argument must be a string or a number, not "}) {
        if (const auto type = after(what, prefix)) {
            return std::string("a value that should be a ") +
                   (prefix[0] == 'i' ? "whole number" : "number") + " holds " + type_words(*type) +
                   ".";
        }
    }
    // "<subject> must be <wanted>, not <type>", the model's refusal of a value's kind.
    constexpr std::string_view MUST = " must be ";
    constexpr std::string_view NOT = ", not ";
    // "components must be a list, not dict" splits into subject "components", wanted "a list" and
    // type "dict", and becomes: the "components" field holds a group of fields, where a list
    // belongs. A subject of one word is taken for a field name and quoted; one with spaces is used
    // as it stands.
    const std::size_t must = what.find(MUST);
    const std::size_t not_at = what.rfind(NOT);
    // " must be " contains no comma, so a ", not " found after its start also lies after its end,
    // and the length computed for wanted cannot wrap below zero.
    if (must != std::string_view::npos && not_at != std::string_view::npos && not_at > must) {
        const std::string_view subject = what.substr(0, must);
        std::string wanted(what.substr(must + MUST.size(), not_at - must - MUST.size()));
        if (wanted == "a map") wanted = "a group of fields";
        const std::string holder = subject.find(' ') == std::string_view::npos
                                       ? "the \"" + std::string(subject) + "\" field"
                                       : std::string(subject);
        return holder + " holds " + type_words(what.substr(not_at + NOT.size())) + ", where " +
               wanted + " belongs.";
    }
    // A sentence that fits none of the patterns is passed on unchanged, so a reworded error text
    // above would show up here in its raw form.
    return std::string(what);
}

// The JSON library's texts ("[json.exception.type_error.302] type must be string, but is
// number") name its own types.
std::string json_failure_words(const nlohmann::json::exception& e) {
    static const std::pair<const char*, const char*> TYPES[] = {
        {"null", "nothing (null)"}, {"array", "a list"}, {"object", "a group of fields"},
        {"string", "text"}, {"boolean", "true or false"}, {"number", "a number"}};
    const auto words = [](std::string_view name) -> std::string {
        for (const auto& [type, text] : TYPES) {
            if (name == type) return text;
        }
        return "a value of another kind";
    };
    const std::string_view what = e.what();
    constexpr std::string_view MUST = "type must be ";
    constexpr std::string_view BUT = ", but is ";
    const std::size_t must = what.find(MUST);
    const std::size_t but = what.find(BUT);
    // Both marks have to be present and in this order before the text is cut. The example above
    // becomes: a value holds a number, where text belongs.
    if (must != std::string_view::npos && but != std::string_view::npos && but > must) {
        const std::string_view wanted = what.substr(must + MUST.size(), but - must - MUST.size());
        const std::string_view found = what.substr(but + BUT.size());
        return "a value holds " + words(found) + ", where " +
               (wanted == "string" ? std::string("text") : words(wanted)) + " belongs.";
    }
    // Reached by the library's other errors, such as a missing key, whose text has no "type must
    // be" part.
    return "a value in it is of a kind that does not belong there.";
}

// Runs one building step and turns its failure into a LessonFileError that starts with lead_in.
// Handlers are tried in order: a LessonFileError passes through first, so its finished sentence
// gets no second lead-in, and FieldProblem comes before the general LumoraError to keep its field
// and value. std::bad_alloc matches none of them and travels on to within_memory.
template <typename Build>
auto built(const char* lead_in, Build build) {
    try {
        return build();
    } catch (const LessonFileError&) {
        throw;
    } catch (const FieldProblem& problem) {
        throw LessonFileError(std::string(lead_in) + field_words(problem));
    } catch (const LumoraError& e) {
        throw LessonFileError(std::string(lead_in) + failure_words(e.what()));
    } catch (const nlohmann::json::exception& e) {
        throw LessonFileError(std::string(lead_in) + json_failure_words(e));
    }
}

// ---- Saving -------------------------------------------------------------------------------

std::string lesson_text(const Lesson& lesson) { return json::dump_ascii(lesson.to_dict()); }

}  // namespace

// ---- Raw checks ---------------------------------------------------------------------------

void validate_raw_components(const Fields& components, const std::string& location,
                             std::set<std::string>& seen_ids) {
    // Stops at the first problem found. The checks run on the raw JSON, before any model is built,
    // so a component of an unknown kind refuses the whole file instead of being lost on the way
    // in.
    if (!components.is_array()) {
        throw LessonFileError(location + "'s components field is damaged; it must be a list.");
    }
    std::size_t m = 0;
    for (const Fields& element : components) {
        const std::string item = location + ", component " + std::to_string(++m);
        if (!element.is_object()) {
            throw LessonFileError(item + " is damaged; each component must be an object.");
        }
        const Fields* kind = find_field(element, "kind");
        // A missing kind, one that is not text and an unknown name all end here. The message shows
        // the value in literal form, or None when the field is absent.
        if (!kind || !kind->is_string() || !kind_named(kind->get_ref<const std::string&>())) {
            throw LessonFileError(item + " uses unsupported component type " +
                                  (kind ? literal(*kind) : "None") +
                                  ". The file may have been created by a newer Lumora version. "
                                  "It has not been opened, so no content was discarded.");
        }
        const Fields* id = find_field(element, "id");
        // A missing or empty id is not refused at this point, nor entered in seen_ids, where two
        // of them would be reported as duplicates. It is left to validate_model once the model is
        // built.
        if (!id || !truth(*id)) {
            continue;
        }
        const std::string text = id_text(*id);
        // The caller owns seen_ids and passes the same set for each board, so an id on Board 2
        // that repeats one on Board 1 is refused. Ids are compared as text, which makes the number
        // 7 and the text "7" the same id.
        if (!seen_ids.insert(text).second) {
            throw LessonFileError(item + " has duplicate component ID '" + text + "'.");
        }
    }
}

void validate_raw_document(const Fields& document) {
    // The version goes first: a newer format may have another shape, and the teacher should read
    // that the application is too old, not that the file is damaged.
    check_version(document);
    std::set<std::string> seen_ids;
    // Stands in for a board without a components field, which is accepted as an empty board. A
    // field that is there but is not a list is still refused.
    static const Fields no_components = Fields::array();
    if (const Fields* boards = find_field(document, "boards")) {
        if (!boards->is_array()) {
            throw LessonFileError("The lesson's boards field is damaged; it must be a list.");
        }
        std::size_t n = 0;
        for (const Fields& board : *boards) {
            const std::string where = "Board " + std::to_string(++n);
            if (!board.is_object()) {
                throw LessonFileError(where + " is damaged; each board must be an object.");
            }
            const Fields* components = find_field(board, "components");
            validate_raw_components(components ? *components : no_components, where, seen_ids);
        }
    } else if (const Fields* components = find_field(document, "components")) {
        validate_raw_components(*components, "Legacy board", seen_ids);
    } else {
        throw LessonFileError("This JSON file does not look like a Lumora lesson or legacy board.");
    }
}

// The gate for both directions: action is "opened" or "saved" and goes into the message. Issues of
// a severity other than "error" do not stop the lesson.
void validate_model(const Lesson& lesson, std::string_view action) {
    std::vector<std::string> errors;
    for (const auto& issue : validate_lesson(lesson)) {
        if (issue.severity == "error") {
            errors.push_back(issue.message);
        }
    }
    if (errors.empty()) {
        return;
    }
    std::string details;
    // Five messages at most are spelled out; with seven errors the text ends in "; and 2 more".
    for (std::size_t i = 0; i < errors.size() && i < 5; ++i) {
        details += (i ? "; " : "") + errors[i];
    }
    if (errors.size() > 5) {
        details += "; and " + std::to_string(errors.size() - 5) + " more";
    }
    throw LessonFileError("The lesson cannot be " + std::string(action) +
                          " safely because its model failed integrity checks: " + details + ".");
}

// ---- Reading --------------------------------------------------------------------------------

namespace {

Fields read_json_owned(ByteBuffer bytes, const json::OriginalText& original) {
    Fields document;
    // Declared after document, so when a throw unwinds the function it is destroyed first, while
    // document still exists for it to work on.
    const json::DismantleOnThrow let_go(document);
    try {
        document = json::parse_owned(std::move(bytes), original);
    } catch (const json::TextDecodeError& e) {
        throw LessonFileError(std::string("The file could not be read: ") + e.what() + ".");
    } catch (const json::JsonDepthError& e) {
        // Valid JSON, so the syntax sentence would send the teacher looking for a typing error.
        throw LessonFileError("This is not valid Lumora JSON. It is nested too deeply: more than " +
                              std::to_string(json::MAX_DEPTH) + " levels at line " +
                              std::to_string(e.line) + ", column " + std::to_string(e.column) +
                              ".");
    } catch (const json::JsonSyntaxError& e) {
        throw LessonFileError("This is not valid Lumora JSON. JSON error at line " +
                              std::to_string(e.line) + ", column " + std::to_string(e.column) +
                              ".");
    }
    if (!document.is_object()) {
        throw LessonFileError("The file contains JSON, but its top level is not an object.");
    }
    // Run before the document is handed out, so what read_json and read_json_bytes return has
    // passed the raw checks already.
    validate_raw_document(document);
    return document;
}

}  // namespace

Fields read_json_bytes(std::string_view bytes) {
    // The lambda keeps just the view, so the caller's bytes must stay alive and unchanged until
    // this returns.
    return read_json_owned(ByteBuffer(bytes, json::PARSE_SPARE),
                           [bytes] { return std::string(bytes); });
}

namespace {

LessonFileError unreadable(int code) {
    return LessonFileError("The file could not be read: " + std::generic_category().message(code));
}

// A file too large for the memory left is a file that could not be read, whether the memory
// ran out while it was read, parsed or built.
template <typename Read>
auto within_memory(Read read) {
    // By the time the handler runs, unwinding has destroyed the buffers and half-built objects
    // local to read(), which leaves memory for the message. Other exceptions pass through
    // untouched.
    try {
        return read();
    } catch (const std::bad_alloc&) {
        throw unreadable(ENOMEM);
    }
}

// Accepts both layouts. A document with boards is built as a lesson, and its current board is
// returned; a legacy board is wrapped in a lesson of one board so that validate_model can check it
// too. The whole lesson is checked, so an error on another board also refuses the file.
BoardPtr board_of_document(Fields document) {
    const json::DismantleOnThrow let_go(document);
    blank_empty_ids_of_document(document);
    LessonPtr lesson = built("The board data is damaged or unsupported: ", [&] {
        if (document.contains("boards")) {
            return Lesson::from_dict(std::move(document));
        }
        return std::make_shared<Lesson>(std::vector<BoardPtr>{Board::from_dict(std::move(document))});
    });
    validate_model(*lesson, "opened");
    return lesson->current_board_ptr();
}

}  // namespace

Fields read_json(const std::string& path) {
    const auto file = file_io::path_from_text(path);
    std::optional<ByteBuffer> bytes;
    try {
        // Room for the reader's padding, so it parses the file's own buffer without a copy.
        bytes = file_io::read_file_capped_bytes(file, MAX_LESSON_FILE_BYTES, json::PARSE_SPARE);
    } catch (const std::system_error& e) {
        throw LessonFileError("The file could not be read: " + file_io::describe(e));
    }
    // No value means the file is larger than MAX_LESSON_FILE_BYTES, which is reported in the
    // system's words for EFBIG.
    if (!bytes) {
        throw unreadable(EFBIG);
    }
    // A syntax error is placed in the file as read again: the first reading is changed by then.
    return read_json_owned(std::move(*bytes), [file] {
        return file_io::read_file_capped(file, MAX_LESSON_FILE_BYTES).value_or("");
    });
}

// Takes the document by value and moves it into the model, so a caller that still needs it must
// pass a copy. The ids are blanked before the build and the model is checked after it; neither
// step works in the other order.
LessonPtr lesson_from_document(Fields document) {
    const json::DismantleOnThrow let_go(document);
    blank_empty_ids_of_document(document);
    LessonPtr lesson = built("The lesson data is damaged or unsupported: ",
                             [&] { return Lesson::from_dict(std::move(document)); });
    validate_model(*lesson, "opened");
    return lesson;
}

LessonPtr load_lesson(const std::string& path) {
    // Reading happens inside the lambda as well, so running out of memory at any stage gives the
    // same message.
    return within_memory([&] { return lesson_from_document(read_json(path)); });
}

BoardPtr load_board(const std::string& path) {
    return within_memory([&] { return board_of_document(read_json(path)); });
}

// ---- Saving -------------------------------------------------------------------------------

void save_lesson(const Lesson& lesson, const std::string& path) {
    save_lesson(lesson, path, system_backup_steps());
}

void save_lesson(const Lesson& lesson, const std::string& path, const BackupSteps& backup_steps) {
    // Comes before any folder or file is created, so a refused lesson leaves the disk as it was.
    validate_model(lesson, "saved");
    const fs::path target = file_io::path_from_text(path);
    // A bare file name has no parent path, and then there is no folder to create.
    if (target.has_parent_path()) {
        fs::create_directories(target.parent_path());
    }
    const fs::path backup = backup_path(target);
    // Let go once the new file and its name are on the disk.
    ReplacedFile replaced_backup;
    try {
        // Streamed, and image text written from where it lies: the text of a lesson with
        // images is tens of megabytes.
        const LessonForm form(lesson);
        file_io::replace_file(
            target, [&](const file_io::ByteSink& write) { form.dump_ascii_to(write); },
            {.before_replace = [&] {
                // Called before the new file takes over the name, while target still holds the old
                // version, which is the one the backup needs. refresh_backup ignores its own
                // failures, so a backup that cannot be made does not stop the save.
                refresh_backup(target, backup, backup_steps, &replaced_backup);
            }});
    } catch (const std::exception& e) {
        // The pointer is null for an exception that carries no system error code; its own text is
        // used then.
        const auto* os = dynamic_cast<const std::system_error*>(&e);
        throw LessonFileError("The lesson could not be saved: " +
                              (os ? file_io::describe(*os) : std::string(e.what())));
    }
}

std::optional<FileStamp> file_stamp(const std::string& path) {
    const fs::path file = file_io::path_from_text(path);
#ifndef _WIN32
    struct stat info {};
    // stat follows symbolic links, so a link to a lesson gives the stamp of the file it points to.
    // A missing file, a folder or any failure gives no stamp.
    if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    // Device and inode can tell a file put in place under the same name from the earlier one even
    // when size and time agree. The time is in nanoseconds, so 12 s and 5 ns give 12000000005; the
    // cast before the multiplication keeps the product in 64 bits.
    return FileStamp{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
                     static_cast<std::uint64_t>(info.st_size),
                     static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 +
                         info.st_mtim.tv_nsec};
#else
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        return std::nullopt;
    }
    const auto size = fs::file_size(file, ec);
    const auto modified = fs::last_write_time(file, ec);
    if (ec) {
        return std::nullopt;
    }
    // Device and inode are left at 0 here, so size and time alone tell files apart. The time
    // counts the file clock's own ticks, so it compares with other stamps made here but is not a
    // nanosecond count to rely on.
    return FileStamp{0, 0, static_cast<std::uint64_t>(size),
                     static_cast<std::int64_t>(modified.time_since_epoch().count())};
#endif
}

void save_board(const BoardPtr& board, const std::string& path) {
    // The board is wrapped in a lesson for the integrity check and is also written that way, so
    // load_board reads it back through its boards branch. The text is built whole in memory, not
    // streamed as in save_lesson.
    const Lesson lesson(std::vector<BoardPtr>{board});
    validate_model(lesson, "saved");
    file_io::replace_file(file_io::path_from_text(path), lesson_text(lesson));
}

}  // namespace lumora
