#pragma once
// The keyboard cursor of a list box that selects several rows: the row a screen reader reads as
// focused, which the toolkit lets part from the selected rows (Ctrl with an arrow key moves the
// cursor alone; selecting rows from the program leaves it where it was).
#include <wx/listbox.h>

namespace lumora::list_cursor {

// The cursor's row; -1 when the list has none (or the platform tells nothing).
int row(const wxListBox& list);

// Puts the cursor on the row, keeping the selected rows as they are and sending no event.
void place(wxListBox& list, int row);

// Moves the cursor as the key without modifiers does (Up, Down, Page Up, Page Down, Home, End),
// the selection with it; the list reports the change as the teacher's own. Runs once the key
// being handled is done, so its modifiers play no part. False for any other key.
bool move_as_plain_key(wxListBox& list, int key_code);

}  // namespace lumora::list_cursor
