#pragma once
// The displays attached to the computer: how many, where each lies on the desktop and which
// one shows a window. The presenting commands read them afresh every time, so a projector
// plugged in mid-lesson is found by the next command; tests stand in two or three displays.
#include <memory>

#include <wx/gdicmn.h>

class wxWindow;

namespace lumora {

class Displays {
public:
    virtual ~Displays() = default;

    // Never below 1, also when the toolkit reports no display.
    virtual int count() const = 0;
    // The whole display in desktop coordinates (taskbar area included); index from 0 to
    // count() - 1.
    virtual wxRect geometry(int index) const = 0;
    // The whole display's size in the screen's own pixels, as a teacher knows the display (a
    // 2560 by 1440 laptop): under a desktop scale (GDK_SCALE) the geometry counts logical
    // pixels, fewer by the scale.
    virtual wxSize pixels(int index) const = 0;
    // The part of the display the desktop leaves to windows (without its panels and task
    // bars), in desktop coordinates: what a maximised window's frame fills.
    virtual wxRect work_area(int index) const = 0;
    // The display showing the window; -1 when that cannot be told.
    virtual int index_of(const wxWindow* window) const = 0;
    // What the window manager's frame (title bar, borders) adds to the width and height of
    // the shown top-level window holding `window`; zero while the window is not shown or has
    // no frame.
    virtual wxSize decorations(const wxWindow* window) const = 0;
};

// The displays the toolkit reports.
class SystemDisplays : public Displays {
public:
    int count() const override;
    wxRect geometry(int index) const override;
    wxSize pixels(int index) const override;
    wxRect work_area(int index) const override;
    int index_of(const wxWindow* window) const override;
    wxSize decorations(const wxWindow* window) const override;
};

inline std::shared_ptr<Displays> system_displays() { return std::make_shared<SystemDisplays>(); }

}  // namespace lumora
