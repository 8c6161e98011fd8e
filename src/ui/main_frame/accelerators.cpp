// The window's own keys. Each sends a menu item's command id, so a key and its item always run
// the same command; five further keys exist only in the menu labels.
#include "ui/main_frame/main_frame.h"

#include <vector>

#include <wx/accel.h>

namespace lumora {

namespace {

using IdField = wxWindowIDRef MainFrame::*;

struct Shortcut {
    int modifiers;
    int key;
    IdField field;  // the window's own id, or
    int stock_id;   // the toolkit's
};

constexpr int CTRL = wxACCEL_CTRL;
constexpr int CTRL_SHIFT = wxACCEL_CTRL | wxACCEL_SHIFT;
constexpr int CTRL_ALT = wxACCEL_CTRL | wxACCEL_ALT;

using F = MainFrame;
const Shortcut SHORTCUTS[] = {
    {CTRL, 'N', nullptr, wxID_NEW},
    {CTRL_SHIFT, 'S', &F::id_save_as, 0},
    {CTRL_SHIFT, 'T', &F::id_add_text, 0},
    {CTRL_SHIFT, 'B', &F::id_add_table, 0},
    {CTRL_SHIFT, 'M', &F::id_add_timer, 0},
    {CTRL_SHIFT, 'I', &F::id_add_image, 0},
    {CTRL_SHIFT, 'V', &F::id_visibility, 0},
    {wxACCEL_NORMAL, WXK_F8, &F::id_describe, 0},
    {wxACCEL_NORMAL, WXK_F7, &F::id_teacher_summary, 0},
    {CTRL_SHIFT, 'F', &F::id_auto_fit, 0},
    {CTRL_ALT, 'N', &F::id_teacher_notes, 0},
    {wxACCEL_NORMAL, WXK_F5, &F::id_present, 0},
    {wxACCEL_SHIFT, WXK_F5, &F::id_hide_presentation, 0},
    {wxACCEL_NORMAL, WXK_F6, &F::id_presenter_console, 0},
    {wxACCEL_NORMAL, WXK_F1, &F::id_keyboard_help, 0},
    {wxACCEL_NORMAL, WXK_PAGEUP, &F::id_board_previous, 0},
    {wxACCEL_NORMAL, WXK_PAGEDOWN, &F::id_board_next, 0},
    {CTRL_SHIFT, 'N', &F::id_board_new, 0},
    {wxACCEL_NORMAL, WXK_F2, &F::id_board_rename, 0},
    {CTRL, 'C', nullptr, wxID_COPY},
    {CTRL, 'V', nullptr, wxID_PASTE},
    {CTRL, 'D', &F::id_board_duplicate, 0},
};

}  // namespace

void MainFrame::bind_shortcuts() {
    std::vector<wxAcceleratorEntry> entries;
    for (const Shortcut& s : SHORTCUTS) {
        entries.emplace_back(s.modifiers, s.key, s.field ? static_cast<int>(this->*s.field) : s.stock_id);
    }
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(entries.size()), entries.data()));
}

}  // namespace lumora
