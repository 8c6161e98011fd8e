#pragma once
// Auto-fit: the largest base font size at which a text component's text fits its box, and
// applying it with the component's own-size runs scaled in proportion.
#include <cstdint>

#include <wx/dc.h>
#include <wx/gdicmn.h>

#include "components/components.h"
#include "services/layout/measure.h"

namespace lumora {

// Bisection over whole sizes from max(8, minimum) to max(maximum, minimum); every size is tried
// on a copy, so the component is left unchanged. When no size fits, the lowest is returned.
std::int64_t maximum_fitting_font_size(TextMeasurer& measurer, const TextComponent& component,
                                       const wxRect& rect, std::int64_t minimum = 8,
                                       std::int64_t maximum = 120);
std::int64_t maximum_fitting_font_size(wxDC& dc, const TextComponent& component, const wxRect& rect,
                                       std::int64_t minimum = 8, std::int64_t maximum = 120);

// Sets the fitted size on the component and scales its own-size runs; returns the size.
std::int64_t apply_maximum_fit(TextMeasurer& measurer, TextComponent& component, const wxRect& rect,
                               std::int64_t minimum = 8, std::int64_t maximum = 120);
std::int64_t apply_maximum_fit(wxDC& dc, TextComponent& component, const wxRect& rect,
                               std::int64_t minimum = 8, std::int64_t maximum = 120);

}  // namespace lumora
