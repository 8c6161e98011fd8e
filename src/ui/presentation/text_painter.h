#pragma once
// Text drawn as the toolkit draws it on a cairo context, without the cost the toolkit adds on
// every call: a new Pango context and layout, shaping the text again, and measuring it once
// more for the context's bounding box. A board draws its text glyph by glyph, so the same few
// characters in the same few fonts are drawn thousands of times a paint.
#include <cstddef>
#include <string>
#include <string_view>

#include <wx/dc.h>

#include <cairo.h>

#include "core/lru_cache.h"

typedef struct _PangoLayout PangoLayout;
typedef struct _PangoFontDescription PangoFontDescription;

namespace lumora {

class TextPainter {
public:
    TextPainter();
    ~TextPainter();
    TextPainter(const TextPainter&) = delete;
    TextPainter& operator=(const TextPainter&) = delete;

    // What dc.DrawText(text, x, y) draws with the context's font and text colour, text in UTF-8.
    void draw(wxDC& dc, std::string_view text, int x, int y);
    // The same, for a text that shows the time (a timer's digits, a clock, a date): a new one
    // every second, kept apart in a few layouts of its own, so that it neither fills the kept
    // layouts nor pushes a lesson's texts out of them.
    void draw_face(wxDC& dc, std::string_view text, int x, int y);

    // How many laid-out texts are kept (for tests).
    std::size_t kept_layouts() const { return layouts_.size(); }
    std::size_t kept_face_layouts() const { return face_layouts_.size(); }
    std::size_t face_layouts_capacity() const { return face_layouts_.capacity(); }

private:
    struct Key {
        PangoFontDescription* font;  // owned by the entry
        bool underlined;
        bool struck;
        std::string text;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };
    struct KeyEqual {
        bool operator()(const Key& a, const Key& b) const;
    };

    using Layouts = LruCache<Key, PangoLayout*, KeyHash, KeyEqual>;

    void draw_kept(Layouts& kept, wxDC& dc, std::string_view text, int x, int y);
    static void release(Key& key, PangoLayout* layout);
    void clear();
    // True when the context transforms and hints text as it did for the kept layouts; when not,
    // they are let go and the context's state becomes the one they are made for.
    bool same_state(cairo_t* cr);

    // The texts drawn most recently; a board draws a few hundred.
    Layouts layouts_;
    // The faces that show the time drawn most recently.
    Layouts face_layouts_;
    // The context state the layouts were made for, and scratch space to read the current one.
    bool has_state_ = false;
    cairo_matrix_t matrix_{};
    cairo_font_options_t* surface_options_ = nullptr;
    cairo_font_options_t* context_options_ = nullptr;
    cairo_font_options_t* scratch_surface_ = nullptr;
    cairo_font_options_t* scratch_context_ = nullptr;
};

}  // namespace lumora
