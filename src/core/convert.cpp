/*
 * Converts a JSON value whose type is known only at run time into a 64-bit integer, a double, a
 * truth value or text, with Python's names and error wording. The conversions switch on the stored
 * type: content that cannot be converted raises ValueError, an unsuitable type raises TypeError.
 * The readers keyed by name look the key up first and return the fallback when it is absent. The
 * two numeric ones then run the plain conversion inside a wrapper that rethrows its error with the
 * field and the value attached. Nothing is shared between calls, so their order does not matter.
 */
#include "core/convert.h"

#include <cmath>
#include <limits>

#include "core/errors.h"
#include "core/pymath.h"
#include "core/pytext.h"

namespace lumora {

// Signed and unsigned storage both read "int", because Python has one integer type. The results
// are string literals, so callers may keep the pointer.
const char* type_name(const Fields& value) {
    switch (value.type()) {
        case Fields::value_t::null: return "NoneType";
        case Fields::value_t::boolean: return "bool";
        case Fields::value_t::number_integer:
        case Fields::value_t::number_unsigned: return "int";
        case Fields::value_t::number_float: return "float";
        case Fields::value_t::string: return "str";
        case Fields::value_t::array: return "list";
        case Fields::value_t::object: return "dict";
        default: return "object";
    }
}

namespace {

// NaN has to be caught first: its comparisons are all false, so it would pass the range test below
// and reach a cast with undefined behaviour.
std::int64_t int_from_double(double d) {
    if (std::isnan(d)) {
        throw ValueError("cannot convert float NaN to integer");
    }
    if (std::isinf(d)) {
        throw ValueError("cannot convert float infinity to integer");
    }
    // Cutting comes before the range test, so 2.9 gives 2 and -2.9 gives -2. The lower bound
    // itself is accepted, since -2^63 is the smallest 64-bit integer.
    const double t = std::trunc(d);
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    if (t >= 9223372036854775808.0 || t < -9223372036854775808.0) {
        throw ValueError("integer value out of range: " + float_repr(d));
    }
    return static_cast<std::int64_t>(t);
}

}  // namespace

std::int64_t to_int(const Fields& value) {
    switch (value.type()) {
        case Fields::value_t::boolean:
            return value.get<bool>() ? 1 : 0;
        case Fields::value_t::number_integer:
            return value.get<std::int64_t>();
        case Fields::value_t::number_unsigned: {
            const auto u = value.get<std::uint64_t>();
            // Up to 9223372036854775807 the value fits; one more would turn negative in the cast
            // below.
            if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                throw ValueError("integer value out of range: " + std::to_string(u));
            }
            return static_cast<std::int64_t>(u);
        }
        case Fields::value_t::number_float:
            return int_from_double(value.get<double>());
        case Fields::value_t::string: {
            const auto& s = value.get_ref<const std::string&>();
            std::int64_t out = 0;
            bool overflow = false;
            // Two separate failures: a false return means the text is no integer at all, while
            // overflow marks digits that do not fit. Both are tested before out is used.
            if (!parse_int_text(s, out, overflow)) {
                throw ValueError("invalid literal for int() with base 10: '" + s + "'");
            }
            if (overflow) {
                throw ValueError("integer value out of range: '" + s + "'");
            }
            return out;
        }
        default:
            throw TypeError(std::string("int() argument must be a string, a number or a "
                                        "boolean, not '") +
                            type_name(value) + "'");
    }
}

double to_float(const Fields& value) {
    switch (value.type()) {
        case Fields::value_t::boolean:
            return value.get<bool>() ? 1.0 : 0.0;
        case Fields::value_t::number_integer:
            // Beyond 2^53 not every integer has a double of its own, so 9007199254740993 becomes
            // 9007199254740992 without an error.
            return static_cast<double>(value.get<std::int64_t>());
        case Fields::value_t::number_unsigned:
            return static_cast<double>(value.get<std::uint64_t>());
        case Fields::value_t::number_float:
            return value.get<double>();
        case Fields::value_t::string: {
            const auto& s = value.get_ref<const std::string&>();
            double out = 0;
            if (!parse_float_text(s, out)) {
                throw ValueError("could not convert string to float: '" + s + "'");
            }
            return out;
        }
        default:
            throw TypeError(std::string("float() argument must be a string or a number, not '") +
                            type_name(value) + "'");
    }
}

bool truth(const Fields& value) {
    switch (value.type()) {
        case Fields::value_t::null: return false;
        case Fields::value_t::boolean: return value.get<bool>();
        case Fields::value_t::number_integer: return value.get<std::int64_t>() != 0;
        case Fields::value_t::number_unsigned: return value.get<std::uint64_t>() != 0;
        case Fields::value_t::number_float: return value.get<double>() != 0.0;  // NaN is true
        // Only emptiness counts, so the texts "false" and "0" are both true.
        case Fields::value_t::string: return !value.get_ref<const std::string&>().empty();
        case Fields::value_t::array:
        case Fields::value_t::object: return !value.empty();
        default: return true;
    }
}

std::string to_text(const Fields& value) {
    switch (value.type()) {
        case Fields::value_t::null: return "None";
        case Fields::value_t::boolean: return value.get<bool>() ? "True" : "False";
        case Fields::value_t::number_integer: return std::to_string(value.get<std::int64_t>());
        case Fields::value_t::number_unsigned: return std::to_string(value.get<std::uint64_t>());
        case Fields::value_t::number_float: return float_repr(value.get<double>());
        case Fields::value_t::string: return value.get<std::string>();
        // Lists and maps come out as compact JSON, not in Python's form: a list holding a is
        // ["a"], with double quotes.
        default: return value.dump();
    }
}

std::string to_text_field(const Fields& value, std::string_view field) {
    // Null must be refused here, because to_text would turn it into the ordinary text "None".
    // Numbers and booleans pass, so 5 becomes "5".
    if (value.is_null() || value.is_array() || value.is_object()) {
        throw FieldTypeError(std::string(field) + " must be text, not " + type_name(value), field,
                             value, "text");
    }
    return to_text(value);
}

// Only the value is lowered, so the allowed texts must be in lower case already to match. The
// fallback is returned as given and need not be among them. A null is compared as "none".
std::string to_choice(const Fields& value, std::initializer_list<std::string_view> allowed,
                      std::string_view fallback) {
    const std::string lowered = text::ascii_lower(to_text(value));
    for (auto a : allowed) {
        if (lowered == a) {
            return lowered;
        }
    }
    return std::string(fallback);
}

double to_geometry(const Fields& value) {
    if (value.is_number() || value.is_boolean()) {
        return to_float(value);
    }
    // Calls the parser directly rather than to_float, so that unreadable text falls through to NaN
    // instead of throwing.
    if (value.is_string()) {
        double out = 0;
        if (parse_float_text(value.get_ref<const std::string&>(), out)) {
            return out;
        }
    }
    return std::numeric_limits<double>::quiet_NaN();
}

namespace {

// What a value holds, kept short: a long text is cut, a list or map keeps no contents.
Fields held_form(const Fields& value) {
    if (value.is_string()) {
        const auto& s = value.get_ref<const std::string&>();
        // The limit counts bytes: a text of 80 is kept whole, one of 81 is shortened and ends in
        // an ellipsis.
        return s.size() <= 80 ? value : Fields(text::substr(s, 0, 60) + "\u2026");
    }
    // The empty container keeps the type, so type_name still gives "list" or "dict" for it.
    if (value.is_array()) return Fields::array();
    if (value.is_object()) return Fields::object();
    return value;
}

// The return type follows convert, so one template serves integers and doubles. The rethrown
// errors derive from the ones caught, so a handler for ValueError or TypeError further out still
// works. Other exceptions pass through unchanged.
template <typename Convert>
auto field_converted(const Fields& value, std::string_view key, std::string_view wanted,
                     Convert convert) {
    try {
        return convert(value);
    } catch (const ValueError& e) {
        throw FieldValueError(e.what(), key, value, wanted);
    } catch (const TypeError& e) {
        throw FieldTypeError(e.what(), key, value, wanted);
    }
}

}  // namespace

// Everything is copied, because the error may outlive the JSON tree and the views it was built
// from.
FieldProblem::FieldProblem(std::string_view field, const Fields& value, std::string_view wanted)
    : field_(field), value_(held_form(value)), wanted_(wanted) {}

// A key holding null counts as present, so it raises FieldTypeError instead of giving the
// fallback. The fallback also applies when named is not a map.
std::int64_t int_field(const Fields& named, std::string_view key, std::int64_t fallback) {
    const Fields* v = find_field(named, key);
    return v ? field_converted(*v, key, "whole number", [](const Fields& f) { return to_int(f); })
             : fallback;
}

std::int64_t to_int_field(const Fields& value, std::string_view field) {
    return field_converted(value, field, "whole number", [](const Fields& f) { return to_int(f); });
}

double float_field(const Fields& named, std::string_view key, double fallback) {
    const Fields* v = find_field(named, key);
    return v ? field_converted(*v, key, "number", [](const Fields& f) { return to_float(f); })
             : fallback;
}

// No wrapper is needed, as truth accepts every type. A present null gives false even when the
// fallback is true.
bool bool_field(const Fields& named, std::string_view key, bool fallback) {
    const Fields* v = find_field(named, key);
    return v ? truth(*v) : fallback;
}

// to_text_field raises the field error itself, so this too goes without field_converted.
std::string text_field(const Fields& named, std::string_view key, std::string_view fallback) {
    const Fields* v = find_field(named, key);
    return v ? to_text_field(*v, key) : std::string(fallback);
}

// A present value outside the allowed texts gives the same result as an absent key, so the caller
// cannot tell the two apart.
std::string choice_field(const Fields& named, std::string_view key,
                         std::initializer_list<std::string_view> allowed,
                         std::string_view fallback) {
    const Fields* v = find_field(named, key);
    return v ? to_choice(*v, allowed, fallback) : std::string(fallback);
}

}  // namespace lumora
