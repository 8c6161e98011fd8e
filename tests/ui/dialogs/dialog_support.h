#pragma once
// Editor dialogs under Xvfb, never run modally: a hidden host window as their parent, and the
// controls read back in creation order, which is the keyboard order.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <gtk/gtk.h>

#include "support/settle.h"
#include "support/wx_printers.h"
#include "ui/access/accessibility_helpers.h"

namespace lumora::testing {

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        install_help_provider();
        host = new wxFrame(nullptr, wxID_ANY, "host");
    }
    void TearDown() override { host->Destroy(); }

    wxFrame* host = nullptr;
};

// The controls of a dialog's one panel, in creation order, without the inner parts of
// composite controls.
inline std::vector<wxWindow*> panel_controls(wxDialog& dialog) {
    std::vector<wxWindow*> out;
    if (dialog.GetChildren().size() != 1) {
        ADD_FAILURE() << "a dialog holds one panel";
        return out;
    }
    for (wxWindow* child : dialog.GetChildren().front()->GetChildren()) {
        out.push_back(child);
    }
    return out;
}

// The labels of the dialog's static texts, in order.
inline std::vector<std::string> static_labels(wxDialog& dialog) {
    std::vector<std::string> out;
    for (wxWindow* w : panel_controls(dialog)) {
        if (auto* text = dynamic_cast<wxStaticText*>(w)) {
            out.push_back(text->GetLabelText().utf8_string());
        }
    }
    return out;
}

inline void click(wxWindow* button) {
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

// Shows the dialog (not modally) and tells whether the keyboard focus inside it is on the
// control or one of its inner parts. The dialog's own focus widget is read, not the display's:
// other test processes share the display and may hold the active window.
inline bool focus_inside_on(wxDialog& dialog, wxWindow* control) {
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(dialog.GetHandle()));
    GtkWidget* target = control->GetHandle();
    return focus && (focus == target || gtk_widget_is_ancestor(focus, target));
}

// Waits for the focus rather than a number of turns: on a loaded machine the toolkit can take
// far longer than usual to place it. The limit only ends a test that would wait for ever.
inline bool shown_with_focus_on(wxDialog& dialog, wxWindow* control) {
    dialog.Show();
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!focus_inside_on(dialog, control)) {
        if (std::chrono::steady_clock::now() > give_up) {
            return false;
        }
        settle(1);
        wxMilliSleep(5);
    }
    return true;
}

// A key sent to the dialog's key hook, as a key press reaches it first.
inline void press_key(wxDialog& dialog, int key_code) {
    wxKeyEvent event(wxEVT_CHAR_HOOK);
    event.m_keyCode = key_code;
    event.SetEventObject(&dialog);
    dialog.ProcessWindowEvent(event);
}

// Runs the dialog's real modal loop, acts once inside it, and returns its result; a guard ends
// with -1 a loop the act did not end (its limit only ends a test that would wait for ever).
inline int run_modal(wxDialog& dialog, const std::function<void()>& act) {
    wxTimer guard;
    guard.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (dialog.IsModal()) {
            dialog.EndModal(-1);
        }
    });
    guard.StartOnce(30000);
    dialog.CallAfter([act] { act(); });
    return dialog.ShowModal();
}

}  // namespace lumora::testing
