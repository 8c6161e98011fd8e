#pragma once
#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "components/models.h"
#include "components/models_choice.h"

namespace lumora {

// Text that never changes once held. Copies share one buffer, so a large embedded image can
// be copied with its component without copying its bytes; assigning new text replaces the
// buffer and leaves the other copies as they were.
class SharedText {
public:
    SharedText() = default;
    // Implicit, so the field takes text like any other text field.
    SharedText(std::string text)
        : buffer_(text.empty() ? nullptr
                               : std::make_shared<const std::string>(std::move(text))) {}
    SharedText(const char* text) : SharedText(std::string(text)) {}
    explicit SharedText(std::shared_ptr<const std::string> buffer) : buffer_(std::move(buffer)) {}

    const std::string& str() const { return buffer_ ? *buffer_ : empty_text(); }
    operator const std::string&() const { return str(); }
    bool empty() const { return str().empty(); }
    std::size_t size() const { return str().size(); }
    // The shared buffer (none for empty text), for code that keeps the text without a copy.
    const std::shared_ptr<const std::string>& buffer() const { return buffer_; }

    friend bool operator==(const SharedText& a, const SharedText& b) {
        return a.buffer_ == b.buffer_ || a.str() == b.str();
    }
    template <typename T>
        requires std::convertible_to<const T&, std::string_view>
    friend bool operator==(const SharedText& a, const T& b) {
        return a.str() == std::string_view(b);
    }

private:
    static const std::string& empty_text() {
        static const std::string empty;
        return empty;
    }
    std::shared_ptr<const std::string> buffer_;
};

// An argument that reads as text but is not a map of named values.
template <typename T>
concept TextArgument = std::convertible_to<T, SharedText> &&
                       !std::same_as<std::remove_cvref_t<T>, Fields>;

// An embedded picture: the image file's bytes as base64 text, and the teacher's description.
class ImageComponent : public BoardComponent {
public:
    enum class FitMode { contain, cover, stretch };
    static constexpr ChoiceTable<FitMode, 3> FIT_MODES{{
        {"contain", FitMode::contain},
        {"cover", FitMode::cover},
        {"stretch", FitMode::stretch},
    }};

    explicit ImageComponent(const Fields& named = Fields::object());
    // The same taking the image text out of named instead of copying it.
    explicit ImageComponent(Fields&& named);
    template <TextArgument D>
    explicit ImageComponent(D&& data_base64_, const Fields& named = Fields::object())
        : ImageComponent(Leading{SharedText(std::forward<D>(data_base64_)), std::nullopt}, named) {}
    template <TextArgument D, TextArgument A>
    ImageComponent(D&& data_base64_, A&& alt_text_, const Fields& named = Fields::object())
        : ImageComponent(Leading{SharedText(std::forward<D>(data_base64_)),
                                 SharedText(std::forward<A>(alt_text_)).str()},
                         named) {}

    // Standard base64 of the image file; empty when there is no image.
    SharedText data_base64;
    std::string alt_text = "Image";
    std::string source_name = "image";
    FitMode fit_mode = FitMode::contain;

    // "contain", "cover" or "stretch".
    std::string_view fit_mode_text() const { return choice_text(fit_mode, FIT_MODES); }

    std::string label() const override;

    // The dictionary form with "" in place of the image text, which stays where it is: the
    // services that compare the whole lesson after every command hold it by its buffer.
    Fields to_dict_without_image_text() const;

protected:
    void write_fields(Fields& out) const override;

private:
    void write_fields(Fields& out, bool with_image_text) const;

    struct Leading {
        std::optional<SharedText> data_base64;
        std::optional<std::string> alt_text;
    };
    ImageComponent(Leading leading, const Fields& named);
};

// A question in large type.
class QuestionComponent : public BoardComponent {
public:
    explicit QuestionComponent(const Fields& named = Fields::object());
    QuestionComponent(const std::string& text_, const Fields& named = Fields::object());
    QuestionComponent(const char* text_, const Fields& named = Fields::object())
        : QuestionComponent(std::string(text_), named) {}

    std::string text = "Question";
    std::int64_t font_size = 36;

    std::string label() const override;

protected:
    void write_fields(Fields& out) const override;
};

// A bulleted or numbered list.
class ListComponent : public BoardComponent {
public:
    explicit ListComponent(const Fields& named = Fields::object());
    // No entries gives the two default entries.
    explicit ListComponent(const std::vector<std::string>& items_,
                           const Fields& named = Fields::object());

    std::vector<std::string> items{"Item 1", "Item 2"};
    std::int64_t font_size = 28;
    bool ordered = false;

    std::string label() const override;

protected:
    void write_fields(Fields& out) const override;
};

}  // namespace lumora
