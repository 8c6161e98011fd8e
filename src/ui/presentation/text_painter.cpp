/*
 * Draws text by finding its finished Pango layout in a cache and showing it on the context's cairo
 * surface; a text not found is laid out once and stored. Ordinary texts and time faces go through
 * the same draw_kept with separate caches, but share one remembered context state, so a change of
 * state empties both. The caches hold raw Pango pointers, which release must free whenever an
 * entry leaves. Where the cairo path does not apply, the toolkit draws the text itself.
 */
#include "ui/presentation/text_painter.h"

#include <functional>
#include <utility>

#include <pango/pangocairo.h>
#include <wx/font.h>
#include <wx/fontutil.h>
#include <wx/graphics.h>

#include "services/layout/measure.h"

namespace lumora {

namespace {

// About a megabyte and a half of Pango layouts.
constexpr std::size_t MAX_LAYOUTS = 1024;
// The last few seconds of every face a board shows.
constexpr std::size_t MAX_FACE_LAYOUTS = 16;

}  // namespace

TextPainter::TextPainter() : layouts_(MAX_LAYOUTS), face_layouts_(MAX_FACE_LAYOUTS) {}

TextPainter::~TextPainter() {
    // The entries hold raw pointers, so they are released before the caches go. The font options
    // are still null if no text ever reached same_state.
    clear();
    for (cairo_font_options_t* options :
         {surface_options_, context_options_, scratch_surface_, scratch_context_}) {
        if (options) {
            cairo_font_options_destroy(options);
        }
    }
}

bool TextPainter::same_state(cairo_t* cr) {
    if (!scratch_surface_) {
        surface_options_ = cairo_font_options_create();
        context_options_ = cairo_font_options_create();
        scratch_surface_ = cairo_font_options_create();
        scratch_context_ = cairo_font_options_create();
    }
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    cairo_surface_get_font_options(cairo_get_target(cr), scratch_surface_);
    cairo_get_font_options(cr, scratch_context_);
    // The comparison is exact and includes the offsets x0 and y0, so even a moved origin discards
    // the layouts.
    if (has_state_ && matrix.xx == matrix_.xx && matrix.yx == matrix_.yx &&
        matrix.xy == matrix_.xy && matrix.yy == matrix_.yy && matrix.x0 == matrix_.x0 &&
        matrix.y0 == matrix_.y0 && cairo_font_options_equal(scratch_surface_, surface_options_) &&
        cairo_font_options_equal(scratch_context_, context_options_)) {
        return true;
    }
    clear();
    has_state_ = true;
    matrix_ = matrix;
    // The options just read become the remembered ones, and the old ones become scratch space for
    // the next call, with nothing allocated.
    std::swap(surface_options_, scratch_surface_);
    std::swap(context_options_, scratch_context_);
    return false;
}

void TextPainter::release(Key& key, PangoLayout* layout) {
    pango_font_description_free(key.font);
    g_object_unref(layout);
}

void TextPainter::clear() {
    for (Layouts* kept : {&layouts_, &face_layouts_}) {
        for (auto& [key, layout] : *kept) {
            release(key, layout);
        }
        kept->clear();
    }
}

// Collisions do no harm, since KeyEqual decides. Equal font descriptions have equal hashes, as the
// lookup requires.
std::size_t TextPainter::KeyHash::operator()(const Key& key) const {
    return std::hash<std::string>()(key.text) ^ (pango_font_description_hash(key.font) * 31U) ^
           (static_cast<std::size_t>(key.underlined) << 1U) ^ static_cast<std::size_t>(key.struck);
}

// The cheap flags are compared first and the font descriptions last.
bool TextPainter::KeyEqual::operator()(const Key& a, const Key& b) const {
    return a.underlined == b.underlined && a.struck == b.struck && a.text == b.text &&
           pango_font_description_equal(a.font, b.font);
}

void TextPainter::draw(wxDC& dc, std::string_view text, int x, int y) {
    draw_kept(layouts_, dc, text, x, y);
}

void TextPainter::draw_face(wxDC& dc, std::string_view text, int x, int y) {
    draw_kept(face_layouts_, dc, text, x, y);
}

void TextPainter::draw_kept(Layouts& kept, wxDC& dc, std::string_view text, int x, int y) {
    if (text.empty()) {
        return;
    }
    wxGraphicsContext* gc = dc.GetGraphicsContext();
    const wxFont& font = dc.GetFont();
    auto* cr = gc ? static_cast<cairo_t*>(gc->GetNativeContext()) : nullptr;
    const wxNativeFontInfo* info = font.IsOk() ? font.GetNativeFontInfo() : nullptr;
    // An opaque background would have to be painted behind the text, which showing a layout does
    // not do, and Pango needs valid UTF-8. These cases, like a missing cairo context or font
    // description, go to the toolkit.
    if (!cr || !info || !info->description || dc.GetBackgroundMode() != wxBRUSHSTYLE_TRANSPARENT ||
        !g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
        dc.DrawText(wxString::FromUTF8(text.data(), text.size()), x, y);
        return;
    }
    // Pango's own update of a kept layout lays it out again every time, so a layout is kept
    // only while the context is as it was when the layout was made.
    same_state(cr);
    // The key borrows the font's description until it is stored.
    Key key{info->description, font.GetUnderlined(), font.GetStrikethrough(), std::string(text)};
    PangoLayout* layout = nullptr;
    if (PangoLayout* const* found = kept.find(key)) {
        layout = *found;
    } else {
        layout = new_board_layout(cr);
        pango_layout_set_font_description(layout, info->description);
        pango_layout_set_text(layout, key.text.data(), static_cast<int>(key.text.size()));
        // Underline and strikethrough are not part of the font description; they are set as
        // attributes here, which is why the key carries them separately.
        font.GTKSetPangoAttrs(layout);
        // The borrowed description belongs to the font, while release frees the one in the key, so
        // the stored key needs its own copy.
        key.font = pango_font_description_copy(info->description);
        // A full cache hands back the entry it pushed out, as when a 17th face arrives, and its
        // font and layout are freed here.
        if (auto evicted = kept.insert(std::move(key), layout)) {
            release(evicted->first, evicted->second);
        }
    }
    // The colour is set at each draw and is not in the key, so one layout serves every colour.
    const wxColour colour = dc.GetTextForeground();
    cairo_set_source_rgba(cr, colour.Red() / 255.0, colour.Green() / 255.0, colour.Blue() / 255.0,
                          colour.Alpha() / 255.0);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
}

}  // namespace lumora
