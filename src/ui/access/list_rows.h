#pragma once
// The rows of a list box replaced or let go at once. The toolkit empties a list row by row,
// and its view follows each removed row with work of its own, so emptying a list of 100,000
// rows took minutes (the square of the rows): the rows are let go with the view apart from
// them, and the view is given them back empty.
#include <wx/arrstr.h>
#include <wx/listbox.h>

namespace lumora::list_rows {

// The list holds these rows, none selected.
void replace(wxListBox& list, const wxArrayString& labels);

// The list holds no rows.
void empty(wxListBox& list);

}  // namespace lumora::list_rows
