#pragma once
// Displays for tests: the bare test display is always one screen, so two or three come from
// here, with the display the teacher's window is on, the part of each display the desktop's
// panels leave to windows and the window manager's frame around a window.
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/displays.h"

namespace lumora::testing {

class FakeDisplays : public Displays {
public:
    explicit FakeDisplays(std::vector<wxRect> rects = {wxRect(0, 0, 1920, 1080)}, int teacher = 0)
        : rects(std::move(rects)), teacher(teacher) {}

    int count() const override { return std::max(1, static_cast<int>(rects.size())); }
    wxRect geometry(int index) const override {
        return rects.empty() ? wxRect(0, 0, 1920, 1080) : rects.at(static_cast<std::size_t>(index));
    }
    // The geometry times the desktop scale the test gives.
    wxSize pixels(int index) const override { return geometry(index).GetSize() * scale; }
    // The whole display unless the test gives it panels.
    wxRect work_area(int index) const override {
        const auto at = static_cast<std::size_t>(index);
        return at < work_areas.size() ? work_areas[at] : geometry(index);
    }
    // Every window is on the teacher's display (-1: the toolkit cannot tell).
    int index_of(const wxWindow*) const override { return teacher; }
    wxSize decorations(const wxWindow*) const override { return frame; }

    std::vector<wxRect> rects;
    int teacher;
    std::vector<wxRect> work_areas;
    wxSize frame{0, 0};
    int scale = 1;
};

}  // namespace lumora::testing
