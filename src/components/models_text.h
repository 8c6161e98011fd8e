#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "components/models.h"

namespace lumora {

// A styled run of a text component; end is exclusive, offsets count code points.
struct TextStyleSpan {
    std::int64_t start = 0;
    std::int64_t end = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    std::optional<std::string> foreground;
    std::optional<std::string> background;
    std::optional<std::int64_t> font_size;

    TextStyleSpan(std::int64_t start_, std::int64_t end_, bool bold_ = false, bool italic_ = false,
                  bool underline_ = false, std::optional<std::string> foreground_ = {},
                  std::optional<std::string> background_ = {},
                  std::optional<std::int64_t> font_size_ = {});

    // From a span map; a missing start or end, or a key that is no span field, is a TypeError.
    static TextStyleSpan from_dict(const Fields& data);

    // The spoken words for the run's formatting, in a fixed order.
    std::vector<std::string> describes() const;
    Fields to_dict() const;

    bool operator==(const TextStyleSpan&) const = default;
};

class TextComponent : public BoardComponent {
public:
    explicit TextComponent(const Fields& named = Fields::object());
    TextComponent(const std::string& text_, const Fields& named = Fields::object());
    TextComponent(const char* text_, const Fields& named = Fields::object())
        : TextComponent(std::string(text_), named) {}

    std::string text = "New text";
    std::int64_t font_size = 32;
    bool bold = false;
    bool underline = false;
    std::vector<TextStyleSpan> spans;
    std::string wrap_mode = "wrap";

    std::string label() const override;
    // The first span covering the position, or nullptr.
    const TextStyleSpan* style_at(std::int64_t position) const;

protected:
    void write_fields(Fields& out) const override;
};

}  // namespace lumora
