#pragma once
// A status bar a screen reader can read. On GTK the toolkit draws the bar itself, so assistive
// technology sees an unnamed panel; this one carries the status-bar role and keeps its
// accessible name equal to the text of its first field, so "read status bar" gives the last
// sentence.
#include <wx/statusbr.h>

namespace lumora {

class AccessibleStatusBar : public wxStatusBar {
public:
    AccessibleStatusBar(wxWindow* parent, wxWindowID id, long style, const wxString& name);

protected:
    // Every write of a field's text (set, push, pop) comes through here.
    void DoUpdateStatusText(int number) override;
};

}  // namespace lumora
