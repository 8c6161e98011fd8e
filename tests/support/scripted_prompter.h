#pragma once
// A Prompter for tests: answers from a script, in order, and records every question asked.
// A question the script did not expect fails the test and is answered as a cancel.
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/prompts/prompter.h"

namespace lumora::testing {

// One question as it was asked.
struct Ask {
    std::string kind{};  // "message", "file", "text", "choice", "colour", "overflow", "modal"
    wxString text{};     // the message (or the dialog's title for "modal")
    wxString caption{};
    long style = 0;
    wxString default_dir{};
    wxString default_file{};
    wxString wildcard{};
    wxString default_value{};
    wxArrayString rows{};
    int selection = -1;
    wxColour initial{};
    std::optional<wxColour> custom{};
    std::vector<OverflowAction> actions{};
    std::string safe_action{};
};

class ScriptedPrompter : public Prompter {
public:
    ScriptedPrompter& answer_message(int code);
    ScriptedPrompter& answer_file(const wxString& path, int filter_index = 0);
    ScriptedPrompter& cancel_file();
    ScriptedPrompter& answer_text(const wxString& text);
    ScriptedPrompter& cancel_text();
    ScriptedPrompter& answer_choice(int row);
    ScriptedPrompter& cancel_choice();
    ScriptedPrompter& answer_colour(const wxColour& colour);
    ScriptedPrompter& cancel_colour();
    ScriptedPrompter& answer_overflow(const std::string& key);
    // An overflow answer given after the teacher typed while the question refused keys.
    ScriptedPrompter& answer_overflow_typed(const std::string& key, const std::string& typed,
                                            std::size_t other_keys = 0);
    // The same, after `meanwhile` ran while the question was asked (keys that reached another
    // window before the question had the keyboard).
    ScriptedPrompter& answer_overflow_after(std::function<void()> meanwhile, const std::string& key,
                                            const std::string& typed, std::size_t other_keys = 0);
    // Acts on the real dialog (sets controls, calls handlers) and returns its code.
    ScriptedPrompter& answer_modal(std::function<int(wxDialog&)> act);

    // Every question asked so far, oldest first.
    std::vector<Ask> asked;
    // Answers not yet used.
    std::size_t pending() const { return script_.size(); }
    // Drops the answers not used, for a case that may end before its last question.
    void forget_answers() { script_.clear(); }

    int message(wxWindow* parent, const wxString& text, const wxString& caption,
                long style) override;
    std::optional<ChosenFile> choose_file(wxWindow* parent, const wxString& message,
                                          const wxString& default_dir,
                                          const wxString& default_file, const wxString& wildcard,
                                          long style) override;
    std::optional<wxString> text_entry(wxWindow* parent, const wxString& message,
                                       const wxString& caption,
                                       const wxString& default_value) override;
    std::optional<int> single_choice(wxWindow* parent, const wxString& message,
                                     const wxString& caption, const wxArrayString& rows,
                                     int selection) override;
    std::optional<wxColour> colour(wxWindow* parent, const wxString& title,
                                   const wxColour& initial,
                                   const std::optional<wxColour>& custom) override;
    std::string overflow_choice(wxWindow* parent, const std::string& title,
                                const std::string& message,
                                const std::vector<OverflowAction>& actions,
                                const std::string& safe_action) override;
    OverflowAnswer overflow_answer(wxWindow* parent, const std::string& title,
                                   const std::string& message,
                                   const std::vector<OverflowAction>& actions,
                                   const std::string& safe_action) override;
    int show_modal(wxDialog& dialog) override;

private:
    struct Answer {
        std::string kind{};
        bool cancelled = false;
        int code = 0;
        wxString text{};
        int filter_index = 0;
        wxColour colour{};
        std::string key{};
        std::function<int(wxDialog&)> act{};
        std::function<void()> meanwhile{};
        std::string typed{};
        std::size_t other_keys = 0;
    };
    std::deque<Answer> script_;

    ScriptedPrompter& push(Answer answer);
    // The next answer when it is of this kind; otherwise a test failure and none.
    std::optional<Answer> take(const Ask& ask);
};

}  // namespace lumora::testing
