#pragma once
// The explicit-action question asked when an edit would make pupil-facing content overflow:
// every button names its consequence, and Escape always takes the caller's safe action. It may
// open while the teacher is typing, so the keys still coming answer nothing.
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/event.h>

#include "ui/typing_guard.h"

namespace lumora {

// One button: the key returned when it is chosen, its label and its help text.
struct OverflowAction {
    std::string key;
    std::string label;
    std::string help_text;
};

class OverflowChoiceDialog : public wxDialog {
public:
    // Builds the dialog without showing it; buttons follow the order of `actions`, top down.
    OverflowChoiceDialog(wxWindow* parent, const std::string& title, const std::string& message,
                         const std::vector<OverflowAction>& actions,
                         const std::string& safe_action);

    // The key the dialog reports: the safe action until a button is pressed.
    std::string result_action;
    // The key that Escape and closing the window choose; it need not belong to any button.
    std::string safe_action;

    static constexpr const char* HINT = "Escape chooses the safe Stop action.";

private:
    TypingGuard typing_guard_;

    void choose(const std::string& key);
    void on_key(wxKeyEvent& event);
};

// Shows the dialog modally and returns the chosen key; the dialog is gone when this returns,
// also when showing it failed.
std::string choose_overflow_action(wxWindow* parent, const std::string& title,
                                   const std::string& message,
                                   const std::vector<OverflowAction>& actions,
                                   const std::string& safe_action);

}  // namespace lumora
