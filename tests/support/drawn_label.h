#pragma once
// What of a label is really drawn: GTK lays the label's text out in the space the label was
// given, and draws only what falls inside it. A label whose lines come out taller than that
// space loses its last line; one that reaches past its window's client area loses what lies
// outside.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/stattext.h>
#include <wx/window.h>

#include <gtk/gtk.h>

namespace lumora::testing {

inline std::vector<std::string> words_of(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (const char c : text) {
        if (c == ' ' || c == '\n' || c == '\t') {
            if (!word.empty()) {
                words.push_back(word);
            }
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) {
        words.push_back(word);
    }
    return words;
}

// Every word of `text` laid out in the label, in order, and every line of the layout inside the
// label's space, and that space inside the client area of the label's window, which lies on the
// screen's work area.
inline ::testing::AssertionResult every_line_drawn(wxStaticText& label, const std::string& text,
                                                   const wxRect& work_area) {
    GtkWidget* widget = static_cast<GtkWidget*>(label.GetHandle());
    PangoLayout* layout = gtk_label_get_layout(GTK_LABEL(widget));
    const std::string laid_out = pango_layout_get_text(layout);
    if (words_of(laid_out) != words_of(text)) {
        return ::testing::AssertionFailure() << "laid out \"" << laid_out << "\"";
    }
    GtkAllocation given{};
    gtk_widget_get_allocation(widget, &given);
    int width = 0;
    int height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    if (height > given.height || width > given.width) {
        return ::testing::AssertionFailure()
               << pango_layout_get_line_count(layout) << " lines of " << width << "x" << height
               << " in " << given.width << "x" << given.height;
    }
    wxWindow* top = wxGetTopLevelParent(&label);
    wxPoint at = label.GetPosition();
    for (wxWindow* w = label.GetParent(); w && w != top; w = w->GetParent()) {
        at += w->GetPosition();
    }
    const wxRect client(top->GetClientSize());
    const wxRect shown(at, label.GetSize());
    if (!client.Contains(shown)) {
        return ::testing::AssertionFailure()
               << "label at " << shown.x << "," << shown.y << " " << shown.width << "x"
               << shown.height << " in a client area of " << client.width << "x" << client.height;
    }
    // Where the display itself has the window.
    GdkWindow* window = gtk_widget_get_window(static_cast<GtkWidget*>(top->GetHandle()));
    int x = 0;
    int y = 0;
    gdk_window_get_origin(window, &x, &y);
    const wxRect on_screen(x, y, gdk_window_get_width(window), gdk_window_get_height(window));
    if (!work_area.Contains(on_screen)) {
        return ::testing::AssertionFailure()
               << "window at " << on_screen.x << "," << on_screen.y << " " << on_screen.width
               << "x" << on_screen.height << " past the screen";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace lumora::testing
