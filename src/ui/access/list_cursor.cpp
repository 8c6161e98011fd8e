/*
 * Reads and moves the keyboard cursor of a wxListBox through the GtkTreeView behind it, where
 * cursor and selection are held apart. One function reports the cursor's row, one sets it and then
 * rebuilds the selection that this disturbs, and one hands the tree view its own movement signal
 * once the current key event is over. Outside GTK they do nothing and answer -1 or false.
 */
#include "ui/access/list_cursor.h"

#include <wx/weakref.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

namespace lumora::list_cursor {

#ifdef __WXGTK__
namespace {

GtkTreeView* tree_of(const wxListBox& list) { return GTK_TREE_VIEW(list.m_treeview); }

struct Movement {
    int key_code;
    GtkMovementStep step;
    int count;
};

// The sign of the count gives the direction: for buffer ends, -1 is the first row and 1 the last.
constexpr Movement MOVEMENTS[] = {
    {WXK_UP, GTK_MOVEMENT_DISPLAY_LINES, -1},
    {WXK_DOWN, GTK_MOVEMENT_DISPLAY_LINES, 1},
    {WXK_PAGEUP, GTK_MOVEMENT_PAGES, -1},
    {WXK_PAGEDOWN, GTK_MOVEMENT_PAGES, 1},
    {WXK_HOME, GTK_MOVEMENT_BUFFER_ENDS, -1},
    {WXK_END, GTK_MOVEMENT_BUFFER_ENDS, 1},
};

}  // namespace
#endif

int row(const wxListBox& list) {
#ifdef __WXGTK__
    GtkTreePath* path = nullptr;
    gtk_tree_view_get_cursor(tree_of(list), &path, nullptr);
    if (!path) {
        return -1;
    }
    // The first index of the path is the row; a path of depth 0 has no index to read. The path is
    // a copy that belongs to the caller, so it is freed below.
    const int found = gtk_tree_path_get_depth(path) > 0 ? gtk_tree_path_get_indices(path)[0] : -1;
    gtk_tree_path_free(path);
    return found;
#else
    (void)list;
    return -1;
#endif
}

void place(wxListBox& list, int target) {
#ifdef __WXGTK__
    if (target < 0 || static_cast<unsigned>(target) >= list.GetCount() || row(list) == target) {
        return;
    }
    // Read before the cursor moves, because moving it replaces the selection.
    wxArrayInt selected;
    list.GetSelections(selected);
    // Setting the cursor selects its row alone; the rows selected before are put back.
    list.GTKDisableEvents();
    GtkTreePath* path = gtk_tree_path_new_from_indices(target, -1);
    gtk_tree_view_set_cursor(tree_of(list), path, nullptr, FALSE);
    gtk_tree_path_free(path);
    GtkTreeSelection* selection = gtk_tree_view_get_selection(tree_of(list));
    gtk_tree_selection_unselect_all(selection);
    for (int r : selected) {
        GtkTreePath* kept = gtk_tree_path_new_from_indices(r, -1);
        gtk_tree_selection_select_path(selection, kept);
        gtk_tree_path_free(kept);
    }
    list.GTKEnableEvents();
#else
    (void)list;
    (void)target;
#endif
}

bool move_as_plain_key(wxListBox& list, int key_code) {
#ifdef __WXGTK__
    for (const Movement& movement : MOVEMENTS) {
        if (movement.key_code != key_code) {
            continue;
        }
        // The tree view reads the modifiers of the event being handled; after it there is none.
        list.CallAfter([weak = wxWeakRef<wxListBox>(&list), movement] {
            // The list may be destroyed before this runs; the weak reference is null by then.
            if (weak) {
                gboolean handled = FALSE;
                g_signal_emit_by_name(tree_of(*weak), "move-cursor", movement.step, movement.count,
                                      &handled);
            }
        });
        // True means the move is queued, so row() still gives the old row until the event loop
        // runs it.
        return true;
    }
    return false;
#else
    (void)list;
    (void)key_code;
    return false;
#endif
}

}  // namespace lumora::list_cursor
