// The dialog, its controls, the formatting commands, the keys and `apply`. The overflow guard
// and the live preview are in text_edit_guard.cpp.
#include "ui/dialogs/text_edit_dialog.h"

#include <cstdint>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/wrapsizer.h>

#include "services/access/announcer.h"
#include "services/access/richtext.h"
#include "ui/access/accessibility_helpers.h"
#include "ui/dialogs/dialog_rows.h"
#include "ui/dialogs/font_size_control.h"
#include "ui/prompts/prompter.h"

namespace lumora {
namespace {

constexpr const char* NO_SELECTION = "Select some text first.";
// However small the dialog becomes, a few lines of the text stay in view.
constexpr int TEXT_LINES = 4;

// The formatting buttons, in their row and tab order.
struct FormatButton {
    wxButton* TextEditDialog::*field;
    const char* label;
    const char* name;
};

constexpr FormatButton FORMAT_BUTTONS[] = {
    {&TextEditDialog::bold_btn, "Bold (Ctrl+B)", "Bold formatting"},
    {&TextEditDialog::italic_btn, "Italic (Ctrl+I)", "Italic formatting"},
    {&TextEditDialog::underline_btn, "Underline (Ctrl+U)", "Underline formatting"},
    {&TextEditDialog::highlight_btn, "Highlight (Ctrl+Shift+H)", "Highlight formatting"},
    {&TextEditDialog::text_colour_btn, "Text colour", "Text colour"},
    {&TextEditDialog::clear_btn, "Clear formatting (Ctrl+Backslash)", "Clear formatting"},
    {&TextEditDialog::inspect_btn, "Describe formatting (F9)", "Describe formatting"},
};

// The keys of the rich text control, tried in order. A row that does not need Shift does not
// look at it; none looks at Alt; F9 ignores every modifier.
struct EditorKey {
    bool control;
    bool shift;
    int key_code;
    void (*run)(TextEditDialog&);
};

const EditorKey EDITOR_KEYS[] = {
    {true, false, 66, [](TextEditDialog& d) { d.format("bold"); }},
    {true, false, 73, [](TextEditDialog& d) { d.format("italic"); }},
    {true, false, 85, [](TextEditDialog& d) { d.format("underline"); }},
    {true, true, 72, [](TextEditDialog& d) { d.on_highlight_colour(); }},
    {true, false, 92, [](TextEditDialog& d) { d.on_clear_formatting(); }},
    {false, false, WXK_F9, [](TextEditDialog& d) { d.on_describe_formatting(); }},
};

bool matches(const EditorKey& row, const wxKeyEvent& event) {
    return event.GetKeyCode() == row.key_code && (!row.control || event.ControlDown()) &&
           (!row.shift || event.ShiftDown());
}

std::string capitalised(std::string word) {
    if (!word.empty() && word[0] >= 'a' && word[0] <= 'z') {
        word[0] = static_cast<char>(word[0] - 'a' + 'A');
    }
    return word;
}

#ifdef __WXGTK__
// Runs after the buffer took the text in, with `location` at its end.
void on_buffer_insert(GtkTextBuffer* buffer, GtkTextIter* location, gchar* inserted, gint bytes,
                      gpointer dialog) {
    const gint end = gtk_text_iter_get_offset(location);
    const gint start = end - static_cast<gint>(g_utf8_strlen(inserted, bytes));
    static_cast<TextEditDialog*>(dialog)->style_inserted(start, end);
    // Styling changed the buffer's tags; the handlers after this one get a valid place.
    gtk_text_buffer_get_iter_at_offset(buffer, location, end);
}
#endif

}  // namespace

TextEditDialog::TextEditDialog(wxWindow* parent, TextComponent& component_,
                               Announcer& announcer_, std::string overflow_policy_,
                               FitChecker fit_checker_, LivePreview live_preview_callback_,
                               Prompter& prompter)
    : wxDialog(parent, wxID_ANY, "Edit rich text", wxDefaultPosition, wxSize(760, 540)),
      component(component_),
      announcer(announcer_),
      overflow_policy(std::move(overflow_policy_)),
      fit_checker(std::move(fit_checker_)),
      live_preview_callback(std::move(live_preview_callback_)),
      prompter_(prompter),
      base_size_(component_.font_size),
      live_preview_timer_(this) {
    Bind(wxEVT_TIMER, &TextEditDialog::on_live_preview_timer, this, live_preview_timer_.GetId());
    build_controls();
    // The text as it opened, with its formatting, is the first state known to fit.
    last_safe_ = read_state();
    bind_events();
    text->SetFocus();
}

TextEditDialog::~TextEditDialog() {
    end_guard();
#ifdef __WXGTK__
    if (GtkTextBuffer* buffer = buffer_of(*text)) {
        g_signal_handlers_disconnect_by_data(buffer, this);
    }
#endif
}

void TextEditDialog::build_controls() {
    auto* panel = new wxPanel(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    const wxString explanation = "Text. Select text then use the formatting buttons or shortcuts.";
    sizer->Add(new wxStaticText(panel, wxID_ANY, explanation), 0, wxBOTTOM, 4);

    text = name_control(new wxTextCtrl(panel, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                       wxDefaultSize, wxTE_MULTILINE | wxTE_RICH2),
                        "Rich text content", "Edit the pupil-facing rich text.");
    // Filled before any handler is bound, so filling runs no check.
    apply_component_to_ctrl(*text, component);
    keep_lines(text, TEXT_LINES);
    sizer->Add(text, 1, wxEXPAND | wxBOTTOM, 8);

    // The buttons go on as many lines as the dialog's width needs.
    auto* format_row = new wxWrapSizer(wxHORIZONTAL);
    for (const FormatButton& row : FORMAT_BUTTONS) {
        this->*row.field =
            name_control(new wxButton(panel, wxID_ANY, row.label), wxString(row.name));
        format_row->Add(this->*row.field, 0, wxRIGHT, 5);
    }
    sizer->Add(format_row, 0, wxEXPAND | wxBOTTOM, 8);

    auto* size_row = new wxBoxSizer(wxHORIZONTAL);
    size_row->Add(new wxStaticText(panel, wxID_ANY, "Default font size"), 0,
                  wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    font_size = name_control(make_font_size_control(panel, component.font_size),
                             "Default font size in points");
    size_row->Add(font_size, 0, wxRIGHT, 12);
    size_row->Add(new wxStaticText(panel, wxID_ANY, "Selection font size"), 0,
                  wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    selection_size = name_control(make_font_size_control(panel, component.font_size),
                                  "Selected text font size in points");
    size_row->Add(selection_size, 0, wxRIGHT, 5);
    apply_selection_size_btn = name_control(new wxButton(panel, wxID_ANY, "Apply to selection"),
                                            "Apply font size to selected text");
    size_row->Add(apply_selection_size_btn, 0);
    sizer->Add(size_row, 0, wxBOTTOM, 8);

    wrap_text = name_control(new wxCheckBox(panel, wxID_ANY, "Wrap text inside its box"),
                             "Wrap text inside its box");
    wrap_text->SetToolTip("When on, text wraps within the component. When off, long lines are "
                          "clipped and reported as visibility problems.");
    wrap_text->SetValue(component.wrap_mode == "wrap");
    sizer->Add(wrap_text, 0, wxBOTTOM, 8);

    add_ok_cancel(panel, sizer);
    set_rows(panel, sizer);
    fit_to_rows(*this, *panel);
}

void TextEditDialog::bind_events() {
    bold_btn->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { format("bold"); });
    italic_btn->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { format("italic"); });
    underline_btn->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { format("underline"); });
    highlight_btn->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { on_highlight_colour(); });
    text_colour_btn->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { on_text_colour(); });
    clear_btn->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { on_clear_formatting(); });
    apply_selection_size_btn->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { on_selection_size(); });
    inspect_btn->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { on_describe_formatting(); });
    text->Bind(wxEVT_CHAR_HOOK, &TextEditDialog::on_key, this);
    text->Bind(wxEVT_TEXT, &TextEditDialog::on_text_changed, this);
    font_size->Bind(wxEVT_SPINCTRL, &TextEditDialog::on_text_changed, this);
    wrap_text->Bind(wxEVT_CHECKBOX, &TextEditDialog::on_text_changed, this);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { on_ok(); }, wxID_OK);
#ifdef __WXGTK__
    // The control gives typed text no style of its own: it would show at the control's font
    // and read back as the default size, whatever the text around it.
    if (GtkTextBuffer* buffer = buffer_of(*text)) {
        g_signal_connect_after(buffer, "insert-text", G_CALLBACK(on_buffer_insert), this);
    }
#endif
}

// Typed or pasted text takes the style of the text before it (at the start, of the text after
// it), as pupils will see it; into an empty text it comes at the text's own size.
void TextEditDialog::style_inserted(long start, long end) {
    if (guard_busy_ || start >= end) {
        return;
    }
#ifdef __WXGTK__
    GtkTextBuffer* buffer = buffer_of(*text);
    if (!buffer) {
        return;
    }
    GtkTextIter from;
    GtkTextIter to;
    gtk_text_buffer_get_iter_at_offset(buffer, &from, static_cast<gint>(start));
    gtk_text_buffer_get_iter_at_offset(buffer, &to, static_cast<gint>(end));
    GtkTextIter source = start > 0 ? from : to;
    if (start > 0) {
        gtk_text_iter_backward_char(&source);
    }
    if (!gtk_text_iter_is_end(&source)) {
        gtk_text_buffer_remove_all_tags(buffer, &from, &to);
        GSList* tags = gtk_text_iter_get_tags(&source);
        for (GSList* tag = tags; tag; tag = tag->next) {
            gtk_text_buffer_apply_tag(buffer, GTK_TEXT_TAG(tag->data), &from, &to);
        }
        g_slist_free(tags);
        return;
    }
#endif
    wxTextAttr base;
    base.SetFontSize(static_cast<int>(default_size()));
    base.SetFontWeight(component.bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL);
    base.SetFontStyle(wxFONTSTYLE_NORMAL);
    base.SetFontUnderlined(component.underline);
    text->SetStyle(start, end, base);
}

// The size formatting commands take as the default is the one the teacher has set now.
std::int64_t TextEditDialog::default_size() const { return font_size->GetValue(); }

// ---- Formatting -------------------------------------------------------------------------------

void TextEditDialog::format(const std::string& kind) {
    std::optional<StyledText> before;
    if (!begin_format(before)) {
        return;
    }
    const auto sig = selection_signature(*text, default_size());
    if (!sig) {
        announcer.announce(NO_SELECTION);
        return;
    }
    // A partly formatted selection is judged by its first character.
    const bool on = !(kind == "bold" ? sig->bold : kind == "italic" ? sig->italic : sig->underline);
    StyleChanges changes;
    (kind == "bold" ? changes.bold : kind == "italic" ? changes.italic : changes.underline) = on;
    if (!apply_to_selection(*text, changes)) {
        return;
    }
    after_format(before, capitalised(kind) + (on ? " on" : " off") + " for selection.");
}

std::optional<std::string> TextEditDialog::choose_colour(const wxString& title,
                                                         const wxColour& initial) {
    const auto chosen = prompter_.colour(this, title, initial, std::nullopt);
    if (!chosen) {
        return std::nullopt;
    }
    return colour_to_html(*chosen);
}

void TextEditDialog::colour_command(const wxString& title, const wxColour& initial,
                                    bool highlight) {
    // The colour is asked for before the selection is looked at.
    const auto colour = choose_colour(title, initial);
    if (!colour) {
        return;
    }
    StyleChanges changes;
    (highlight ? changes.background : changes.foreground) = *colour;
    std::optional<StyledText> before;
    if (!begin_format(before)) {
        return;
    }
    if (!apply_to_selection(*text, changes)) {
        announcer.announce(NO_SELECTION);
        return;
    }
    after_format(before, std::string(highlight ? "Applied highlight " : "Applied text colour ") +
                             *colour + " to selection.");
}

void TextEditDialog::on_highlight_colour() {
    colour_command("Choose highlight colour", wxColour(255, 255, 0), true);
}

void TextEditDialog::on_text_colour() {
    colour_command("Choose text colour", wxColour(0, 0, 0), false);
}

void TextEditDialog::on_clear_formatting() {
    std::optional<StyledText> before;
    if (!begin_format(before)) {
        return;
    }
    if (!clear_selection_formatting(*text, default_size())) {
        announcer.announce(NO_SELECTION);
        return;
    }
    after_format(before, "Formatting cleared from selection.");
}

void TextEditDialog::on_selection_size() {
    const int size = selection_size->GetValue();
    StyleChanges changes;
    changes.font_size = size;
    std::optional<StyledText> before;
    if (!begin_format(before)) {
        return;
    }
    if (!apply_to_selection(*text, changes)) {
        announcer.announce(NO_SELECTION);
        return;
    }
    after_format(before, "Selection set to " + std::to_string(size) + " point.");
}

void TextEditDialog::on_describe_formatting() {
    announcer.announce("Formatting: " +
                       describe_style(*text, text->GetInsertionPoint(), default_size()));
}

void TextEditDialog::on_key(wxKeyEvent& event) {
    // Keys typed faster than the toolkit gets idle would pile up unchecked behind the queued
    // check, and Stop would then take back the whole burst: the last key's check is settled
    // before the next key acts. A key that arrived while that check stopped or ended the edit
    // was not aimed at the text it would now change: the check's question carries it on with the
    // rest of the text, or counts it as not kept.
    key_in_hand_ = held_keys::current_typed_key();
    const bool settled = settle_pending_check();
    key_in_hand_.reset();
    if (!settled) {
        return;
    }
    for (const EditorKey& row : EDITOR_KEYS) {
        if (matches(row, event)) {
            row.run(*this);
            return;
        }
    }
    event.Skip();
}

// ---- Writing back -----------------------------------------------------------------------------

void TextEditDialog::apply() {
    component.text = text->GetValue().utf8_string();
    component.font_size = font_size->GetValue();
    // The whole-text flags were given to the text when the control was filled; from now on
    // they live in the runs read back here.
    component.bold = false;
    component.underline = false;
    component.spans = extract_spans(*text, component.font_size);
    component.wrap_mode = wrap_text->IsChecked() ? "wrap" : "clip";
}

}  // namespace lumora
