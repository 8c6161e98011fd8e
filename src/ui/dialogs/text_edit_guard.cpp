// The overflow guard and the live preview of the text editor. A state is the control's text
// with the formatting read back from it, so what is checked, previewed and put back is what
// `apply` would write.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "components/visit.h"
#include "core/pytext.h"
#include "services/access/announcer.h"
#include "services/access/richtext.h"
#include "ui/dialogs/text_edit_dialog.h"
#include "ui/prompts/end_dialog.h"
#include "ui/prompts/prompter.h"

namespace lumora {
namespace {

constexpr const char* LIMIT_REACHED =
    "Text limit reached. The edit that would hide pupil content was not applied.";
constexpr int PREVIEW_DELAY_MS = 300;
// A boundary further back than this keeps the cut inside the word.
constexpr std::size_t PULL_BACK_REACH = 80;

const std::vector<OverflowAction> TEXT_OVERFLOW_ACTIONS = {
    {"continue", "Continue on next board",
     "Keep the largest amount that fits here and move the remaining text to the next board."},
    {"stop", "Stop and keep current text",
     "Reject the edit that caused overflow and keep the last fully visible text."},
    {"properties", "Edit properties",
     "Keep the last fully visible text, close the editor, and open this component's "
     "Properties."},
};

bool is_boundary(char32_t c) { return c == U' ' || c == U'\n' || c == U'\t'; }

// The runs of the first `length` characters.
std::vector<TextStyleSpan> spans_cut_to(const std::vector<TextStyleSpan>& spans,
                                        std::size_t length) {
    const auto end = static_cast<std::int64_t>(length);
    std::vector<TextStyleSpan> cut;
    for (const TextStyleSpan& span : spans) {
        if (span.start >= end) {
            break;
        }
        cut.push_back(span);
        cut.back().end = std::min(span.end, end);
    }
    return cut;
}

// How many keys made the change from `before` to `after`, at the least: each character typed
// and each one taken away between their common start and end.
std::size_t keys_in_change(std::u32string_view before, std::u32string_view after) {
    std::size_t start = 0;
    while (start < before.size() && start < after.size() && before[start] == after[start]) {
        ++start;
    }
    std::size_t end = 0;
    while (end < before.size() - start && end < after.size() - start &&
           before[before.size() - 1 - end] == after[after.size() - 1 - end]) {
        ++end;
    }
    return (before.size() - start - end) + (after.size() - start - end);
}

// Clears the flag however the block is left.
class BusyFlag {
public:
    explicit BusyFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~BusyFlag() { flag_ = false; }
    BusyFlag(const BusyFlag&) = delete;
    BusyFlag& operator=(const BusyFlag&) = delete;

private:
    bool& flag_;
};

}  // namespace

std::size_t largest_fitting_prefix(std::size_t length,
                                   const std::function<bool(std::size_t)>& fits) {
    if (fits(length)) {
        return length;
    }
    std::size_t low = 0;
    std::size_t high = length;
    while (low < high) {
        const std::size_t mid = (low + high + 1) / 2;
        if (fits(mid)) {
            low = mid;
        } else {
            high = mid - 1;
        }
    }
    return low;
}

std::size_t pull_back_to_word_boundary(std::u32string_view text, std::size_t cut) {
    // Any white space on either side of the cut already makes it a word boundary.
    if (cut == 0 || cut >= text.size() || text::is_space(text[cut - 1]) ||
        text::is_space(text[cut])) {
        return cut;
    }
    const std::size_t reach = cut > PULL_BACK_REACH ? cut - PULL_BACK_REACH : 0;
    for (std::size_t pos = cut; pos-- > reach + 1;) {
        if (is_boundary(text[pos])) {
            return pos + 1;
        }
    }
    return cut;
}

// ---- Policy -------------------------------------------------------------------------------------

bool TextEditDialog::guarded() const {
    return static_cast<bool>(fit_checker) && overflow_policy != "allow";
}

// Any policy text but "allow" and "warn" prevents.
bool TextEditDialog::preventing() const { return guarded() && overflow_policy != "warn"; }

// ---- Checks -------------------------------------------------------------------------------------

void TextEditDialog::on_text_changed(wxCommandEvent& event) {
    event.Skip();
    if (guard_busy_ || ended_) {
        return;
    }
    if (!guarded()) {
        schedule_live_preview();
        return;
    }
    // One check per edit, once the control has settled: GTK replaces a selection in two
    // changes, and the state between them (selection gone, nothing inserted) must never become
    // the last fitting text.
    if (!check_pending_) {
        check_pending_ = true;
        CallAfter([this] { run_pending_check(); });
    }
}

void TextEditDialog::run_pending_check() { settle_pending_check(); }

bool TextEditDialog::settle_pending_check() {
    if (!check_pending_ || ended_) {
        return !ended_;
    }
    const Outcome outcome = check_current(last_safe_);
    return outcome != Outcome::stopped && outcome != Outcome::ended;
}

TextEditDialog::Outcome TextEditDialog::check_current(const std::optional<StyledText>& before) {
    // Reading the whole control covers any edit still waiting for its check.
    check_pending_ = false;
    StyledText proposed = read_state();
    const OverflowResult result = fit_checker(*candidate_for_text(proposed));
    if (result.fits()) {
        last_safe_ = std::move(proposed);
        overflow_warned_ = false;
        schedule_live_preview();
        return Outcome::fits;
    }
    if (overflow_policy == "warn") {
        if (!overflow_warned_) {
            announcer.announce("Warning: " + result.message());
            overflow_warned_ = true;
        }
        schedule_live_preview();
        return Outcome::warned;
    }
    return prevent(proposed, result.message(), before);
}

TextEditDialog::Outcome TextEditDialog::prevent(const StyledText& proposed,
                                                const std::string& message,
                                                const std::optional<StyledText>& before) {
    const std::u32string chars = text::to_u32(proposed.text);
    const auto candidate = candidate_for_text(proposed);
    std::size_t cut = largest_fitting_prefix(
        chars.size(), [&](std::size_t n) { return fits_text(*candidate, proposed, chars, n); });
    cut = pull_back_to_word_boundary(chars, cut);

    // A preview due from an earlier change must not show the overflowing text while the
    // teacher decides; it shows what stays instead.
    const bool preview_due = live_preview_timer_.IsRunning();
    live_preview_timer_.Stop();
    OverflowAnswer answer;
    {
        // Until the question has the keyboard, keys still reach this text (a busy display, an
        // input method's late commit): they are taken up below with the answer, not checked
        // on their own.
        const BusyFlag asking(guard_busy_);
        answer = overflow_choice(message);
    }
    // The key that ran this check from the key hook was typed after what reached the text and
    // before anything that reached the question.
    if (key_in_hand_) {
        if (key_in_hand_->kind == held_keys::TypedKey::Kind::character) {
            answer.typed_text = text::to_utf8(key_in_hand_->character) + answer.typed_text;
        } else if (key_in_hand_->kind == held_keys::TypedKey::Kind::other) {
            ++answer.other_keys;
        }
        key_in_hand_.reset();
    }
    const std::u32string now = text::to_u32(text->GetValue().utf8_string());
    const std::size_t reached_text = keys_in_change(chars, now);
    const std::string& action = answer.action;
    const std::size_t typed_count = text::to_u32(answer.typed_text).size();
    if (action == "continue") {
        // What was typed while the question was open goes on after the rest, in the order it
        // was typed: first what reached the text after the cut, then what reached the question.
        // Keys that changed the part kept here cannot go on. The blanks at the break stay
        // behind, so a continuation never starts with (or is only) white space.
        const bool after_cut = now.size() >= cut && now.compare(0, cut, chars, 0, cut) == 0;
        const std::u32string_view rest = std::u32string_view(after_cut ? now : chars).substr(cut);
        continuation_text = text::lstrip(text::to_utf8(rest) + answer.typed_text);
        continue_chosen = true;
        StyledText kept{text::to_utf8(std::u32string_view(chars).substr(0, cut)),
                        spans_cut_to(proposed.spans, cut)};
        restore_text(kept);
        last_safe_ = std::move(kept);
        announce_keys_not_kept((after_cut ? 0 : reached_text) + answer.other_keys);
        finish(wxID_OK);
        return Outcome::ended;
    }
    if (action == "properties") {
        properties_requested = true;
        restore_text(last_safe_);
        announce_keys_not_kept(reached_text + typed_count + answer.other_keys);
        finish(wxID_OK);
        return Outcome::ended;
    }
    if (before) {
        restore_text(*before);
    }
    announcer.announce(LIMIT_REACHED);
    announce_keys_not_kept((before ? reached_text : 0) + typed_count + answer.other_keys);
    if (preview_due) {
        schedule_live_preview();
    }
    return Outcome::stopped;
}

TextEditDialog::StyledText TextEditDialog::read_state() {
    return {text->GetValue().utf8_string(), extract_spans(*text, default_size())};
}

// What `apply` would write, on an exact copy of the component: the same id and every field.
std::shared_ptr<TextComponent> TextEditDialog::candidate_for_text(const StyledText& state) {
    auto candidate = as_kind<TextComponent>(component.clone());
    candidate->text = state.text;
    candidate->font_size = default_size();
    candidate->bold = false;
    candidate->underline = false;
    candidate->spans = state.spans;
    candidate->wrap_mode = wrap_text->IsChecked() ? "wrap" : "clip";
    return candidate;
}

bool TextEditDialog::fits_text(TextComponent& candidate, const StyledText& state,
                               const std::u32string& chars, std::size_t length) {
    if (!fit_checker) {
        return true;
    }
    candidate.text = text::to_utf8(std::u32string_view(chars).substr(0, length));
    candidate.spans = spans_cut_to(state.spans, length);
    return fit_checker(candidate).fits();
}

// ChangeValue would drop the formatting on GTK, so the state goes back through the loader.
void TextEditDialog::restore_text(const StyledText& state) {
    const BusyFlag busy(guard_busy_);
    TextComponent loaded(Fields{{"id", component.id}, {"font_size", base_size_}});
    loaded.text = state.text;
    loaded.spans = state.spans;
    apply_component_to_ctrl(*text, loaded);
    text->SetInsertionPointEnd();
}

OverflowAnswer TextEditDialog::overflow_choice(const std::string& message) {
    return prompter_.overflow_answer(this, "Text is about to overflow", message,
                                     TEXT_OVERFLOW_ACTIONS, "stop");
}

void TextEditDialog::announce_keys_not_kept(std::size_t count) {
    if (count == 1) {
        announcer.announce("1 key typed while the question was open was not kept.");
    } else if (count > 1) {
        announcer.announce(std::to_string(count) +
                           " keys typed while the question was open were not kept.");
    }
}

// ---- Formatting commands and OK -----------------------------------------------------------------

bool TextEditDialog::begin_format(std::optional<StyledText>& before) {
    run_pending_check();
    if (ended_) {
        return false;
    }
    if (preventing()) {
        before = read_state();
    }
    return true;
}

// A larger size or a new run can overflow without any typing, so a formatting command that
// changed something is checked like an edit; under prevent its sentence is said only if the
// change stays.
void TextEditDialog::after_format(const std::optional<StyledText>& before,
                                  const std::string& sentence) {
    if (!guarded()) {
        announcer.announce(sentence);
        schedule_live_preview();
        return;
    }
    if (!preventing()) {
        announcer.announce(sentence);
        check_current(std::nullopt);
        return;
    }
    if (check_current(before) == Outcome::fits) {
        announcer.announce(sentence);
    }
}

// OK saves only a state that fits under prevent: a raised default size kept by Stop would
// otherwise be written unasked. Stop here keeps the editor open as it is.
void TextEditDialog::on_ok() {
    if (ended_) {
        return;
    }
    if (!settle_pending_check()) {
        return;
    }
    if (preventing() && check_current(std::nullopt) != Outcome::fits) {
        return;
    }
    finish(wxID_OK);
}

// ---- Live preview and the end -------------------------------------------------------------------

void TextEditDialog::schedule_live_preview() {
    if (live_preview_callback && !ended_) {
        live_preview_timer_.StartOnce(PREVIEW_DELAY_MS);
    }
}

void TextEditDialog::on_live_preview_timer(wxTimerEvent&) {
    if (live_preview_callback && !ended_) {
        live_preview_callback(candidate_for_text(read_state()));
    }
}

void TextEditDialog::finish(int return_code) {
    end_guard();
    end_dialog(*this, return_code);
}

// wx deletes a destroyed dialog only at idle time, so the end, not the destructor, stops the
// guard: no preview may reach the views after it.
void TextEditDialog::end_guard() {
    ended_ = true;
    check_pending_ = false;
    live_preview_timer_.Stop();
}

bool TextEditDialog::Show(bool show) {
    if (!show) {
        end_guard();
    }
    return wxDialog::Show(show);
}

void TextEditDialog::EndModal(int return_code) {
    end_guard();
    wxDialog::EndModal(return_code);
}

}  // namespace lumora
