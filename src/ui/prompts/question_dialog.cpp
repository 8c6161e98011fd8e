#include "ui/prompts/question_dialog.h"

#include <algorithm>

#include <wx/artprov.h>
#include <wx/display.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "ui/access/accessibility_helpers.h"
#include "ui/dialogs/dialog_rows.h"
#include "ui/prompts/end_dialog.h"

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

namespace lumora {

namespace {

wxArtID icon_of(long style) {
    if (style & wxICON_ERROR) {
        return wxART_ERROR;
    }
    if (style & wxICON_WARNING) {
        return wxART_WARNING;
    }
    if (style & wxICON_QUESTION) {
        return wxART_QUESTION;
    }
    if (style & wxICON_INFORMATION) {
        return wxART_INFORMATION;
    }
    return {};
}

// The width of a message box's lines, where the screen has room for it.
constexpr int LINE_WIDTH = 480;
// Space to leave around the text on the screen: the icon, the margins and the window's frame.
constexpr int AROUND_TEXT = 140;
constexpr int NARROWEST_LINE = 120;

// The part of the screen the dialog opens on that the desktop leaves to windows.
wxRect screen_room(wxWindow* parent) {
    const int found = parent ? wxDisplay::GetFromWindow(parent) : wxNOT_FOUND;
    return wxDisplay(found == wxNOT_FOUND ? 0u : static_cast<unsigned>(found)).GetClientArea();
}

#ifdef __WXGTK__
// The size of the text broken into lines of at most `width` pixels, as the label itself lays it
// out when drawing: measured with the toolkit's own wrapping, a line can never come out a pixel
// too wide and push a word onto a line the label has no room for. A word longer than a line is
// broken between characters.
wxSize wrapped_size(wxStaticText& label, int width) {
    GtkLabel* gtk_label = GTK_LABEL(label.GetHandle());
    gtk_label_set_line_wrap(gtk_label, TRUE);
    gtk_label_set_line_wrap_mode(gtk_label, PANGO_WRAP_WORD_CHAR);
    PangoLayout* layout = pango_layout_copy(gtk_label_get_layout(gtk_label));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_width(layout, width * PANGO_SCALE);
    int w = 0;
    int h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    g_object_unref(layout);
    return wxSize(w, h);
}
#endif

}  // namespace

void wrap_to_screen(wxStaticText& label, wxWindow* parent, int line_width) {
    const wxRect room = screen_room(parent);
    const int widest = std::max(NARROWEST_LINE, room.width - AROUND_TEXT);
    const int tallest = std::max(1, room.height - AROUND_TEXT);
    int width = std::min(line_width, widest);
#ifdef __WXGTK__
    wxSize size = wrapped_size(label, width);
    while (size.y > tallest && width < widest) {
        width = std::min(widest, width + line_width / 2);
        size = wrapped_size(label, width);
    }
    label.SetMinSize(size);
#else
    const wxString text = label.GetLabel();
    label.Wrap(width);
    while (label.GetBestSize().y > tallest && width < widest) {
        width = std::min(widest, width + line_width / 2);
        label.SetLabel(text);
        label.Wrap(width);
    }
#endif
}

QuestionDialog::QuestionDialog(wxWindow* parent, const wxString& text, const wxString& caption,
                               long style)
    : wxDialog(parent, wxID_ANY, caption) {
    auto* panel = new wxPanel(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    if (const wxArtID icon = icon_of(style); !icon.empty()) {
        row->Add(new wxStaticBitmap(panel, wxID_ANY, wxArtProvider::GetBitmap(icon, wxART_MESSAGE_BOX)),
                 0, wxALL, 12);
    }
    // A label: the keyboard passes it by. An ampersand in it (a file name) is a character to
    // show, not the mark of a mnemonic.
    auto* message = new wxStaticText(panel, wxID_ANY, wxControl::EscapeMnemonics(text));
    wrap_to_screen(*message, parent, LINE_WIDTH);
    row->Add(message, 1, wxALL, 12);
    sizer->Add(row, 0, wxEXPAND);

    std::vector<int> ids;
    if (style & wxYES_NO) {
        ids = {wxID_YES, wxID_NO};
    } else {
        ids = {wxID_OK};
    }
    if (style & wxCANCEL) {
        ids.push_back(wxID_CANCEL);
    }
    int default_id = ids.front();
    if ((style & wxNO_DEFAULT) && (style & wxYES_NO)) {
        default_id = wxID_NO;
    } else if ((style & wxCANCEL_DEFAULT) && (style & wxCANCEL)) {
        default_id = wxID_CANCEL;
    }
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    for (const int id : ids) {
        auto* button = new wxButton(panel, id);
        button->Bind(wxEVT_BUTTON, &QuestionDialog::on_answer, this);
        buttons->Add(button, 0, wxLEFT, 8);
        answers.push_back(button);
        if (id == default_id) {
            button->SetDefault();
        }
    }
    sizer->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 12);
    panel->SetSizer(sizer);
    fit_to_rows(*this, *panel);
    // Escape gives Cancel, as closing does, also where no Cancel button is shown.
    const int on_escape = (style & wxCANCEL) || (style & wxYES_NO) ? wxID_CANCEL : wxID_OK;
    SetReturnCode(on_escape);
    Bind(wxEVT_CHAR_HOOK, [this, on_escape](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE) {
            end_dialog(*this, on_escape);
            return;
        }
        event.Skip();
    });
    set_dialog_role(this, DialogRole::alert);
    if (style & wxCENTRE) {
        Centre();
    }
    for (wxButton* button : answers) {
        if (button->GetId() == default_id) {
            button->SetFocus();
        }
    }
}

void QuestionDialog::on_answer(wxCommandEvent& event) { end_dialog(*this, event.GetId()); }

int QuestionDialog::answer() const {
    switch (GetReturnCode()) {
        case wxID_YES:
            return wxYES;
        case wxID_NO:
            return wxNO;
        case wxID_OK:
            return wxOK;
        default:
            return wxCANCEL;
    }
}

int ask_question(wxWindow* parent, const wxString& text, const wxString& caption, long style) {
    QuestionDialog dialog(parent, text, caption, style);
    dialog.ShowModal();
    return dialog.answer();
}

}  // namespace lumora
