#pragma once
// Readable test failure output for toolkit values.
#include <ostream>

#include <wx/gdicmn.h>

inline void PrintTo(const wxRect& r, std::ostream* os) {
    *os << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}

inline void PrintTo(const wxSize& s, std::ostream* os) {
    *os << s.x << "x" << s.y;
}
