/*
 * Checks that a font size control keeps the stored size by moving whichever bound the size lies
 * beyond: 8 in 10 to 96 gives 8 to 96, and 80 in 10 to 72 gives 10 to 80.
 */
#include "ui/dialogs/font_size_control.h"

#include <memory>

#include <gtest/gtest.h>
#include <wx/frame.h>

namespace lumora {
namespace {

TEST(FontSizeControl, RangeWidensToHoldTheStoredSize) {
    struct Case {
        int stored, lo, hi;
        int want_min, want_max;
    };
    const Case cases[] = {
        {24, 10, 96, 10, 96},   // inside
        {10, 10, 96, 10, 96},   // on the edges
        {96, 10, 96, 10, 96},
        {8, 10, 96, 8, 96},     // auto-fit's smallest
        {120, 10, 96, 10, 120}, // auto-fit's largest
        {80, 10, 72, 10, 80},   // a caller's narrower range
    };
    wxFrame frame(nullptr, wxID_ANY, "host");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Deleted at the end of each pass, before the frame that is its parent.
        std::unique_ptr<wxSpinCtrl> control(
            make_font_size_control(&frame, c.stored, c.lo, c.hi));
        EXPECT_EQ(control->GetValue(), c.stored);
        EXPECT_EQ(control->GetMin(), c.want_min);
        EXPECT_EQ(control->GetMax(), c.want_max);
        EXPECT_EQ(control->GetParent(), &frame);
    }
}

}  // namespace
}  // namespace lumora
