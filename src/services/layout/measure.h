#pragma once
// The one road by which the layout engine measures text: select a font, measure a text.
// DcMeasurer puts any drawing context (paint, memory, client) behind it and caches extents;
// tests put a measurer with fixed metrics behind it.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <wx/dc.h>
#include <wx/font.h>
#include <wx/gdicmn.h>

#include "core/lru_cache.h"

#ifdef __WXGTK__
typedef struct _PangoLayout PangoLayout;
typedef struct _cairo cairo_t;
#endif

namespace lumora {

#ifdef __WXGTK__
// A new layout for board text on the cairo context, at the resolution of a desktop without a
// text scale. The toolkit measures and draws at the desktop's resolution, which a large-text
// setting raises: what pupils see would grow with the teacher's setting, and text measured by
// one and drawn by the other would spread apart. The caller owns the layout.
PangoLayout* new_board_layout(cairo_t* cr);
#endif

// The width and height of a line of board text in the context's font, measured as it is drawn
// on the board: on the toolkit's own measure only where no such layout can be had.
wxSize board_text_extent(wxDC& dc, const wxString& text);

class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // Selects the font for the measurements that follow.
    virtual void set_font(const wxFont& font) = 0;
    // Width and height in pixels of the text in the selected font. The text holds no line feed.
    virtual wxSize text_extent(std::u32string_view text) = 0;
};

// Measures through a wxDC, with extents cached by (font, text), so a layout that measures every
// character in its own font asks the context once per distinct pair. The cache keeps the pairs
// used most recently, up to a bound; the texts that change as they run (a timer's digits, a
// clock) go to a small cache of their own (see FaceTexts), so that a new one every second
// neither fills the large one nor pushes a lesson's texts out of it. Selecting a font is
// deferred: the context's SetFont happens only when a measurement is not in the cache or the
// caller asks for it, and only when the context does not hold that font already. While a
// measurer is bound to a context, fonts are selected on that context through it only.
//
// Two lives: made on one context, the cache lasts as long as the measurer and the context holds
// the font selected last when it ends. Made unbound (a canvas's), it is bound to each paint's
// context before use and keeps its cache across them for its owner's life; the font a newly
// bound context holds is unknown until the measurer sets one.
class DcMeasurer final : public TextMeasurer {
public:
    // Without the cache every selection and measurement goes straight to the context.
    explicit DcMeasurer(wxDC& dc, bool cache = true);
    DcMeasurer();
    ~DcMeasurer() override;
    DcMeasurer(const DcMeasurer&) = delete;
    DcMeasurer& operator=(const DcMeasurer&) = delete;

    // The context that the following measurements and font selections go to.
    void bind(wxDC& dc);

    void set_font(const wxFont& font) override;
    wxSize text_extent(std::u32string_view text) override;
    wxSize text_extent(const wxString& text);

    // Makes the context hold the font selected last, now.
    void sync_font();
    // Selects the font and makes the context hold it, for drawing.
    void use_font(const wxFont& font);

    // While one lives, the measurer keeps what it measures in the small cache of texts that show
    // the time (a timer's digits, a clock, a date): a new one every second, needed for a
    // second or two and then never again.
    class FaceTexts {
    public:
        explicit FaceTexts(DcMeasurer& measurer) : measurer_(measurer), was_(measurer.faces_) {
            measurer.faces_ = true;
        }
        ~FaceTexts() { measurer_.faces_ = was_; }
        FaceTexts(const FaceTexts&) = delete;
        FaceTexts& operator=(const FaceTexts&) = delete;

    private:
        DcMeasurer& measurer_;
        bool was_;
    };

    // How often the context itself was asked for an extent (for tests and benchmarks).
    std::size_t context_measurements() const { return context_measurements_; }
    // How many extents and fonts the cache holds (for tests).
    std::size_t cached_extents() const { return extents_.size(); }
    std::size_t cached_face_extents() const { return face_extents_.size(); }
    std::size_t face_extents_capacity() const { return face_extents_.capacity(); }
    std::size_t cached_fonts() const { return font_keys_.size(); }

private:
    struct FontKey {
        double point_size;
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

    wxDC* dc_ = nullptr;
    bool cache_ = true;
    bool sync_at_end_ = false;
    std::vector<FontKey> font_keys_;
    std::vector<wxFont> fonts_;
    std::size_t wanted_ = 0;
    std::size_t applied_ = 0;
    bool has_wanted_ = false;
    bool has_applied_ = false;
    LruCache<ExtentKey, wxSize, ExtentKeyHash> extents_;
    LruCache<ExtentKey, wxSize, ExtentKeyHash> face_extents_;
    bool faces_ = false;
    std::size_t context_measurements_ = 0;
};

}  // namespace lumora
