#pragma once
// Moves a text component's formatting between the model and a multi-line rich text control
// (wxTE_MULTILINE | wxTE_RICH2), and puts the formatting at a position into words.
//
// The control is the only state. On GTK the control reports more than was set: every font
// change carries a whole font, and colours can come from the theme or the control's own
// colours. So these functions mark, inside the control, which sizes and colours were chosen on
// purpose (by a span or a selection change); a size or colour without that mark reads as the
// default. Plain text therefore reads back as no spans, and a component's spans read back as
// the same spans.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <wx/colour.h>
#include <wx/textctrl.h>

#include "components/models_text.h"

#ifdef __WXGTK__
typedef struct _GtkTextBuffer GtkTextBuffer;
#endif

namespace lumora {

#ifdef __WXGTK__
// The toolkit's text buffer behind a multi-line control, or null for a single-line one.
GtkTextBuffer* buffer_of(wxTextCtrl& ctrl);
#endif

// The formatting of one character.
struct StyleSignature {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    std::optional<std::string> foreground = {};  // colour text
    std::optional<std::string> background = {};  // colour text
    std::int64_t size = 0;                  // points

    bool operator==(const StyleSignature&) const = default;
};

// The changes a selection command asks for; an absent member leaves that attribute alone.
struct StyleChanges {
    std::optional<bool> bold = {};
    std::optional<bool> italic = {};
    std::optional<bool> underline = {};
    // A colour text; the empty text asks for the plain look (white highlight, black text).
    std::optional<std::string> background = {};
    std::optional<std::string> foreground = {};
    // Points, truncated toward zero; zero (or less) sets no size.
    std::optional<double> font_size = {};
};

// "#RRGGBB" in upper-case hexadecimal, or none for a colour that is not valid.
std::optional<std::string> colour_to_html(const wxColour& colour);

// Replaces the control's value and formatting with the component's text, base font and spans.
void apply_component_to_ctrl(wxTextCtrl& ctrl, const TextComponent& component);

// The formatting at a control position; a position the control cannot report gives plain text
// at the default size.
StyleSignature style_signature(wxTextCtrl& ctrl, long pos, std::int64_t default_size);

// The formatting of the first selected character, or none when nothing is selected.
std::optional<StyleSignature> selection_signature(wxTextCtrl& ctrl, std::int64_t default_size);

// Maximal runs of formatted text in text order, offsets in characters; plain runs are left out.
std::vector<TextStyleSpan> extract_spans(wxTextCtrl& ctrl, std::int64_t default_size);

// One sentence, for example "32 point, bold, highlight #FFFF00." or "Empty text. 32 point."
std::string describe_style(wxTextCtrl& ctrl, long pos, std::int64_t default_size);

// Changes the selected range; false (and nothing changed) when the selection is empty. A colour
// text the toolkit cannot read is a ValueError.
bool apply_to_selection(wxTextCtrl& ctrl, const StyleChanges& changes);

// Resets the selected range to plain text at the default size; false when nothing is selected.
bool clear_selection_formatting(wxTextCtrl& ctrl, std::int64_t default_size);

}  // namespace lumora
