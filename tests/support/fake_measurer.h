#pragma once
// A measurer with fixed metrics, for exact layout arithmetic in tests: every code point is
// char_width pixels wide (unless given a width of its own) and every text is line_height
// pixels high. With a reference size, both scale with the selected font's point size
// (metric × points ÷ reference, in whole pixels).
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <wx/font.h>

#include "core/pytext.h"
#include "services/layout/measure.h"

namespace lumora::testing {

class FakeMeasurer : public TextMeasurer {
public:
    explicit FakeMeasurer(int char_width = 10, int line_height = 20, int reference_size = 0)
        : char_width_(char_width), line_height_(line_height), reference_size_(reference_size) {}

    // A width of its own for one code point, in pixels at the reference size.
    FakeMeasurer& with_width(char32_t cp, int width) {
        widths_[cp] = width;
        return *this;
    }

    void set_font(const wxFont& font) override {
        font_ = font;
        ++font_selections;
    }

    wxSize text_extent(std::u32string_view text) override {
        measured.emplace_back(text);
        std::int64_t width = 0;
        for (char32_t cp : text) {
            auto found = widths_.find(cp);
            width += scaled(found == widths_.end() ? char_width_ : found->second);
        }
        // An empty text measures 0 by 0, as on a toolkit context.
        if (text.empty()) {
            return {0, 0};
        }
        return {static_cast<int>(width), static_cast<int>(scaled(line_height_))};
    }

    // The font selected last.
    const wxFont& font() const { return font_; }

    // Every text measured, in order, as UTF-8.
    std::vector<std::string> measured_texts() const {
        std::vector<std::string> out;
        for (const auto& t : measured) {
            out.push_back(text::to_utf8(t));
        }
        return out;
    }

    std::vector<std::u32string> measured;
    std::size_t font_selections = 0;

private:
    std::int64_t scaled(int metric) const {
        if (reference_size_ <= 0 || !font_.IsOk()) {
            return metric;
        }
        return static_cast<std::int64_t>(metric) * font_.GetPointSize() / reference_size_;
    }

    int char_width_;
    int line_height_;
    int reference_size_;
    std::map<char32_t, int> widths_;
    wxFont font_;
};

}  // namespace lumora::testing
