// The window's client area: the teacher's working controls on the left in reading order, the
// interactive editor preview on the right.
#include "ui/main_frame/main_frame.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "platform/list_keys.h"
#include "ui/access/accessibility_helpers.h"
#include "ui/presentation/board_canvas.h"

namespace lumora {

namespace {

const char* const BOARD_LIST_HELP = "Boards in this lesson. Enter opens the selected board.";
const char* const COMPONENT_LIST_HELP =
    "Components on the current board. Ctrl+click or Shift+arrow selects multiple components for "
    "alignment and sizing.";
const char* const HELP_TEXT =
    "Enter edits. Menu key or Shift+F10 opens actions; Properties adjusts exact position and "
    "size. Alt+arrows moves; Alt+Shift+arrows resizes. Ctrl+[ and Ctrl+] change text size. "
    "Delete removes.";

}  // namespace

// Enter reaches a list as its activation, past the key hook where the typing guard stands: a
// Return held across an answer, or pressed again at once, must not open what the answer left
// selected.
bool MainFrame::enter_passes_list_guard() {
    return list_typing_guard_.lets_through(WXK_RETURN, list_keys::activation_repeats());
}

void MainFrame::build_ui() {
    auto* panel = new wxPanel(this);
    auto* boards_caption = new wxStaticText(panel, wxID_ANY, "Lesson boards");
    board_list = name_control(new wxListBox(panel, wxID_ANY, wxDefaultPosition, wxSize(340, 120),
                                            0, nullptr, wxLB_SINGLE),
                              "Lesson boards", BOARD_LIST_HELP);
    board_list->SetMinSize(wxSize(340, 120));
    auto* components_caption = new wxStaticText(panel, wxID_ANY, "Board components");
    component_list = name_control(new wxListBox(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                                0, nullptr, wxLB_EXTENDED),
                                  "Board components", COMPONENT_LIST_HELP);
    add_text_btn = new wxButton(panel, wxID_ANY, "Add text");
    add_table_btn = new wxButton(panel, wxID_ANY, "Add table");
    add_timer_btn = new wxButton(panel, wxID_ANY, "Add timer");
    add_image_btn = new wxButton(panel, wxID_ANY, "Add image");
    auto* help_text = new wxStaticText(panel, wxID_ANY, HELP_TEXT);
    help_text->Wrap(390);
    preview = new BoardCanvas(
        panel, board,
        [this](const ComponentPtr& c, const wxPoint& point, const std::optional<wxRect>& rect) {
            on_canvas_context(c, point, rect);
        },
        [this](const ComponentPtr& c) { on_canvas_select(c); },
        [this](const ComponentPtr& c) { on_canvas_geometry_changed(c); }, true);
    preview->SetMinSize(wxSize(500, 400));
    // A focusable control in the Tab order must not be an unnamed stop for a screen reader.
    name_control(preview, "Board preview");

    auto* root = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    root->Add(left, 0, wxEXPAND | wxALL, 10);
    left->Add(boards_caption, 0, wxBOTTOM, 4);
    left->Add(board_list, 0, wxEXPAND | wxBOTTOM, 10);
    left->Add(components_caption, 0, wxBOTTOM, 4);
    left->Add(component_list, 1, wxEXPAND, 0);
    auto* button_row = new wxBoxSizer(wxHORIZONTAL);
    left->Add(button_row, 0, wxTOP, 8);
    for (wxButton* button : {add_text_btn, add_table_btn, add_timer_btn, add_image_btn}) {
        button_row->Add(button, 0, wxRIGHT, 5);
    }
    left->Add(help_text, 0, wxTOP, 8);
    root->Add(preview, 1, wxEXPAND | wxALL, 10);
    panel->SetSizer(root);

    list_keys::free_find_key();
    board_list->Bind(wxEVT_LISTBOX, &MainFrame::on_board_list_selected, this);
    board_list->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent& event) {
        // On GTK, Enter reaches a list only as its activation; the key table still decides.
        switch (list_keys::current_activation()) {
            case list_keys::Activation::enter: {
                if (!enter_passes_list_guard()) {
                    break;
                }
                wxKeyEvent enter(wxEVT_CHAR_HOOK);
                enter.m_keyCode = WXK_RETURN;
                on_board_list_key(enter);
                break;
            }
            case list_keys::Activation::other_key:
            case list_keys::Activation::passed_on: break;
            case list_keys::Activation::mouse: on_board_list_selected(event); break;
        }
    });
    board_list->Bind(wxEVT_CHAR_HOOK, &MainFrame::on_board_list_key, this);
    component_list->Bind(wxEVT_LISTBOX, &MainFrame::on_component_selected, this);
    component_list->Bind(wxEVT_CHAR_HOOK, &MainFrame::on_component_key, this);
    component_list->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent& event) {
        // Enter on a row and a double click edit; a key the list's handler passed on, or a
        // Space the list took for itself, must do nothing of ours.
        switch (list_keys::current_activation()) {
            case list_keys::Activation::enter:
                if (enter_passes_list_guard()) {
                    on_edit_selected(event);
                }
                break;
            case list_keys::Activation::mouse: on_edit_selected(event); break;
            case list_keys::Activation::other_key:
            case list_keys::Activation::passed_on: break;
        }
    });
    component_list->Bind(wxEVT_CONTEXT_MENU, &MainFrame::on_component_list_context_menu, this);
    add_text_btn->Bind(wxEVT_BUTTON, &MainFrame::on_add_text, this);
    add_table_btn->Bind(wxEVT_BUTTON, &MainFrame::on_add_table, this);
    add_timer_btn->Bind(wxEVT_BUTTON, &MainFrame::on_add_timer, this);
    add_image_btn->Bind(wxEVT_BUTTON, &MainFrame::on_add_image, this);
}

}  // namespace lumora
