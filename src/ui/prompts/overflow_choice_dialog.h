#pragma once
// The explicit-action question asked when an edit would make pupil-facing content overflow:
// every button names its consequence, and Escape always takes the caller's safe action. It may
// open while the teacher is typing, so the keys still coming answer nothing.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/event.h>
#include <wx/timer.h>

#include "ui/access/typing_guard.h"

namespace lumora {

// One button: the key returned when it is chosen, its label and its help text.
struct OverflowAction {
    std::string key;
    std::string label;
    std::string help_text;
};

// The answer to the question, and what the teacher typed while it refused keys: the characters
// (a line break for Return), and how many other keys it refused (modifiers alone not counted).
struct OverflowAnswer {
    std::string action;
    std::string typed_text{};
    std::size_t other_keys = 0;
};

// Speaks a sentence through the program's own voice.
using SpeakQuestion = std::function<void(const std::string&)>;

class OverflowChoiceDialog : public wxDialog {
public:
    // Builds the dialog without showing it; buttons follow the order of `actions`, top down.
    // The screen reader cuts its reading of the question at every key, so when keys that it
    // refused pause, `speak` (when given) says the question again.
    OverflowChoiceDialog(wxWindow* parent, const std::string& title, const std::string& message,
                         const std::vector<OverflowAction>& actions,
                         const std::string& safe_action, SpeakQuestion speak = {});

    // The key the dialog reports: the safe action until a button is pressed.
    std::string result_action;
    // The key that Escape and closing the window choose; it need not belong to any button.
    std::string safe_action;
    // What the keys the question refused typed (see OverflowAnswer).
    std::string typed_text;
    std::size_t other_keys = 0;

    static constexpr const char* HINT = "Escape chooses the safe Stop action.";

    // The sentence said again once refused keys pause: the question, and the answer that has
    // the focus.
    std::string question_sentence() const;
    void on_refused_keys_paused(wxTimerEvent& event);

private:
    TypingGuard typing_guard_;
    SpeakQuestion speak_;
    std::vector<wxButton*> answers_;
    wxTimer repeat_timer_;
    std::string title_;
    std::string message_;

    void choose(const std::string& key);
    void on_key(wxKeyEvent& event);
    void keep_refused(const wxKeyEvent& event);
};

// Shows the dialog modally and returns the chosen key; the dialog is gone when this returns,
// also when showing it failed.
std::string choose_overflow_action(wxWindow* parent, const std::string& title,
                                   const std::string& message,
                                   const std::vector<OverflowAction>& actions,
                                   const std::string& safe_action, SpeakQuestion speak = {});
// The same, with what was typed while the question refused keys.
OverflowAnswer ask_overflow_action(wxWindow* parent, const std::string& title,
                                   const std::string& message,
                                   const std::vector<OverflowAction>& actions,
                                   const std::string& safe_action, SpeakQuestion speak = {});

}  // namespace lumora
