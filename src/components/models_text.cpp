/*
 * Turns field maps into styled text and its spans, writes them back, and words them for people to
 * read. A text component built from a map passes each entry of its span list through the strict
 * span reader. When the component is written out, each span goes through the matching writer, so
 * the keys of the two must stay in step. Position lookups walk the spans in stored order, which
 * makes that order part of the data.
 */
#include "components/models_text.h"

#include "core/convert.h"
#include "core/errors.h"
#include "core/pytext.h"

namespace lumora {

// ---- TextStyleSpan ----------------------------------------------------------------------------

TextStyleSpan::TextStyleSpan(std::int64_t start_, std::int64_t end_, bool bold_, bool italic_,
                             bool underline_, std::optional<std::string> foreground_,
                             std::optional<std::string> background_,
                             std::optional<std::int64_t> font_size_)
    : start(start_),
      end(end_),
      bold(bold_),
      italic(italic_),
      underline(underline_),
      foreground(std::move(foreground_)),
      background(std::move(background_)),
      font_size(font_size_) {}

namespace {

// Null means unset and must be caught before the text conversion, because the span writer puts
// null for a colour that is not there.
std::optional<std::string> optional_colour(const Fields& v, std::string_view key) {
    if (v.is_null()) {
        return std::nullopt;
    }
    return to_text_field(v, key);
}

}  // namespace

TextStyleSpan TextStyleSpan::from_dict(const Fields& data) {
    if (!data.is_object()) {
        throw TypeError(std::string("a span must be a map, not ") + type_name(data));
    }
    // One unknown key rejects the whole span, so a field added to to_dict must be added here too,
    // or written spans no longer load.
    static const std::set<std::string, std::less<>> keys = {
        "start", "end", "bold", "italic", "underline", "foreground", "background", "font_size"};
    for (const auto& item : data.items()) {
        if (!keys.contains(item.key())) {
            throw TypeError("a span has no field '" + item.key() + "'");
        }
    }
    const Fields* start = find_field(data, "start");
    const Fields* end = find_field(data, "end");
    // With both missing, the message names start.
    if (!start || !end) {
        throw TypeError(std::string("a span needs '") + (start ? "end" : "start") + "'");
    }
    // The order of the two is not checked here: a span from 5 to 5 loads and covers no position in
    // style_at.
    TextStyleSpan span(to_int_field(*start, "start"), to_int_field(*end, "end"));
    span.bold = bool_field(data, "bold", false);
    span.italic = bool_field(data, "italic", false);
    span.underline = bool_field(data, "underline", false);
    if (const Fields* v = find_field(data, "foreground")) {
        span.foreground = optional_colour(*v, "foreground");
    }
    if (const Fields* v = find_field(data, "background")) {
        span.background = optional_colour(*v, "background");
    }
    if (const Fields* v = find_field(data, "font_size"); v && !v->is_null()) {
        span.font_size = to_int_field(*v, "font_size");
    }
    return span;
}

std::vector<std::string> TextStyleSpan::describes() const {
    std::vector<std::string> words;
    if (bold) {
        words.emplace_back("bold");
    }
    if (italic) {
        words.emplace_back("italic");
    }
    if (underline) {
        words.emplace_back("underlined");
    }
    // A size of 0 or an empty colour is passed over like an unset one, though to_dict still writes
    // it. Bold, size 40 and foreground "red" give "bold", "40 point", "text colour red".
    if (font_size && *font_size != 0) {
        words.push_back(std::to_string(*font_size) + " point");
    }
    if (foreground && !foreground->empty()) {
        words.push_back("text colour " + *foreground);
    }
    if (background && !background->empty()) {
        words.push_back("highlight " + *background);
    }
    return words;
}

// Unset options are written as null rather than left out, so the map has the same eight keys for
// every span.
Fields TextStyleSpan::to_dict() const {
    Fields out = Fields::object();
    out["start"] = start;
    out["end"] = end;
    out["bold"] = bold;
    out["italic"] = italic;
    out["underline"] = underline;
    out["foreground"] = foreground ? Fields(*foreground) : Fields(nullptr);
    out["background"] = background ? Fields(*background) : Fields(nullptr);
    out["font_size"] = font_size ? Fields(*font_size) : Fields(nullptr);
    return out;
}

// ---- TextComponent ----------------------------------------------------------------------------

TextComponent::TextComponent(const std::string& text_, const Fields& named)
    : TextComponent(with_leading(named, "text", text_)) {}

// The fallbacks here repeat the member defaults in the header; change both together.
TextComponent::TextComponent(const Fields& named) : BoardComponent(ComponentKind::text, named) {
    text = text_field(named, "text", "New text");
    font_size = int_field(named, "font_size", 32);
    bold = bool_field(named, "bold", false);
    underline = bool_field(named, "underline", false);
    // A value without truth counts as no spans, whatever its type; another value that is not a
    // list is an error.
    if (const Fields* v = find_field(named, "spans"); v && truth(*v)) {
        if (!v->is_array()) {
            throw TypeError(std::string("spans must be a list, not ") + type_name(*v));
        }
        // Entries keep their order, overlaps included, and one bad entry makes the whole
        // construction fail.
        for (const Fields& entry : *v) {
            spans.push_back(TextStyleSpan::from_dict(entry));
        }
    }
    wrap_mode = choice_field(named, "wrap_mode", {"clip", "wrap"}, "wrap");
}

std::string TextComponent::label() const {
    // Emptiness is judged on the preview, so text that is not empty but previews as nothing also
    // gets the placeholder.
    const std::string preview = text::line_preview(text, 45);
    return "Text: " + (preview.empty() ? std::string("Empty text") : preview);
}

// With spans 0 to 5 and 3 to 8, position 4 gives the first and position 5 the second. The pointer
// leads into the spans vector, so it must not be kept across a change to that vector.
const TextStyleSpan* TextComponent::style_at(std::int64_t position) const {
    for (const auto& span : spans) {
        if (span.start <= position && position < span.end) {
            return &span;
        }
    }
    return nullptr;
}

void TextComponent::write_fields(Fields& out) const {
    out["text"] = text;
    out["font_size"] = font_size;
    out["bold"] = bold;
    out["underline"] = underline;
    Fields list = Fields::array();
    for (const auto& span : spans) {
        list.push_back(span.to_dict());
    }
    out["spans"] = std::move(list);
    out["wrap_mode"] = wrap_mode;
}

}  // namespace lumora
