#include "services/layout/measure.h"

#include <functional>

#ifdef __WXGTK__
#include <pango/pangocairo.h>
#include <wx/fontutil.h>
#include <wx/graphics.h>
#endif

namespace lumora {

namespace {

// Points are 1/72 inch; at this resolution a point size gives the pixels a board was designed in.
constexpr double BOARD_TEXT_DPI = 96.0;

// More than the pairs a board of lesson text measures, fitting included; about a megabyte.
constexpr std::size_t MAX_EXTENTS = 8192;
// A few seconds of every face on a board, in the sizes tried while fitting them.
constexpr std::size_t MAX_FACE_EXTENTS = 64;
// The fonts the extents are kept for. Past this many (sizes tried while fitting text, over a long
// session) they are let go, and the extents measured in them with them.
constexpr std::size_t MAX_FONTS = 256;

wxString to_wx_string(std::u32string_view text) {
    wxString out;
    out.reserve(text.size());
    for (char32_t cp : text) {
        out.Append(wxUniChar(static_cast<wxUint32>(cp)));
    }
    return out;
}

std::u32string to_u32(const wxString& text) {
    std::u32string out;
    out.reserve(text.length());
    for (wxUniChar ch : text) {
        out.push_back(static_cast<char32_t>(ch.GetValue()));
    }
    return out;
}

}  // namespace

#ifdef __WXGTK__
PangoLayout* new_board_layout(cairo_t* cr) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    pango_cairo_context_set_resolution(pango_layout_get_context(layout), BOARD_TEXT_DPI);
    pango_layout_context_changed(layout);
    return layout;
}
#endif

wxSize board_text_extent(wxDC& dc, const wxString& text) {
    if (text.empty()) {
        return {0, 0};
    }
#ifdef __WXGTK__
    wxGraphicsContext* gc = dc.GetGraphicsContext();
    auto* cr = gc ? static_cast<cairo_t*>(gc->GetNativeContext()) : nullptr;
    const wxFont& font = dc.GetFont();
    const wxNativeFontInfo* info = font.IsOk() ? font.GetNativeFontInfo() : nullptr;
    const wxScopedCharBuffer utf8 = text.utf8_str();
    if (cr && info && info->description && utf8.data()) {
        PangoLayout* layout = new_board_layout(cr);
        pango_layout_set_font_description(layout, info->description);
        pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.length()));
        int width = 0;
        int height = 0;
        pango_layout_get_pixel_size(layout, &width, &height);
        g_object_unref(layout);
        return {width, height};
    }
#endif
    wxCoord width = 0;
    wxCoord height = 0;
    dc.GetTextExtent(text, &width, &height);
    return {width, height};
}

DcMeasurer::DcMeasurer(wxDC& dc, bool cache)
    : dc_(&dc),
      cache_(cache),
      sync_at_end_(true),
      extents_(MAX_EXTENTS),
      face_extents_(MAX_FACE_EXTENTS) {}

DcMeasurer::DcMeasurer() : extents_(MAX_EXTENTS), face_extents_(MAX_FACE_EXTENTS) {}

DcMeasurer::~DcMeasurer() {
    if (sync_at_end_) {
        sync_font();
    }
}

void DcMeasurer::bind(wxDC& dc) {
    dc_ = &dc;
    has_applied_ = false;
}

std::size_t DcMeasurer::ExtentKeyHash::operator()(const ExtentKey& key) const {
    const std::size_t h = std::hash<std::u32string>{}(key.text);
    return h ^ (key.font + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
}

std::size_t DcMeasurer::font_index(const wxFont& font) {
    FontKey key{0.0, 0, 0, 0, false, false, wxString()};
    if (font.IsOk()) {
        key = FontKey{font.GetFractionalPointSize(),
                      static_cast<int>(font.GetFamily()),
                      static_cast<int>(font.GetStyle()),
                      static_cast<int>(font.GetWeight()),
                      font.GetUnderlined(),
                      font.GetStrikethrough(),
                      font.GetFaceName()};
    }
    for (std::size_t i = 0; i < font_keys_.size(); ++i) {
        if (font_keys_[i] == key) {
            return i;
        }
    }
    if (font_keys_.size() >= MAX_FONTS) {
        // The indices the extents are kept under name other fonts from now on.
        font_keys_.clear();
        fonts_.clear();
        extents_.clear();
        face_extents_.clear();
        has_wanted_ = has_applied_ = false;
    }
    font_keys_.push_back(std::move(key));
    fonts_.push_back(font);
    return font_keys_.size() - 1;
}

void DcMeasurer::set_font(const wxFont& font) {
    if (!cache_) {
        dc_->SetFont(font);
        return;
    }
    wanted_ = font_index(font);
    has_wanted_ = true;
}

void DcMeasurer::sync_font() {
    if (has_wanted_ && (!has_applied_ || applied_ != wanted_)) {
        dc_->SetFont(fonts_[wanted_]);
        applied_ = wanted_;
        has_applied_ = true;
    }
}

void DcMeasurer::use_font(const wxFont& font) {
    set_font(font);
    sync_font();
}

wxSize DcMeasurer::text_extent(std::u32string_view text) {
    if (!cache_) {
        ++context_measurements_;
        return board_text_extent(*dc_, to_wx_string(text));
    }
    // Before any selection the context's own font is measured; it gets a key of its own.
    if (!has_wanted_) {
        wanted_ = font_index(dc_->GetFont());
        applied_ = wanted_;
        has_wanted_ = has_applied_ = true;
    }
    auto& extents = faces_ ? face_extents_ : extents_;
    ExtentKey key{wanted_, std::u32string(text)};
    if (const wxSize* found = extents.find(key)) {
        return *found;
    }
    sync_font();
    ++context_measurements_;
    const wxSize size = board_text_extent(*dc_, to_wx_string(text));
    extents.insert(std::move(key), size);
    return size;
}

wxSize DcMeasurer::text_extent(const wxString& text) {
    return text_extent(std::u32string_view(to_u32(text)));
}

}  // namespace lumora
