#pragma once
// The questions the program asks, the longest of their kinds, each shown in the program's own
// question dialog and checked for what is really drawn of it.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/display.h>
#include <wx/stattext.h>

#include "support/drawn_label.h"
#include "support/settle.h"
#include "ui/prompts/question_dialog.h"

namespace lumora::testing {

struct ProgramQuestion {
    std::string text;
    const char* caption;
    long style;
};

inline std::vector<ProgramQuestion> program_questions() {
    std::string many_problems = "Could not import table:";
    for (int i = 1; i <= 40; ++i) {
        many_problems += " Row " + std::to_string(i) + " has more cells than the header names.";
    }
    return {
        {"A recovered lesson from a previous session is available. Open it?\n\nNo deletes the "
         "recovered lesson.",
         "Recover lesson", wxYES_NO | wxCENTRE | wxICON_QUESTION},
        {"The file Fractions, decimals and percentages - Year 5 - spring term - lesson 12.json "
         "was changed on the disk after this lesson was opened or last saved, by another "
         "program or another copy of Lumora. Replace it with this lesson? Yes replaces the "
         "file, No saves this lesson under another name, Cancel saves nothing.",
         "Lesson file changed", wxYES_NO | wxCANCEL | wxNO_DEFAULT | wxICON_WARNING},
        {"The folder of week 3.json is no longer there: /home/teacher/Documents/Mathematics/"
         "Year 5/Spring term/Fractions and decimals. Choose where to save the lesson.",
         "Lesson folder not found", wxOK | wxCANCEL | wxICON_WARNING},
        {"The preset library is damaged: the presets Exit ticket, Quiet work timer, Warm up "
         "questions and preset 12 could not be read.",
         "Preset library damaged", wxOK | wxICON_WARNING},
        {"This lesson has unsaved changes. Save before closing?", "Unsaved lesson",
         wxYES_NO | wxCANCEL | wxCENTRE | wxICON_WARNING},
        {"Could not write the recovery copy: No space left on device\nThe lesson stays open so "
         "that the unsaved changes are not lost.",
         "Recovery error", wxOK | wxICON_ERROR},
        {"Fractions, decimals & percentages - Year 5 - spring term - lesson 12 of 14 (the "
         "version for the class).png already exists. Replace it?",
         "Export board as PNG", wxYES_NO | wxICON_WARNING},
        {"Could not open lesson: /home/teacher/Documents/Cours_de_mathematiques_fractions_"
         "decimales_et_pourcentages_annee_cinq.lumora is not a lesson file.",
         "Could not open lesson", wxOK | wxICON_ERROR},
        {"Clear the only board, Fractions of shapes: halves, thirds and quarters? This removes "
         "all components from it.",
         "Clear board", wxYES_NO | wxNO_DEFAULT | wxICON_WARNING},
        {many_problems, "Could not import table", wxOK | wxICON_ERROR},
    };
}

inline wxStaticText* message_of(wxWindow* window) {
    for (wxWindow* child : window->GetChildren()) {
        if (auto* label = dynamic_cast<wxStaticText*>(child)) {
            return label;
        }
        if (wxStaticText* found = message_of(child)) {
            return found;
        }
    }
    return nullptr;
}

// Each question shown over `parent`: all of its words laid out, every line inside the dialog,
// the dialog on the screen's work area.
inline void expect_every_question_whole(wxWindow* parent) {
    const wxRect screen = wxDisplay(0u).GetClientArea();
    for (const ProgramQuestion& q : program_questions()) {
        SCOPED_TRACE(q.text);
        QuestionDialog dialog(parent, wxString::FromUTF8(q.text), q.caption, q.style);
        dialog.Show();
        ASSERT_TRUE(settled_when([&] { return dialog.IsShownOnScreen() && dialog.GetClientSize().x > 1; }));
        settle();
        wxStaticText* message = message_of(&dialog);
        ASSERT_NE(message, nullptr);
        // A window manager frames and places a dialog after it is shown: on a busy machine
        // the first look may find it still where the toolkit mapped it.
        settled_when([&] { return bool(every_line_drawn(*message, q.text, screen)); });
        EXPECT_TRUE(every_line_drawn(*message, q.text, screen));
        dialog.Hide();
    }
}

}  // namespace lumora::testing
