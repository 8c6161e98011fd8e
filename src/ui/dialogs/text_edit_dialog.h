#pragma once
// The editor of one text component: the pupil-facing text with formatting on selected ranges,
// the default size and the wrap mode. Nothing reaches the component before `apply`. While it is
// open a guard checks every change against the surface pupils see, under the overflow policy,
// and a debounced live preview shows accepted states without changing the lesson.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "components/models_text.h"
#include "platform/held_keys.h"
#include "services/layout/overflow_guard.h"
#include "ui/prompts/overflow_choice_dialog.h"

namespace lumora {

class Announcer;
class Prompter;

// The largest n from 0 to length for which fits(n) holds, taking every prefix of a fitting text
// to fit; the whole length is tried first and the empty prefix is never tried.
std::size_t largest_fitting_prefix(std::size_t length,
                                   const std::function<bool(std::size_t)>& fits);

// A cut inside a word moves back to just after the last blank, line feed or tab before it, when
// that lies at most 79 characters back and not at position 0; otherwise the cut stays.
std::size_t pull_back_to_word_boundary(std::u32string_view text, std::size_t cut);

class TextEditDialog : public wxDialog {
public:
    // A candidate in, whether it fits on the surface pupils see out.
    using FitChecker = std::function<OverflowResult(const TextComponent&)>;
    // Shows a candidate on the views; the views may keep the object.
    using LivePreview = std::function<void(const std::shared_ptr<TextComponent>&)>;

    // An empty fit_checker checks nothing, an empty live_preview_callback previews nothing; the
    // prompter asks the colour and overflow questions.
    TextEditDialog(wxWindow* parent, TextComponent& component, Announcer& announcer,
                   std::string overflow_policy, FitChecker fit_checker,
                   LivePreview live_preview_callback, Prompter& prompter);
    ~TextEditDialog() override;

    TextComponent& component;
    Announcer& announcer;
    std::string overflow_policy;
    FitChecker fit_checker;
    LivePreview live_preview_callback;

    // Results, read after OK and before `apply`.
    std::string continuation_text;
    bool properties_requested = false;
    // Whether the teacher chose to continue on the next board, also when nothing was left over.
    bool continue_chosen = false;

    wxTextCtrl* text = nullptr;
    wxButton* bold_btn = nullptr;
    wxButton* italic_btn = nullptr;
    wxButton* underline_btn = nullptr;
    wxButton* highlight_btn = nullptr;
    wxButton* text_colour_btn = nullptr;
    wxButton* clear_btn = nullptr;
    wxButton* inspect_btn = nullptr;
    wxSpinCtrl* font_size = nullptr;
    wxSpinCtrl* selection_size = nullptr;
    wxButton* apply_selection_size_btn = nullptr;
    wxCheckBox* wrap_text = nullptr;

    // Writes the controls into the component; called by the caller after OK only.
    void apply();

    // Formatting commands; each speaks its result.
    void format(const std::string& kind);  // "bold", "italic" or "underline"
    void on_highlight_colour();
    void on_text_colour();
    void on_clear_formatting();
    void on_selection_size();
    void on_describe_formatting();
    void on_key(wxKeyEvent& event);
    // OK: checks what is pending and, under prevent, the state to be saved.
    void on_ok();

    // The guard, for the text, the default size and the wrap check box.
    void on_text_changed(wxCommandEvent& event);
    void on_live_preview_timer(wxTimerEvent& event);

    // Gives the text just typed or pasted between the control positions its style.
    void style_inserted(long start, long end);

    // The text of the last state known to fit.
    const std::string& last_safe_text() const { return last_safe_.text; }
    // A preview waits for its pause.
    bool live_preview_scheduled() const { return live_preview_timer_.IsRunning(); }

    // Ending the dialog, modal or not, ends the guard: no check and no preview follow.
    bool Show(bool show = true) override;
    void EndModal(int return_code) override;

private:
    // The control's text with its formatting, as `apply` would read it.
    struct StyledText {
        std::string text;
        std::vector<TextStyleSpan> spans;
    };
    enum class Outcome { fits, warned, stopped, ended };

    Prompter& prompter_;
    // The size the control's unformatted text was given when it was filled.
    std::int64_t base_size_;
    wxTimer live_preview_timer_;
    bool guard_busy_ = false;
    bool check_pending_ = false;
    // The key whose arrival settles the pending check, not yet given to the text: it was typed
    // before any question that check asks opened.
    std::optional<held_keys::TypedKey> key_in_hand_;
    bool ended_ = false;
    StyledText last_safe_;
    bool overflow_warned_ = false;

    void build_controls();
    void bind_events();
    std::int64_t default_size() const;

    std::optional<std::string> choose_colour(const wxString& title, const wxColour& initial);
    void colour_command(const wxString& title, const wxColour& initial, bool highlight);
    // Runs the guard on the control after a formatting command, then speaks `sentence` if the
    // command stays; Stop puts back `before`.
    void after_format(const std::optional<StyledText>& before, const std::string& sentence);
    // Settles a pending check, then takes the state Stop would put back (under prevent only);
    // false when the settled check ended the dialog.
    bool begin_format(std::optional<StyledText>& before);

    // The guard.
    bool guarded() const;
    bool preventing() const;
    void run_pending_check();
    // Runs a check still waiting; false when it stopped the edit or ended the dialog.
    bool settle_pending_check();
    Outcome check_current(const std::optional<StyledText>& before);
    Outcome prevent(const StyledText& proposed, const std::string& message,
                    const std::optional<StyledText>& before);
    StyledText read_state();
    std::shared_ptr<TextComponent> candidate_for_text(const StyledText& state);
    bool fits_text(TextComponent& candidate, const StyledText& state,
                   const std::u32string& chars, std::size_t length);
    void restore_text(const StyledText& state);
    OverflowAnswer overflow_choice(const std::string& message);
    // One sentence for the keys typed while the question was open that the text could not keep.
    void announce_keys_not_kept(std::size_t count);
    void schedule_live_preview();
    void finish(int return_code);
    void end_guard();
};

}  // namespace lumora
