#include "ui/access/list_rows.h"

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

namespace lumora::list_rows {

void empty(wxListBox& list) {
    if (list.IsEmpty()) {
        return;
    }
#ifdef __WXGTK__
    GtkTreeView* view = GTK_TREE_VIEW(list.m_treeview);
    GtkTreeModel* model = gtk_tree_view_get_model(view);
    if (model) {
        // Parting the view from its rows drops their selection: no event says so, since the
        // rows go anyway (an event would have the list look through all of them).
        list.GTKDisableEvents();
        g_object_ref(model);
        gtk_tree_view_set_model(view, nullptr);
        list.Clear();
        gtk_tree_view_set_model(view, model);
        g_object_unref(model);
        list.GTKEnableEvents();
        return;
    }
#endif
    list.Clear();
}

void replace(wxListBox& list, const wxArrayString& labels) {
    empty(list);
    list.Set(labels);
}

}  // namespace lumora::list_rows
