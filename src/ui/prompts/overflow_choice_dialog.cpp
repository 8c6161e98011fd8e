#include "ui/prompts/overflow_choice_dialog.h"

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "core/pytext.h"
#include "platform/held_keys.h"
#include "ui/access/accessibility_helpers.h"
#include "ui/dialogs/dialog_rows.h"
#include "ui/prompts/end_dialog.h"

namespace lumora {

OverflowChoiceDialog::OverflowChoiceDialog(wxWindow* parent, const std::string& title,
                                           const std::string& message,
                                           const std::vector<OverflowAction>& actions,
                                           const std::string& safe_action_,
                                           SpeakQuestion speak)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8(title), wxDefaultPosition, wxSize(650, 360)),
      result_action(safe_action_),
      safe_action(safe_action_),
      speak_(std::move(speak)),
      repeat_timer_(this),
      title_(title),
      message_(message) {
    Bind(wxEVT_TIMER, &OverflowChoiceDialog::on_refused_keys_paused, this, repeat_timer_.GetId());
    auto* panel = new wxPanel(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);

    auto* text = new wxStaticText(panel, wxID_ANY, wxString::FromUTF8(message));
    text->Wrap(610);
    sizer->Add(text, 0, wxEXPAND | wxALL, 12);

    // No button is the default and none carries the OK or Cancel id: the focus starts on the
    // first action, and only Escape or closing picks the safe one.
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    wxButton* first = nullptr;
    for (const auto& action : actions) {
        const wxString label = wxString::FromUTF8(action.label);
        auto* button = name_control(new wxButton(panel, wxID_ANY, label), label,
                                    wxString::FromUTF8(action.help_text));
        button->Bind(wxEVT_BUTTON, [this, key = action.key](wxCommandEvent&) { choose(key); });
        buttons->Add(button, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
        answers_.push_back(button);
        if (!first) {
            first = button;
        }
    }
    sizer->Add(buttons, 0, wxEXPAND | wxBOTTOM, 6);

    sizer->Add(new wxStaticText(panel, wxID_ANY, HINT), 0, wxLEFT | wxRIGHT | wxBOTTOM, 12);

    panel->SetSizer(sizer);
    fit_to_rows(*this, *panel);
    // A question: the screen reader reads an alert's texts as it opens.
    set_dialog_role(this, DialogRole::alert);
    Bind(wxEVT_CHAR_HOOK, &OverflowChoiceDialog::on_key, this);
    // The question opens now: keys pressed before it, or in the same run of typing as the last
    // key before it, however late the program reads them, are meant for the text.
    typing_guard_.arm();
    if (first) {
        first->SetFocus();
    }
}

void OverflowChoiceDialog::choose(const std::string& key) {
    repeat_timer_.Stop();
    result_action = key;
    end_dialog(*this, wxID_OK);
}

void OverflowChoiceDialog::on_key(wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_ESCAPE) {
        choose(safe_action);
        return;
    }
    if (typing_guard_.lets_through(event)) {
        event.Skip();
        return;
    }
    keep_refused(event);
    if (speak_) {
        repeat_timer_.StartOnce(static_cast<int>(TypingGuard::QUIET_SECONDS * 1000));
    }
}

// A refused key was meant for the text: its character is kept for the caller, and Backspace
// takes back the last one kept, as the text would have.
void OverflowChoiceDialog::keep_refused(const wxKeyEvent& event) {
    const held_keys::TypedKey typed = held_keys::current_typed_key();
    switch (typed.kind) {
        case held_keys::TypedKey::Kind::modifier: return;
        case held_keys::TypedKey::Kind::character:
            typed_text += text::to_utf8(typed.character);
            return;
        case held_keys::TypedKey::Kind::other: break;
    }
    if (event.GetKeyCode() == WXK_BACK && !typed_text.empty() && !event.HasAnyModifiers()) {
        std::u32string chars = text::to_u32(typed_text);
        chars.pop_back();
        typed_text = text::to_utf8(chars);
        return;
    }
    ++other_keys;
}

std::string OverflowChoiceDialog::question_sentence() const {
    std::string sentence = title_ + ". " + message_ + " " + HINT;
    // The screen reader's own reading of the focused button was cut off with the question.
    const wxWindow* focused = wxWindow::FindFocus();
    for (const wxButton* answer : answers_) {
        if (answer == focused) {
            sentence += " The focus is on " + answer->GetLabel().utf8_string() + ".";
        }
    }
    return sentence;
}

void OverflowChoiceDialog::on_refused_keys_paused(wxTimerEvent&) {
    if (speak_ && IsShown()) {
        speak_(question_sentence());
    }
}

std::string choose_overflow_action(wxWindow* parent, const std::string& title,
                                   const std::string& message,
                                   const std::vector<OverflowAction>& actions,
                                   const std::string& safe_action, SpeakQuestion speak) {
    return ask_overflow_action(parent, title, message, actions, safe_action, std::move(speak))
        .action;
}

OverflowAnswer ask_overflow_action(wxWindow* parent, const std::string& title,
                                   const std::string& message,
                                   const std::vector<OverflowAction>& actions,
                                   const std::string& safe_action, SpeakQuestion speak) {
    // On the stack, so the dialog is destroyed however the modal loop ends.
    OverflowChoiceDialog dialog(parent, title, message, actions, safe_action, std::move(speak));
    dialog.ShowModal();
    return {dialog.result_action, dialog.typed_text, dialog.other_keys};
}

}  // namespace lumora
