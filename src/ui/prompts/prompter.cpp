/*
 * Each question builds its dialog on the stack, runs it modally and reads the answer before the
 * dialog is destroyed. The file, text, choice and colour questions give an empty optional unless
 * the dialog ended with wxID_OK. Controls are named and sized before ShowModal, which blocks until
 * the answer is in. Messages and overflow questions go to the program's own dialogs instead, the
 * latter with `speak`.
 */
#include "ui/prompts/prompter.h"

#include <wx/choicdlg.h>
#include <wx/colordlg.h>
#include <wx/filedlg.h>
#include <wx/listbox.h>
#include <wx/textdlg.h>

#include "ui/access/accessibility_helpers.h"
#include "ui/dialogs/dialog_rows.h"
#include "ui/prompts/question_dialog.h"

namespace lumora {

namespace {

// The first control of the kind inside the toolkit's question dialog.
template <class Control>
Control* inner_control(wxWindow& dialog) {
    // Depth first: a child is tested before its descendants, and its whole subtree before the next
    // sibling, so a control nested in a panel is found too.
    for (wxWindow* child : dialog.GetChildren()) {
        if (auto* control = dynamic_cast<Control*>(child)) {
            return control;
        }
        if (Control* found = inner_control<Control>(*child)) {
            return found;
        }
    }
    return nullptr;
}

// The toolkit's question dialogs show their message as a label beside the control, which the
// screen reader does not take for the control's name: the control is named by the message.
template <class Control>
bool name_inner_control(wxWindow& dialog, const wxString& name) {
    Control* control = inner_control<Control>(dialog);
    if (control) {
        name_control(control, name);
    }
    return control != nullptr;
}

}  // namespace

int DialogPrompter::message(wxWindow* parent, const wxString& text, const wxString& caption,
                            long style) {
    // Escape on a wxYES_NO question gives wxCANCEL even when the style has no wxCANCEL, so a
    // caller must not take every answer but wxNO for a yes.
    return ask_question(parent, text, caption, style);
}

std::optional<ChosenFile> DialogPrompter::choose_file(wxWindow* parent, const wxString& message,
                                                      const wxString& default_dir,
                                                      const wxString& default_file,
                                                      const wxString& wildcard, long style) {
    wxFileDialog dialog(parent, message, default_dir, default_file, wildcard, style);
    if (dialog.ShowModal() != wxID_OK) {
        return std::nullopt;
    }
    return ChosenFile{dialog.GetPath(), dialog.GetFilterIndex()};
}

std::optional<wxString> DialogPrompter::text_entry(wxWindow* parent, const wxString& message,
                                                   const wxString& caption,
                                                   const wxString& default_value) {
    wxTextEntryDialog dialog(parent, message, caption, default_value);
    // Without such a field the dialog is still shown, only unnamed and at its own size.
    if (auto* field = inner_control<wxTextCtrl>(dialog)) {
        name_control(field, message);
        keep_line_height(field);
        // The dialog was fitted to the field's lower height.
        if (wxSizer* rows = dialog.GetSizer()) {
            // Fits the window to its rows again and makes that its minimum size; the new size
            // shifts the middle, hence the centring after it.
            rows->SetSizeHints(&dialog);
            dialog.CentreOnParent();
        }
    }
    if (dialog.ShowModal() != wxID_OK) {
        return std::nullopt;
    }
    // OK on an empty field gives an empty string, which differs from the empty optional of a
    // cancel.
    return dialog.GetValue();
}

std::optional<int> DialogPrompter::single_choice(wxWindow* parent, const wxString& message,
                                                 const wxString& caption,
                                                 const wxArrayString& rows, int selection) {
    wxSingleChoiceDialog dialog(parent, message, caption, rows);
    name_inner_control<wxListBox>(dialog, message);
    // With three rows, 0 to 2 are preset; -1 or 3 leaves the toolkit's own starting row. The cast
    // keeps the comparison signed.
    if (selection >= 0 && selection < static_cast<int>(rows.size())) {
        dialog.SetSelection(selection);
    }
    if (dialog.ShowModal() != wxID_OK) {
        return std::nullopt;
    }
    return dialog.GetSelection();
}

std::optional<wxColour> DialogPrompter::colour(wxWindow* parent, const wxString& title,
                                               const wxColour& initial,
                                               const std::optional<wxColour>& custom) {
    wxColourData data;
    data.SetChooseFull(true);
    data.SetColour(initial);
    if (custom) {
        // Slot 0 is the first custom colour. It must be filled before the dialog is built, since
        // the dialog copies `data`.
        data.SetCustomColour(0, *custom);
    }
    wxColourDialog dialog(parent, &data);
    dialog.SetTitle(title);
    if (dialog.ShowModal() != wxID_OK) {
        return std::nullopt;
    }
    // Read from the dialog's own copy: the local `data` still holds the initial colour.
    return dialog.GetColourData().GetColour();
}

std::string DialogPrompter::overflow_choice(wxWindow* parent, const std::string& title,
                                            const std::string& message,
                                            const std::vector<OverflowAction>& actions,
                                            const std::string& safe_action) {
    return choose_overflow_action(parent, title, message, actions, safe_action, speak);
}

OverflowAnswer DialogPrompter::overflow_answer(wxWindow* parent, const std::string& title,
                                               const std::string& message,
                                               const std::vector<OverflowAction>& actions,
                                               const std::string& safe_action) {
    // Overridden because the base version goes through overflow_choice, which returns the key
    // alone and would lose the typed text.
    return ask_overflow_action(parent, title, message, actions, safe_action, speak);
}

// The caller keeps the dialog and gets the raw return code, with cancel not turned into an empty
// optional.
int DialogPrompter::show_modal(wxDialog& dialog) { return dialog.ShowModal(); }

}  // namespace lumora
