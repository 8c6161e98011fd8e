#pragma once
// The ids of a main window's menu commands, fresh for each window and kept for its life. The
// command table's rows name theirs; the menu bar, the accelerators and the context menus reach
// a command by it.
#include <wx/windowid.h>

namespace lumora {

struct CommandIds {
    wxWindowIDRef id_save_as, id_export_outline, id_export_board_png, id_export_board_jpeg,
        id_export_board_pdf;
    wxWindowIDRef id_save_preset, id_insert_preset;
    wxWindowIDRef id_add_text, id_add_table, id_add_timer, id_add_image;
    wxWindowIDRef id_board_new, id_board_duplicate, id_board_delete, id_board_up, id_board_down,
        id_board_previous, id_board_next, id_teacher_notes, id_board_rename;
    wxWindowIDRef id_place_top_left, id_place_top, id_place_top_right, id_place_left,
        id_place_centre, id_place_right, id_place_bottom_left, id_place_bottom,
        id_place_bottom_right;
    wxWindowIDRef id_full_width, id_auto_fit, id_toggle_wrap;
    wxWindowIDRef id_align_left, id_align_centre, id_align_right, id_align_top, id_align_middle,
        id_align_bottom;
    wxWindowIDRef id_same_width, id_same_height, id_same_size, id_distribute_h, id_distribute_v;
    wxWindowIDRef id_bring_forward, id_send_backward, id_bring_front, id_send_back;
    wxWindowIDRef id_sr_mode, id_visibility, id_describe, id_teacher_summary;
    wxWindowIDRef id_overflow_prevent, id_overflow_warn, id_overflow_allow;
    wxWindowIDRef id_present, id_hide_presentation, id_window_presentation,
        id_maximize_presentation, id_presenter_console, id_presentation_display,
        id_adapt_display;
    wxWindowIDRef id_keyboard_help, id_integrity_check;
};

}  // namespace lumora
