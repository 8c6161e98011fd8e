#pragma once
// The canvas's text measurer: the layout engine measures through it and the drawing selects its
// fonts through it. Extents are cached by (font, text) for the life of the canvas, so a repaint
// measures nothing the canvas has measured before; the context being drawn changes from paint
// to paint and is bound before each one. The measurer knows which font the bound context holds,
// so a drawing operation sets a font only when it differs.
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <wx/dc.h>
#include <wx/font.h>
#include <wx/gdicmn.h>

#include "services/layout/measure.h"

namespace lumora {

class CanvasMeasurer final : public TextMeasurer {
public:
    // The context that the following measurements and font selections go to. Its font is
    // unknown until the measurer sets one.
    void bind(wxDC& dc);

    // Selects the font for the measurements that follow; the context is changed only when a
    // measurement is not in the cache.
    void set_font(const wxFont& font) override;
    wxSize text_extent(std::u32string_view text) override;
    wxSize text_extent(const wxString& text);

    // Selects the font and makes the bound context hold it, for drawing.
    void use_font(const wxFont& font);

    // How often the context itself was asked for an extent (tests and benchmarks).
    std::size_t context_measurements() const { return context_measurements_; }

private:
    struct FontKey {
        int point_size;
        int family;
        int style;
        int weight;
        bool underlined;
        bool strikethrough;
        wxString face;
        bool operator==(const FontKey&) const = default;
    };
    struct ExtentKey {
        std::size_t font;
        std::u32string text;
        bool operator==(const ExtentKey&) const = default;
    };
    struct ExtentKeyHash {
        std::size_t operator()(const ExtentKey& key) const;
    };

    std::size_t font_index(const wxFont& font);
    void apply_selected();

    wxDC* dc_ = nullptr;
    std::vector<FontKey> font_keys_;
    std::vector<wxFont> fonts_;
    std::size_t selected_ = 0;
    bool has_selected_ = false;
    std::size_t applied_ = 0;
    bool has_applied_ = false;
    std::unordered_map<ExtentKey, wxSize, ExtentKeyHash> extents_;
    std::size_t context_measurements_ = 0;
};

}  // namespace lumora
