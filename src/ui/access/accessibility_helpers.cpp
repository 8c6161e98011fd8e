#include "ui/access/accessibility_helpers.h"

#include <wx/cshelp.h>
#include <wx/tooltip.h>

#include "core/errors.h"

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

namespace lumora {

namespace {

#ifdef __WXGTK__
void set_accessible(GtkWidget* widget, const wxString& name, const wxString& description) {
    if (!widget) {
        return;
    }
    AtkObject* accessible = gtk_widget_get_accessible(widget);
    if (!accessible) {
        return;
    }
    atk_object_set_name(accessible, name.utf8_str());
    if (!description.empty()) {
        atk_object_set_description(accessible, description.utf8_str());
    }
}

// The button inside a choice (a combo box without an entry), which is what takes the focus.
GtkWidget* inner_toggle_button(GtkWidget* widget) {
    if (GTK_IS_TOGGLE_BUTTON(widget)) {
        return widget;
    }
    GtkWidget* found = nullptr;
    if (GTK_IS_CONTAINER(widget)) {
        gtk_container_forall(
            GTK_CONTAINER(widget),
            [](GtkWidget* child, gpointer result) {
                auto** found_so_far = static_cast<GtkWidget**>(result);
                if (!*found_so_far) {
                    *found_so_far = inner_toggle_button(child);
                }
            },
            &found);
    }
    return found;
}

// Composite controls (a multi-line text inside its scrolled window, a slider inside its box, a
// choice's button) take the focus on an inner widget; the screen reader reads the name of the
// focused one, and one that meets the choice's button unnamed reads the label beside it instead.
void name_native(wxWindow* control, const wxString& name, const wxString& description) {
    GtkWidget* outer = control->GetHandle();
    GtkWidget* inner = control->GetConnectWidget();
    set_accessible(outer, name, description);
    if (inner != outer) {
        set_accessible(inner, name, description);
    }
    if (GTK_IS_COMBO_BOX(inner) && !gtk_combo_box_get_has_entry(GTK_COMBO_BOX(inner))) {
        if (GtkWidget* button = inner_toggle_button(inner); button && button != inner) {
            set_accessible(button, name, description);
        }
    }
}

// The toolkit ties each text label to the control after it, whenever it next orders the focus
// chain, so that the label's mnemonic letter would reach that control; the screen reader then
// reads the label as the control's name and drops the control's own ("Announce at" for the check
// box "Announce at 1 minute", a note for the Cancel button after it). A label without a mnemonic
// letter keeps no such tie. A label whose accessible exists already (a screen reader read it as
// the dialog opened) records the tie as relations of both accessibles, which outlive the tie and
// keep the control read by the label ("Visual style" for the choice "Timer visual style").
void untie_label(GtkLabel* label) {
    GtkWidget* control = gtk_label_get_mnemonic_widget(label);
    if (control && gtk_label_get_mnemonic_keyval(label) == GDK_KEY_VoidSymbol) {
        gtk_label_set_mnemonic_widget(label, nullptr);
        AtkObject* label_accessible = gtk_widget_get_accessible(GTK_WIDGET(label));
        AtkObject* control_accessible = gtk_widget_get_accessible(control);
        if (label_accessible && control_accessible) {
            atk_object_remove_relationship(control_accessible, ATK_RELATION_LABELLED_BY,
                                           label_accessible);
            atk_object_remove_relationship(label_accessible, ATK_RELATION_LABEL_FOR,
                                           control_accessible);
        }
    }
}

void on_label_tied(GObject* label, GParamSpec*, gpointer) { untie_label(GTK_LABEL(label)); }

void untie_plain_labels(GtkWidget* widget, gpointer) {
    if (GTK_IS_LABEL(widget)) {
        static const char* const WATCHED = "lumora-label-untied";
        if (!g_object_get_data(G_OBJECT(widget), WATCHED)) {
            g_object_set_data(G_OBJECT(widget), WATCHED, GINT_TO_POINTER(1));
            g_signal_connect(widget, "notify::mnemonic-widget", G_CALLBACK(on_label_tied), nullptr);
        }
        untie_label(GTK_LABEL(widget));
    } else if (GTK_IS_CONTAINER(widget)) {
        gtk_container_forall(GTK_CONTAINER(widget), untie_plain_labels, nullptr);
    }
}

// A window that only now appears: the toolkit's own dialogs are built out of our reach.
gboolean on_window_mapped(GSignalInvocationHint*, guint count, const GValue* values, gpointer) {
    if (count == 0 || !G_VALUE_HOLDS_OBJECT(&values[0])) {
        return TRUE;
    }
    GObject* object = static_cast<GObject*>(g_value_get_object(&values[0]));
    if (!GTK_IS_WINDOW(object)) {
        return TRUE;
    }
    GtkWindow* window = GTK_WINDOW(object);
    untie_plain_labels(GTK_WIDGET(window), nullptr);
    AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(window));
    if (!accessible) {
        return TRUE;
    }
    if (GTK_IS_MESSAGE_DIALOG(window)) {
        const char* caption = gtk_window_get_title(window);
        if (caption && *caption) {
            atk_object_set_name(accessible, caption);
        }
    } else if (gtk_window_get_type_hint(window) == GDK_WINDOW_TYPE_HINT_DIALOG &&
               atk_object_get_role(accessible) == ATK_ROLE_FRAME) {
        atk_object_set_role(accessible, ATK_ROLE_DIALOG);
    }
    return TRUE;  // stays for every later window
}

// The toolkit reports a focus change twice: at once, and again from an idle callback. A text
// entry (a spin control, a one-line text) reached by Tab selects its text in between, and the
// entry left behind drops its selection; the screen reader, which drops the first report as a
// duplicate of the second, meets those first: it takes the entry as focused without reading it
// and says only "0 selected", or reads the entry left as "Text unselected". The notifications of
// both entries, from which their text selection and caret events come, are held until both
// reports are out; the selection itself is made at once, so the screen reader, reading the entry
// on its focus, finds it selected and has nothing new to say when the events arrive.
gboolean release_notifications(gpointer entry) {
    g_object_thaw_notify(G_OBJECT(entry));
    g_object_unref(entry);
    return G_SOURCE_REMOVE;
}

void hold_notifications(GtkWidget* widget) {
    if (!GTK_IS_ENTRY(widget)) {
        return;
    }
    g_object_freeze_notify(G_OBJECT(widget));
    // After the toolkit's own idle focus report, which runs at the default idle priority.
    g_idle_add_full(G_PRIORITY_DEFAULT_IDLE + 10, release_notifications, g_object_ref(widget),
                    nullptr);
}

gboolean on_focus_grabbed(GSignalInvocationHint*, guint count, const GValue* values, gpointer) {
    if (count == 0 || !G_VALUE_HOLDS_OBJECT(&values[0])) {
        return TRUE;
    }
    GObject* object = static_cast<GObject*>(g_value_get_object(&values[0]));
    if (!GTK_IS_WIDGET(object) || gtk_widget_has_focus(GTK_WIDGET(object))) {
        return TRUE;
    }
    GtkWidget* widget = GTK_WIDGET(object);
    hold_notifications(widget);
    GtkWidget* top = gtk_widget_get_toplevel(widget);
    if (GTK_IS_WINDOW(top)) {
        GtkWidget* left = gtk_window_get_focus(GTK_WINDOW(top));
        if (left && left != widget) {
            hold_notifications(left);
        }
    }
    return TRUE;  // stays for every later focus
}
#endif

}  // namespace

wxTopLevelWindow* set_dialog_role(wxTopLevelWindow* dialog, DialogRole role) {
    if (!dialog) {
        throw ValueError("There is no dialog to describe.");
    }
#ifdef __WXGTK__
    if (AtkObject* accessible = gtk_widget_get_accessible(dialog->GetHandle())) {
        atk_object_set_role(accessible,
                            role == DialogRole::alert ? ATK_ROLE_ALERT : ATK_ROLE_DIALOG);
    }
#endif
    return dialog;
}

wxTopLevelWindow* describe_dialog(wxTopLevelWindow* dialog, const wxString& description,
                                  DialogRole role) {
    set_dialog_role(dialog, role);
#ifdef __WXGTK__
    if (AtkObject* accessible = gtk_widget_get_accessible(dialog->GetHandle())) {
        atk_object_set_description(accessible, description.utf8_str());
    }
#endif
    return dialog;
}

void install_dialog_accessibility() {
#ifdef __WXGTK__
    static bool installed = false;
    if (installed) {
        return;
    }
    installed = true;
    g_signal_add_emission_hook(g_signal_lookup("map", GTK_TYPE_WIDGET), 0, on_window_mapped,
                               nullptr, nullptr);
    g_signal_add_emission_hook(g_signal_lookup("grab-focus", GTK_TYPE_WIDGET), 0,
                               on_focus_grabbed, nullptr, nullptr);
#endif
}

wxMenu& name_menu(wxMenu& menu, const wxString& accessible_name) {
#ifdef __WXGTK__
    if (menu.m_menu) {
        set_accessible(menu.m_menu, accessible_name, wxString());
    }
#else
    (void)accessible_name;
#endif
    return menu;
}

wxMenuItem* keep_label_as_given(wxMenuItem* item) {
#ifdef __WXGTK__
    if (item && !item->GetAccel()) {
        if (GtkWidget* widget = item->GetMenuItem()) {
            GList* closures = gtk_widget_list_accel_closures(widget);
            for (GList* each = closures; each; each = each->next) {
                auto* closure = static_cast<GClosure*>(each->data);
                GtkAccelGroup* group = gtk_accel_group_from_accel_closure(closure);
                if (!group) {
                    continue;
                }
                GtkAccelKey* key = gtk_accel_group_find(
                    group,
                    [](GtkAccelKey*, GClosure* found, gpointer wanted) -> gboolean {
                        return found == static_cast<GClosure*>(wanted);
                    },
                    closure);
                if (key) {
                    gtk_widget_remove_accelerator(widget, group, key->accel_key, key->accel_mods);
                }
            }
            g_list_free(closures);
        }
    }
#endif
    return item;
}

wxWindow* name_control(wxWindow* control, const wxString& accessible_name,
                       const wxString& help_text) {
    if (!control) {
        throw ValueError("There is no control to name.");
    }
    control->SetName(accessible_name);
    if (!help_text.empty()) {
        control->SetHelpText(help_text);
        control->SetToolTip(help_text);
    }
#ifdef __WXGTK__
    name_native(control, accessible_name, help_text);
#endif
    return control;
}

void install_help_provider() {
    if (!wxHelpProvider::Get()) {
        wxHelpProvider::Set(new wxSimpleHelpProvider);
    }
}

}  // namespace lumora
