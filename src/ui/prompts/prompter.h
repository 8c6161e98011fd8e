#pragma once
// Every modal question the program asks goes through a Prompter: the real one shows the
// toolkit's dialogs, a scripted one answers in tests (a modal loop would block them).
#include <optional>
#include <string>
#include <vector>

#include <wx/arrstr.h>
#include <wx/colour.h>
#include <wx/dialog.h>
#include <wx/string.h>
#include <wx/window.h>

#include "ui/prompts/overflow_choice_dialog.h"

namespace lumora {

// A file chosen in a save or open dialog, with the filter the teacher had chosen.
struct ChosenFile {
    wxString path;
    int filter_index = 0;
};

class Prompter {
public:
    virtual ~Prompter() = default;

    // A message box (wxMessageBox style flags); returns wxYES, wxNO, wxOK or wxCANCEL.
    virtual int message(wxWindow* parent, const wxString& text, const wxString& caption,
                        long style) = 0;

    // A save or open file dialog (style holds wxFD_SAVE or wxFD_OPEN and their flags); none when
    // cancelled.
    virtual std::optional<ChosenFile> choose_file(wxWindow* parent, const wxString& message,
                                                  const wxString& default_dir,
                                                  const wxString& default_file,
                                                  const wxString& wildcard, long style) = 0;

    // A text entry dialog; none when cancelled.
    virtual std::optional<wxString> text_entry(wxWindow* parent, const wxString& message,
                                               const wxString& caption,
                                               const wxString& default_value) = 0;

    // A single choice among rows; the chosen row, or none when cancelled.
    virtual std::optional<int> single_choice(wxWindow* parent, const wxString& message,
                                             const wxString& caption, const wxArrayString& rows,
                                             int selection) = 0;

    // A colour dialog preset to `initial`, with `custom` as its first custom colour when given;
    // none when cancelled.
    virtual std::optional<wxColour> colour(wxWindow* parent, const wxString& title,
                                           const wxColour& initial,
                                           const std::optional<wxColour>& custom) = 0;

    // The explicit-action overflow question; the chosen key (the safe one on Escape).
    virtual std::string overflow_choice(wxWindow* parent, const std::string& title,
                                        const std::string& message,
                                        const std::vector<OverflowAction>& actions,
                                        const std::string& safe_action) = 0;
    // The same question, with what the teacher typed while it refused keys; a prompter that
    // cannot tell gives nothing typed.
    virtual OverflowAnswer overflow_answer(wxWindow* parent, const std::string& title,
                                           const std::string& message,
                                           const std::vector<OverflowAction>& actions,
                                           const std::string& safe_action) {
        return {overflow_choice(parent, title, message, actions, safe_action)};
    }

    // Shows a dialog the caller built (an editor, the properties) modally; its return code.
    virtual int show_modal(wxDialog& dialog) = 0;
};

// The real dialogs.
class DialogPrompter : public Prompter {
public:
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

    // The program's own voice, for an overflow question whose reading typing cut off.
    SpeakQuestion speak;
};

}  // namespace lumora
