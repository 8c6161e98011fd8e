#include "ui/access/list_rows.h"

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

namespace lumora::list_rows {

namespace {

// Below this the toolkit's own way takes no time worth saving, and a list of a board's usual
// size keeps exactly what a screen reader is used to hearing from it.
constexpr unsigned LONG_LIST = 1000;

}  // namespace

void empty(wxListBox& list) {
    if (list.IsEmpty()) {
        return;
    }
#ifdef __WXGTK__
    if (list.GetCount() < LONG_LIST) {
        list.Clear();
        return;
    }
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
