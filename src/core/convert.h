#pragma once
// The five value conversions of the component constructors, written once.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "core/errors.h"
#include "core/fields.h"

namespace lumora {

// Whole numbers stay, floats cut toward zero, booleans are 1/0, text holding a whole decimal
// number converts. Other text, NaN, infinity or a value outside 64 bits: ValueError.
// None, list or map: TypeError.
std::int64_t to_int(const Fields& value);

// Numbers and booleans convert, text holding a number converts; other text: ValueError;
// none, list or map: TypeError.
double to_float(const Fields& value);

// Python truth: false for none, false, zero, empty text, empty list and empty map.
bool truth(const Fields& value);

// Python str(): text unchanged, whole numbers as digits, floats in repr form, True/False, None.
std::string to_text(const Fields& value);

// Text conversion for fields that later code treats as text: none, lists and maps are a
// TypeError naming the field.
std::string to_text_field(const Fields& value, std::string_view field);

// Lower-cased text; the default when it is not one of the allowed texts. Never fails.
std::string to_choice(const Fields& value, std::initializer_list<std::string_view> allowed,
                      std::string_view fallback);

// Geometry: numbers and booleans convert, text that spells a number converts, anything else is
// NaN, so a value that cannot be drawn is reported by the integrity checks instead of stored.
double to_geometry(const Fields& value);

// A named value that does not convert. what() is the conversion's own text, as any caller
// had it; the field's name, what it holds (a text cut short, a list or map without its
// contents) and what was wanted ("whole number", "number", "text") are kept, so that a reader
// of files can say in plain words where the fault is.
class FieldProblem {
public:
    FieldProblem(std::string_view field, const Fields& value, std::string_view wanted);
    virtual ~FieldProblem() = default;
    const std::string& field() const { return field_; }
    const Fields& value() const { return value_; }
    const std::string& wanted() const { return wanted_; }

private:
    std::string field_;
    Fields value_;
    std::string wanted_;
};

class FieldValueError : public ValueError, public FieldProblem {
public:
    FieldValueError(const std::string& what, std::string_view field, const Fields& value,
                    std::string_view wanted)
        : ValueError(what), FieldProblem(field, value, wanted) {}
};

class FieldTypeError : public TypeError, public FieldProblem {
public:
    FieldTypeError(const std::string& what, std::string_view field, const Fields& value,
                   std::string_view wanted)
        : TypeError(what), FieldProblem(field, value, wanted) {}
};

// Named-value readers: the conversion of the key when present, the default otherwise. A value
// that does not convert is a FieldValueError or FieldTypeError.
std::int64_t int_field(const Fields& named, std::string_view key, std::int64_t fallback);
// The whole number of a value that belongs to a field (itself, or an entry of its list).
std::int64_t to_int_field(const Fields& value, std::string_view field);
double float_field(const Fields& named, std::string_view key, double fallback);
bool bool_field(const Fields& named, std::string_view key, bool fallback);
std::string text_field(const Fields& named, std::string_view key, std::string_view fallback);
std::string choice_field(const Fields& named, std::string_view key,
                         std::initializer_list<std::string_view> allowed,
                         std::string_view fallback);

}  // namespace lumora
