/*
 * Answers the program's modal questions from a queue filled beforehand, without showing a dialog
 * itself. The answer_ and cancel_ methods append tagged entries through push; each overridden
 * question method describes what it was asked and passes that to take, which records it and hands
 * out the front entry if the tags agree. The question method then turns the entry into its own
 * return type, or into a fallback when there was none. Entries are used strictly in the order they
 * were queued, across all kinds of question.
 */
#include "support/scripted_prompter.h"

#include <gtest/gtest.h>

namespace lumora::testing {

// Returns the prompter itself so that calls chain: answer_message(wxYES).cancel_file() queues two
// entries, and the message must be asked before the file.
ScriptedPrompter& ScriptedPrompter::push(Answer answer) {
    script_.push_back(std::move(answer));
    return *this;
}

ScriptedPrompter& ScriptedPrompter::answer_message(int code) {
    return push({.kind = "message", .code = code});
}
ScriptedPrompter& ScriptedPrompter::answer_file(const wxString& path, int filter_index) {
    return push({.kind = "file", .text = path, .filter_index = filter_index});
}
ScriptedPrompter& ScriptedPrompter::cancel_file() { return push({.kind = "file", .cancelled = true}); }
ScriptedPrompter& ScriptedPrompter::answer_text(const wxString& text) {
    return push({.kind = "text", .text = text});
}
ScriptedPrompter& ScriptedPrompter::cancel_text() { return push({.kind = "text", .cancelled = true}); }
// The row travels in the same field as a message's code; the kind tag keeps the two apart, so
// answer_choice(2) can only come back as 2 from single_choice.
ScriptedPrompter& ScriptedPrompter::answer_choice(int row) {
    return push({.kind = "choice", .code = row});
}
ScriptedPrompter& ScriptedPrompter::cancel_choice() {
    return push({.kind = "choice", .cancelled = true});
}
ScriptedPrompter& ScriptedPrompter::answer_colour(const wxColour& colour) {
    return push({.kind = "colour", .colour = colour});
}
ScriptedPrompter& ScriptedPrompter::cancel_colour() {
    return push({.kind = "colour", .cancelled = true});
}
ScriptedPrompter& ScriptedPrompter::answer_overflow(const std::string& key) {
    return push({.kind = "overflow", .key = key});
}
ScriptedPrompter& ScriptedPrompter::answer_overflow_typed(const std::string& key,
                                                          const std::string& typed,
                                                          std::size_t other_keys) {
    return push({.kind = "overflow", .key = key, .typed = typed, .other_keys = other_keys});
}
// The designated initialisers here and in the calls to take have to follow the order in which the
// struct declares its fields, which is why meanwhile stands between key and typed.
ScriptedPrompter& ScriptedPrompter::answer_overflow_after(std::function<void()> meanwhile,
                                                          const std::string& key,
                                                          const std::string& typed,
                                                          std::size_t other_keys) {
    return push({.kind = "overflow",
                 .key = key,
                 .meanwhile = std::move(meanwhile),
                 .typed = typed,
                 .other_keys = other_keys});
}
ScriptedPrompter& ScriptedPrompter::answer_modal(std::function<int(wxDialog&)> act) {
    return push({.kind = "modal", .act = std::move(act)});
}

// The question is recorded before it is matched, so asked also holds the unexpected ones. On a
// mismatch the front entry stays queued: with a file answer in front, a message question fails the
// test and gets nothing, and a file question after it still receives that answer. ADD_FAILURE does
// not stop the test, so the caller must go on with a fallback.
std::optional<ScriptedPrompter::Answer> ScriptedPrompter::take(const Ask& ask) {
    asked.push_back(ask);
    if (script_.empty() || script_.front().kind != ask.kind) {
        ADD_FAILURE() << "unexpected " << ask.kind << " question: \"" << ask.text.utf8_str().data()
                      << "\" (" << ask.caption.utf8_str().data() << ")"
                      << (script_.empty() ? ", script empty" : ", script expects " + script_.front().kind);
        return std::nullopt;
    }
    // Moved out and popped before the caller acts on it, so a question asked in the meantime
    // already sees the next entry.
    Answer answer = std::move(script_.front());
    script_.pop_front();
    return answer;
}

// Gives back the scripted code unchanged, without checking that the style offers such a button; a
// cancel is scripted as answer_message(wxCANCEL), the same value an unexpected question gets.
int ScriptedPrompter::message(wxWindow*, const wxString& text, const wxString& caption, long style) {
    const auto answer = take({.kind = "message", .text = text, .caption = caption, .style = style});
    return answer ? answer->code : wxCANCEL;
}

std::optional<ChosenFile> ScriptedPrompter::choose_file(wxWindow*, const wxString& message,
                                                        const wxString& default_dir,
                                                        const wxString& default_file,
                                                        const wxString& wildcard, long style) {
    const auto answer = take({.kind = "file", .text = message, .style = style,
                              .default_dir = default_dir, .default_file = default_file,
                              .wildcard = wildcard});
    // A scripted cancel and an unexpected question look alike to the program; only the latter has
    // also failed the test.
    if (!answer || answer->cancelled) {
        return std::nullopt;
    }
    return ChosenFile{answer->text, answer->filter_index};
}

std::optional<wxString> ScriptedPrompter::text_entry(wxWindow*, const wxString& message,
                                                     const wxString& caption,
                                                     const wxString& default_value) {
    const auto answer = take({.kind = "text", .text = message, .caption = caption,
                              .default_value = default_value});
    if (!answer || answer->cancelled) {
        return std::nullopt;
    }
    return answer->text;
}

std::optional<int> ScriptedPrompter::single_choice(wxWindow*, const wxString& message,
                                                   const wxString& caption,
                                                   const wxArrayString& rows, int selection) {
    const auto answer = take({.kind = "choice", .text = message, .caption = caption, .rows = rows,
                              .selection = selection});
    if (!answer || answer->cancelled) {
        return std::nullopt;
    }
    return answer->code;
}

std::optional<wxColour> ScriptedPrompter::colour(wxWindow*, const wxString& title,
                                                 const wxColour& initial,
                                                 const std::optional<wxColour>& custom) {
    const auto answer = take({.kind = "colour", .text = title, .initial = initial, .custom = custom});
    if (!answer || answer->cancelled) {
        return std::nullopt;
    }
    return answer->colour;
}

// Shares the overflow tag with overflow_answer, so either method can use up the same entry. Only
// the key is returned here: typed text and other keys are left out, and meanwhile is not run.
// Without an entry the caller's own safe action is chosen.
std::string ScriptedPrompter::overflow_choice(wxWindow*, const std::string& title,
                                              const std::string& message,
                                              const std::vector<OverflowAction>& actions,
                                              const std::string& safe_action) {
    const auto answer = take({.kind = "overflow", .text = wxString::FromUTF8(message),
                              .caption = wxString::FromUTF8(title), .actions = actions,
                              .safe_action = safe_action});
    return answer ? answer->key : safe_action;
}

OverflowAnswer ScriptedPrompter::overflow_answer(wxWindow*, const std::string& title,
                                                 const std::string& message,
                                                 const std::vector<OverflowAction>& actions,
                                                 const std::string& safe_action) {
    const auto answer = take({.kind = "overflow", .text = wxString::FromUTF8(message),
                              .caption = wxString::FromUTF8(title), .actions = actions,
                              .safe_action = safe_action});
    if (!answer) {
        return {safe_action};
    }
    // Runs while the program still waits for its answer, so whatever it changes is in place before
    // the key is returned. The entry is a local copy already off the queue, so this step may
    // itself lead to further questions or queue more answers without disturbing it.
    if (answer->meanwhile) {
        answer->meanwhile();
    }
    return {answer->key, answer->typed, answer->other_keys};
}

// The dialog is never shown here: act works on the object as the caller built it, and its result
// stands for the modal return code. An entry with an empty act accepts the dialog with wxID_OK.
// Only the title is recorded, so a test tells dialogs apart by that.
int ScriptedPrompter::show_modal(wxDialog& dialog) {
    const auto answer = take({.kind = "modal", .text = dialog.GetTitle()});
    if (!answer) {
        return wxID_CANCEL;
    }
    return answer->act ? answer->act(dialog) : wxID_OK;
}

}  // namespace lumora::testing
