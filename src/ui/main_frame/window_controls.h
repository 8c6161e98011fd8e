#pragma once
// The main window's own controls, made by build_ui (layout.cpp) and owned by the window.
class wxButton;
class wxListBox;

namespace lumora {

class BoardCanvas;

struct WindowControls {
    wxListBox* board_list = nullptr;
    wxListBox* component_list = nullptr;
    wxButton* add_text_btn = nullptr;
    wxButton* add_table_btn = nullptr;
    wxButton* add_timer_btn = nullptr;
    wxButton* add_image_btn = nullptr;
    BoardCanvas* preview = nullptr;
};

}  // namespace lumora
