#pragma once
// What a screen reader reads of a control over ATK: its name and its description, empty when it
// has none.
#include <string>

#include <gtk/gtk.h>
#include <wx/window.h>

namespace lumora::testing {

inline std::string atk_name(GtkWidget* widget) {
    const char* name = atk_object_get_name(gtk_widget_get_accessible(widget));
    return name ? name : "";
}
inline std::string atk_name(wxWindow* window) {
    return atk_name(static_cast<GtkWidget*>(window->GetHandle()));
}
inline std::string atk_description(GtkWidget* widget) {
    const char* text = atk_object_get_description(gtk_widget_get_accessible(widget));
    return text ? text : "";
}

}  // namespace lumora::testing
