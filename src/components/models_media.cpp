#include "components/models_media.h"

#include "core/convert.h"
#include "core/errors.h"
#include "core/pytext.h"

namespace lumora {

namespace {

// A leading parameter given both first and by name.
void refuse_doubled(const Fields& named, std::string_view name) {
    if (find_field(named, name)) {
        throw TypeError("got multiple values for argument '" + std::string(name) + "'");
    }
}

// Text conversion where a value without truth (none, empty, false, zero) means the default.
std::string text_or_default(const Fields& named, std::string_view key, std::string_view fallback) {
    const Fields* v = find_field(named, key);
    if (!v || !truth(*v)) {
        return std::string(fallback);
    }
    return to_text_field(*v, key);
}

// A non-empty image text taken out of named, which is what its text conversion would give.
std::optional<SharedText> take_image_text(Fields& named) {
    if (!named.is_object()) {
        return std::nullopt;
    }
    auto it = named.find("data_base64");
    if (it == named.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) {
        return std::nullopt;
    }
    SharedText text(std::move(it->get_ref<std::string&>()));
    named.erase(it);
    return text;
}

}  // namespace

// ---- ImageComponent ---------------------------------------------------------------------------

ImageComponent::ImageComponent(const Fields& named) : ImageComponent(Leading{}, named) {}

ImageComponent::ImageComponent(Fields&& named)
    : ImageComponent(Leading{take_image_text(named), std::nullopt}, named) {}

ImageComponent::ImageComponent(Leading leading, const Fields& named)
    : BoardComponent(ComponentKind::image, named) {
    if (leading.data_base64) {
        refuse_doubled(named, "data_base64");
        data_base64 = std::move(*leading.data_base64);
    } else {
        data_base64 = text_or_default(named, "data_base64", "");
    }
    if (leading.alt_text) {
        refuse_doubled(named, "alt_text");
        alt_text = leading.alt_text->empty() ? "Image" : std::move(*leading.alt_text);
    } else {
        alt_text = text_or_default(named, "alt_text", "Image");
    }
    source_name = text_or_default(named, "source_name", "image");
    fit_mode = choice_enum_field(named, "fit_mode", FIT_MODES, FitMode::contain);
}

std::string ImageComponent::label() const {
    const std::string flat = text::replace_all(alt_text, "\n", " ");
    const std::string preview = text::substr(text::strip(flat), 0, 60);
    return "Image: " + (preview.empty() ? source_name : preview);
}

void ImageComponent::write_fields(Fields& out) const { write_fields(out, true); }

Fields ImageComponent::to_dict_without_image_text() const {
    Fields out = base_dict();
    write_fields(out, false);
    return out;
}

void ImageComponent::write_fields(Fields& out, bool with_image_text) const {
    // The map owns its texts, so the image bytes are copied once here. The keys go in before
    // the bytes: a map that grows copies the values it holds.
    out["data_base64"] = "";
    out["alt_text"] = alt_text;
    out["source_name"] = source_name;
    out["fit_mode"] = fit_mode_text();
    if (with_image_text) {
        out["data_base64"] = data_base64.str();
    }
}

// ---- QuestionComponent ------------------------------------------------------------------------

QuestionComponent::QuestionComponent(const std::string& text_, const Fields& named)
    : QuestionComponent(with_leading(named, "text", text_)) {}

QuestionComponent::QuestionComponent(const Fields& named)
    : BoardComponent(ComponentKind::question, named) {
    text = text_field(named, "text", "Question");
    font_size = int_field(named, "font_size", 36);
}

std::string QuestionComponent::label() const {
    return "Question: " + text::substr(text::replace_all(text, "\n", " "), 0, 45);
}

void QuestionComponent::write_fields(Fields& out) const {
    out["text"] = text;
    out["font_size"] = font_size;
}

// ---- ListComponent ----------------------------------------------------------------------------

namespace {

// Absent, none or another empty value gives the defaults; a list given, even an empty one (a
// list whose entries the teacher removed, read back from the history or a file), is kept. A
// scalar is not a list (text is not a list of characters); every entry takes the text
// conversion.
std::vector<std::string> read_items(const Fields& named) {
    const Fields* v = find_field(named, "items");
    if (!v || (!v->is_array() && !truth(*v))) {
        return {"Item 1", "Item 2"};
    }
    if (!v->is_array()) {
        throw TypeError(std::string("items must be a list, not ") + type_name(*v));
    }
    std::vector<std::string> out;
    out.reserve(v->size());
    for (const Fields& entry : *v) {
        out.push_back(to_text_field(entry, "a list item"));
    }
    return out;
}

}  // namespace

ListComponent::ListComponent(const std::vector<std::string>& items_, const Fields& named)
    : ListComponent(with_leading(named, "items", items_.empty() ? Fields() : Fields(items_))) {}

ListComponent::ListComponent(const Fields& named) : BoardComponent(ComponentKind::list, named) {
    items = read_items(named);
    font_size = int_field(named, "font_size", 28);
    ordered = bool_field(named, "ordered", false);
}

std::string ListComponent::label() const {
    return std::string(ordered ? "Numbered" : "Bullet") + " list: " +
           std::to_string(items.size()) + " items";
}

void ListComponent::write_fields(Fields& out) const {
    out["items"] = items;
    out["font_size"] = font_size;
    out["ordered"] = ordered;
}

}  // namespace lumora
