#include "ui/access/accessible_status_bar.h"

#include <algorithm>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

namespace lumora {

namespace {

#ifdef __WXGTK__
AtkObject* accessible_of(wxWindow* window) {
    GtkWidget* widget = window->GetHandle();
    return widget ? gtk_widget_get_accessible(widget) : nullptr;
}
#endif

}  // namespace

AccessibleStatusBar::AccessibleStatusBar(wxWindow* parent, wxWindowID id, long style,
                                         const wxString& name)
    : wxStatusBar(parent, id, style, name) {
#ifdef __WXGTK__
    if (AtkObject* accessible = accessible_of(this)) {
        atk_object_set_role(accessible, ATK_ROLE_STATUSBAR);
    }
#endif
}

// The toolkit's own update repaints the whole window at once; the field is marked for the
// next paint instead.
void AccessibleStatusBar::DoUpdateStatusText(int number) {
    wxRect rect;
    if (GetFieldRect(number, rect)) {
        Refresh(true, &rect);
    }
#ifdef __WXGTK__
    if (number == 0) {
        if (AtkObject* accessible = accessible_of(this)) {
            atk_object_set_name(accessible, GetStatusText(0).utf8_str());
        }
    }
#endif
}

// The toolkit fits a text to the field by measuring all of it. A prefix of twice the field's
// width in characters overfills the field (a character narrower than half a pixel is rare), so
// the toolkit cuts that and adds its ellipsis; the mark after the prefix says it was cut should
// the prefix fit. The field's text is put back at once.
void AccessibleStatusBar::DrawFieldText(wxDC& dc, const wxRect& rect, int i, int textHeight) {
    wxStatusBarPane& pane = m_panes[static_cast<std::size_t>(i)];
    const wxString whole = pane.GetText();
    const std::size_t enough = static_cast<std::size_t>(std::max(64, 2 * rect.GetWidth()));
    if (whole.length() <= enough) {
        wxStatusBar::DrawFieldText(dc, rect, i, textHeight);
        return;
    }
    pane.SetText(whole.Left(enough) + wxString::FromUTF8("\u2026"));
    wxStatusBar::DrawFieldText(dc, rect, i, textHeight);
    pane.SetText(whole);
    SetEllipsizedFlag(i, true);
}

}  // namespace lumora
