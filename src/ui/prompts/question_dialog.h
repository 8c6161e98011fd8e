#pragma once
// The program's yes-or-no and OK questions. The keyboard reaches the answers and nothing else:
// Tab and Shift+Tab move between them, so Return answers the button the screen reader has just
// read (the toolkit's message box lets Tab land on its message, where Return answers the
// default). The message is read as the question opens, as an alert's.
#include <vector>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/string.h>

namespace lumora {

class QuestionDialog : public wxDialog {
public:
    // `style` as wxMessageBox takes it: wxOK or wxYES_NO, wxCANCEL, wxNO_DEFAULT or
    // wxCANCEL_DEFAULT, an icon. Builds the dialog without showing it.
    QuestionDialog(wxWindow* parent, const wxString& text, const wxString& caption, long style);

    // wxYES, wxNO, wxOK or wxCANCEL, as wxMessageBox returns them: the answer chosen, or the
    // one Escape and closing give (Cancel where there is one, else OK or Cancel).
    int answer() const;

    // The answers, in the order Tab reaches them; the first focused is the default.
    std::vector<wxButton*> answers;

private:
    void on_answer(wxCommandEvent& event);
};

// Breaks the label's text into lines of `line_width` pixels where the screen the dialog opens on
// has room for them (narrower on a small screen, wider where the lines would not fit its
// height) and gives the label the size of the text so broken: every line is drawn.
void wrap_to_screen(wxStaticText& label, wxWindow* parent, int line_width);

// Shows the question modally; its answer.
int ask_question(wxWindow* parent, const wxString& text, const wxString& caption, long style);

}  // namespace lumora
