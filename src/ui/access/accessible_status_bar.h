#pragma once
// A status bar a screen reader can read. On GTK the toolkit draws the bar itself, so assistive
// technology sees an unnamed panel; this one carries the status-bar role and keeps its
// accessible name equal to the text of its first field, so "read status bar" gives the last
// sentence.
//
// A sentence may run to tens of thousands of characters (a warning that names every overlap).
// The field keeps it whole, and so does the accessible name, but the bar draws only what can
// fill its width, and a new text waits for the next paint instead of repainting the window.
#include <wx/statusbr.h>

namespace lumora {

class AccessibleStatusBar : public wxStatusBar {
public:
    AccessibleStatusBar(wxWindow* parent, wxWindowID id, long style, const wxString& name);

protected:
    // Every write of a field's text (set, push, pop) comes through here.
    void DoUpdateStatusText(int number) override;
    void DrawFieldText(wxDC& dc, const wxRect& rect, int i, int textHeight) override;
};

}  // namespace lumora
