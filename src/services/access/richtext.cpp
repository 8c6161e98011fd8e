#include "services/access/richtext.h"

#include <algorithm>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

#include "core/errors.h"
#include "core/pymath.h"
#include "services/layout/layout.h"

namespace lumora {

#ifdef __WXGTK__
GtkTextBuffer* buffer_of(wxTextCtrl& ctrl) {
    GtkWidget* widget = ctrl.GetConnectWidget();
    return widget && GTK_IS_TEXT_VIEW(widget) ? gtk_text_view_get_buffer(GTK_TEXT_VIEW(widget))
                                              : nullptr;
}
#endif

namespace {

// ---- What was chosen on purpose --------------------------------------------------------------
// GTK reports a whole font wherever any font was set and may report the theme's or the
// control's colours, so the reported values alone cannot tell a chosen size or colour from one
// the toolkit filled in. We keep that knowledge in the control itself, as property-less tags of
// the text buffer: they move with the text when the teacher types, deletes or pastes. Where the
// toolkit reports only what was set, the report is trusted as it is.

enum class Mark { size, foreground, background };

#ifdef __WXGTK__

const char* mark_name(Mark mark) {
    switch (mark) {
        case Mark::size:
            return "lumora-chosen-size";
        case Mark::foreground:
            return "lumora-chosen-foreground";
        case Mark::background:
            return "lumora-chosen-background";
    }
    return "";
}

GtkTextTag* find_mark_tag(GtkTextBuffer* buffer, Mark mark) {
    return gtk_text_tag_table_lookup(gtk_text_buffer_get_tag_table(buffer), mark_name(mark));
}

void set_mark(wxTextCtrl& ctrl, Mark mark, long start, long end, bool on) {
    GtkTextBuffer* buffer = buffer_of(ctrl);
    if (!buffer || start >= end) {
        return;
    }
    GtkTextTag* tag = find_mark_tag(buffer, mark);
    if (!tag) {
        if (!on) {
            return;
        }
        tag = gtk_text_buffer_create_tag(buffer, mark_name(mark), nullptr);
    }
    GtkTextIter from;
    GtkTextIter to;
    gtk_text_buffer_get_iter_at_offset(buffer, &from, static_cast<gint>(start));
    gtk_text_buffer_get_iter_at_offset(buffer, &to, static_cast<gint>(end));
    if (on) {
        gtk_text_buffer_apply_tag(buffer, tag, &from, &to);
    } else {
        gtk_text_buffer_remove_tag(buffer, tag, &from, &to);
    }
}

bool has_mark(wxTextCtrl& ctrl, Mark mark, long pos) {
    GtkTextBuffer* buffer = buffer_of(ctrl);
    if (!buffer) {
        return true;
    }
    GtkTextTag* tag = find_mark_tag(buffer, mark);
    if (!tag) {
        return false;
    }
    GtkTextIter at;
    gtk_text_buffer_get_iter_at_offset(buffer, &at, static_cast<gint>(pos));
    return gtk_text_iter_has_tag(&at, tag);
}

// The formatting of a character comes from the tags on it, so it can only change where some
// tag starts or ends: reading the style there alone gives the same runs as reading every
// character, at a fraction of the cost.
long next_style_boundary(wxTextCtrl& ctrl, long pos, long end) {
    GtkTextBuffer* buffer = buffer_of(ctrl);
    if (!buffer) {
        return pos + 1;
    }
    GtkTextIter at;
    gtk_text_buffer_get_iter_at_offset(buffer, &at, static_cast<gint>(pos));
    gtk_text_iter_forward_to_tag_toggle(&at, nullptr);
    const long next = gtk_text_iter_get_offset(&at);
    return next > pos ? std::min(next, end) : end;
}

#else

void set_mark(wxTextCtrl&, Mark, long, long, bool) {}
bool has_mark(wxTextCtrl&, Mark, long) { return true; }
long next_style_boundary(wxTextCtrl&, long pos, long) { return pos + 1; }

#endif

// ---- Positions -------------------------------------------------------------------------------
// Spans count characters (code points). The control counts code points on GTK and UTF-16 units
// where wxString is UTF-16, so offsets are converted where they cross.

class Positions {
public:
    explicit Positions(const wxString& value) {
        if constexpr (sizeof(wchar_t) == 2) {
            long unit = 0;
            for (wxUniChar c : value) {
                ctrl_.push_back(unit);
                unit += c.GetValue() > 0xFFFF ? 2 : 1;
            }
            ctrl_.push_back(unit);
        } else {
            count_ = static_cast<long>(value.length());
        }
    }
    long chars() const { return ctrl_.empty() ? count_ : static_cast<long>(ctrl_.size()) - 1; }
    long to_ctrl(long ch) const { return ctrl_.empty() ? ch : ctrl_[static_cast<size_t>(ch)]; }

private:
    std::vector<long> ctrl_;
    long count_ = 0;
};

// ---- Reading ---------------------------------------------------------------------------------

// The toolkit keeps sizes in scaled integers; beyond the layout's largest size they overflow.
int toolkit_size(std::int64_t points) {
    return static_cast<int>(clamp_value<std::int64_t>(points, 1, MAX_FONT_POINTS));
}

// wxColour(text) for a non-empty colour text; an invalid colour when the toolkit cannot read it.
wxColour parse_colour(const std::string& text) {
    wxColour colour;
    if (!text.empty()) {
        colour.Set(wxString::FromUTF8(text));
    }
    return colour;
}

bool can_report(wxTextCtrl& ctrl, long pos) {
    return pos >= 0 && pos <= ctrl.GetLastPosition();
}

std::optional<std::string> chosen_colour(wxTextCtrl& ctrl, Mark mark, long pos, bool reported,
                                         const wxColour& colour) {
    if (!reported || !has_mark(ctrl, mark, pos)) {
        return std::nullopt;
    }
    return colour_to_html(colour);
}

// The whole font at one character, as a font change must rewrite it.
struct FontState {
    int size = 0;
    bool size_chosen = false;
    wxFontWeight weight = wxFONTWEIGHT_NORMAL;
    wxFontStyle style = wxFONTSTYLE_NORMAL;
    bool underline = false;

    bool operator==(const FontState&) const = default;
};

FontState font_state(wxTextCtrl& ctrl, long pos) {
    FontState state;
    wxTextAttr attr;
    // Text that never received a font shows in the control's own font.
    state.size = ctrl.GetFont().GetPointSize();
    if (!ctrl.GetStyle(pos, attr)) {
        return state;
    }
    if (attr.HasFontSize()) {
        state.size = attr.GetFontSize();
        state.size_chosen = has_mark(ctrl, Mark::size, pos);
    }
    if (attr.HasFontWeight()) {
        state.weight = attr.GetFontWeight();
    }
    if (attr.HasFontItalic()) {
        state.style = attr.GetFontStyle();
    }
    state.underline = attr.HasFontUnderlined() && attr.GetFontUnderlined();
    return state;
}

// ---- Writing ---------------------------------------------------------------------------------

struct FontChange {
    std::optional<wxFontWeight> weight;
    std::optional<wxFontStyle> style;
    std::optional<bool> underline;
    std::optional<int> size;  // a size chosen on purpose

    bool any() const { return weight || style || underline || size; }
};

void set_font(wxTextCtrl& ctrl, long start, long end, const FontState& font) {
    wxTextAttr attr;
    attr.SetFontSize(font.size);
    attr.SetFontWeight(font.weight);
    attr.SetFontStyle(font.style);
    attr.SetFontUnderlined(font.underline);
    ctrl.SetStyle(start, end, attr);
    set_mark(ctrl, Mark::size, start, end, font.size_chosen);
}

// A font attribute cannot be set alone (the control replaces the whole font), so each run of
// equal font gets its own font back with the change merged in.
void change_font(wxTextCtrl& ctrl, long start, long end, const FontChange& change) {
    if (start >= end || !change.any()) {
        return;
    }
    auto merged = [&change](FontState font) {
        if (change.weight) {
            font.weight = *change.weight;
        }
        if (change.style) {
            font.style = *change.style;
        }
        if (change.underline) {
            font.underline = *change.underline;
        }
        if (change.size) {
            font.size = *change.size;
            font.size_chosen = true;
        }
        return font;
    };
    long run_start = start;
    FontState run = font_state(ctrl, start);
    for (long pos = start + 1; pos < end; ++pos) {
        FontState here = font_state(ctrl, pos);
        if (here != run) {
            set_font(ctrl, run_start, pos, merged(run));
            run_start = pos;
            run = here;
        }
    }
    set_font(ctrl, run_start, end, merged(run));
}

void set_colour(wxTextCtrl& ctrl, Mark mark, long start, long end, const wxColour& colour,
                bool chosen) {
    wxTextAttr attr;
    if (mark == Mark::foreground) {
        attr.SetTextColour(colour);
    } else {
        attr.SetBackgroundColour(colour);
    }
    ctrl.SetStyle(start, end, attr);
    set_mark(ctrl, mark, start, end, chosen);
}

// A selection colour change: a colour text sets that colour; the empty text gives the plain
// look (the given fallback) and no chosen colour.
void change_colour(wxTextCtrl& ctrl, Mark mark, long start, long end, const std::string& text,
                   const wxColour& plain) {
    if (text.empty()) {
        set_colour(ctrl, mark, start, end, plain, false);
        return;
    }
    set_colour(ctrl, mark, start, end, parse_colour(text), true);
}

bool selected_range(wxTextCtrl& ctrl, long& start, long& end) {
    ctrl.GetSelection(&start, &end);
    if (start > end) {
        std::swap(start, end);
    }
    return start != end;
}

void reselect(wxTextCtrl& ctrl, long start, long end) {
    ctrl.SetSelection(start, end);
    ctrl.SetFocus();
}

}  // namespace

std::optional<std::string> colour_to_html(const wxColour& colour) {
    if (!colour.IsOk()) {
        return std::nullopt;
    }
    return colour.GetAsString(wxC2S_HTML_SYNTAX).Upper().utf8_string();
}

void apply_component_to_ctrl(wxTextCtrl& ctrl, const TextComponent& component) {
    const wxString value = wxString::FromUTF8(component.text);
    // The toolkit keeps the old formatting when the new value equals the old one.
    ctrl.Clear();
    ctrl.SetValue(value);
    const Positions positions(value);
    const long length = positions.chars();
    if (length == 0) {
        return;
    }
    const long ctrl_length = positions.to_ctrl(length);

    FontState base;
    base.size = toolkit_size(component.font_size);
    base.weight = component.bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL;
    base.underline = component.underline;
    set_font(ctrl, 0, ctrl_length, base);

    for (const TextStyleSpan& span : component.spans) {
        if (span.end <= span.start) {
            continue;
        }
        const long first = static_cast<long>(std::max<std::int64_t>(0, span.start));
        const long last = static_cast<long>(std::min<std::int64_t>(length, span.end));
        if (first >= last) {
            continue;
        }
        const long start = positions.to_ctrl(first);
        const long end = positions.to_ctrl(last);
        // A span only adds formatting on top of what is there.
        FontChange change;
        if (span.bold) {
            change.weight = wxFONTWEIGHT_BOLD;
        }
        if (span.italic) {
            change.style = wxFONTSTYLE_ITALIC;
        }
        if (span.underline) {
            change.underline = true;
        }
        if (span.font_size && *span.font_size != 0) {
            change.size = toolkit_size(*span.font_size);
        }
        change_font(ctrl, start, end, change);
        for (auto [mark, text] : {std::pair{Mark::foreground, &span.foreground},
                                  std::pair{Mark::background, &span.background}}) {
            if (!text->has_value() || (*text)->empty()) {
                continue;
            }
            // A stored colour the toolkit cannot read is left out rather than painted wrongly.
            const wxColour colour = parse_colour(**text);
            if (colour.IsOk()) {
                set_colour(ctrl, mark, start, end, colour, true);
            }
        }
    }
}

StyleSignature style_signature(wxTextCtrl& ctrl, long pos, std::int64_t default_size) {
    StyleSignature sig;
    sig.size = default_size;
    wxTextAttr attr;
    if (!can_report(ctrl, pos) || !ctrl.GetStyle(pos, attr)) {
        return sig;
    }
    sig.bold = attr.HasFontWeight() && attr.GetFontWeight() == wxFONTWEIGHT_BOLD;
    sig.italic = attr.HasFontItalic() && attr.GetFontStyle() == wxFONTSTYLE_ITALIC;
    sig.underline = attr.HasFontUnderlined() && attr.GetFontUnderlined();
    sig.foreground = chosen_colour(ctrl, Mark::foreground, pos, attr.HasTextColour(),
                                   attr.GetTextColour());
    sig.background = chosen_colour(ctrl, Mark::background, pos, attr.HasBackgroundColour(),
                                   attr.GetBackgroundColour());
    if (attr.HasFontSize() && has_mark(ctrl, Mark::size, pos)) {
        sig.size = attr.GetFontSize();
    }
    return sig;
}

std::optional<StyleSignature> selection_signature(wxTextCtrl& ctrl, std::int64_t default_size) {
    long start = 0;
    long end = 0;
    if (!selected_range(ctrl, start, end)) {
        return std::nullopt;
    }
    const long pos = std::min(start, std::max(0L, ctrl.GetLastPosition() - 1));
    return style_signature(ctrl, pos, default_size);
}

std::vector<TextStyleSpan> extract_spans(wxTextCtrl& ctrl, std::int64_t default_size) {
    std::vector<TextStyleSpan> spans;
    const Positions positions(ctrl.GetValue());
    const long length = positions.chars();
    if (length == 0) {
        return spans;
    }
    auto close = [&](long start, long end, const StyleSignature& sig) {
        std::optional<std::int64_t> size;
        if (sig.size != default_size) {
            size = sig.size;
        }
        if (sig.bold || sig.italic || sig.underline || sig.foreground || sig.background || size) {
            spans.emplace_back(start, end, sig.bold, sig.italic, sig.underline, sig.foreground,
                               sig.background, size);
        }
    };
    long run_start = 0;
    StyleSignature run = style_signature(ctrl, positions.to_ctrl(0), default_size);
    for (long ch = next_style_boundary(ctrl, 0, length); ch < length;
         ch = next_style_boundary(ctrl, ch, length)) {
        StyleSignature here = style_signature(ctrl, positions.to_ctrl(ch), default_size);
        if (here != run) {
            close(run_start, ch, run);
            run_start = ch;
            run = std::move(here);
        }
    }
    close(run_start, length, run);
    return spans;
}

std::string describe_style(wxTextCtrl& ctrl, long pos, std::int64_t default_size) {
    const long length = ctrl.GetLastPosition();
    if (ctrl.GetValue().empty() || length <= 0) {
        return "Empty text. " + std::to_string(default_size) + " point.";
    }
    const StyleSignature sig =
        style_signature(ctrl, std::max(0L, std::min(pos, length - 1)), default_size);
    std::vector<std::string> parts = {std::to_string(sig.size) + " point"};
    if (sig.bold) {
        parts.emplace_back("bold");
    }
    if (sig.italic) {
        parts.emplace_back("italic");
    }
    if (sig.underline) {
        parts.emplace_back("underlined");
    }
    if (sig.foreground) {
        parts.push_back("text colour " + *sig.foreground);
    }
    if (sig.background) {
        parts.push_back("highlight " + *sig.background);
    }
    if (parts.size() == 1) {
        parts.emplace_back("no additional formatting");
    }
    std::string sentence;
    for (const auto& part : parts) {
        sentence += (sentence.empty() ? "" : ", ") + part;
    }
    return sentence + ".";
}

bool apply_to_selection(wxTextCtrl& ctrl, const StyleChanges& changes) {
    long start = 0;
    long end = 0;
    if (!selected_range(ctrl, start, end)) {
        return false;
    }
    // Refuse an unreadable colour before anything changes.
    for (const auto* text : {&changes.background, &changes.foreground}) {
        if (*text && !(*text)->empty() && !parse_colour(**text).IsOk()) {
            throw ValueError("\"" + **text + "\" is not a colour.");
        }
    }
    FontChange font;
    if (changes.bold) {
        font.weight = *changes.bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL;
    }
    if (changes.italic) {
        font.style = *changes.italic ? wxFONTSTYLE_ITALIC : wxFONTSTYLE_NORMAL;
    }
    if (changes.underline) {
        font.underline = *changes.underline;
    }
    if (changes.font_size) {
        const std::int64_t points = trunc_i64(*changes.font_size);
        if (points > 0) {
            font.size = toolkit_size(points);
        }
    }
    change_font(ctrl, start, end, font);
    if (changes.background) {
        change_colour(ctrl, Mark::background, start, end, *changes.background, *wxWHITE);
    }
    if (changes.foreground) {
        change_colour(ctrl, Mark::foreground, start, end, *changes.foreground, *wxBLACK);
    }
    reselect(ctrl, start, end);
    return true;
}

bool clear_selection_formatting(wxTextCtrl& ctrl, std::int64_t default_size) {
    long start = 0;
    long end = 0;
    if (!selected_range(ctrl, start, end)) {
        return false;
    }
    FontState plain;
    plain.size = toolkit_size(default_size);
    set_font(ctrl, start, end, plain);
    set_colour(ctrl, Mark::foreground, start, end, *wxBLACK, false);
    set_colour(ctrl, Mark::background, start, end, *wxWHITE, false);
    reselect(ctrl, start, end);
    return true;
}

}  // namespace lumora
