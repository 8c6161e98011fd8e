#include "services/layout/autofit.h"

#include <algorithm>
#include <memory>

#include "core/pymath.h"
#include "services/layout/layout.h"

namespace lumora {

namespace {

// The base size becomes size; every run with a size of its own keeps its proportion to the
// base, rounded half to even and never below 8. The ratio is taken from the size before.
void rescale(TextComponent& component, std::int64_t size) {
    const std::int64_t old = std::max<std::int64_t>(1, component.font_size);
    const double ratio = static_cast<double>(size) / static_cast<double>(old);
    component.font_size = size;
    for (auto& span : component.spans) {
        if (span.font_size && *span.font_size != 0) {
            span.font_size = std::max<std::int64_t>(
                8, round_half_even(static_cast<double>(*span.font_size) * ratio));
        }
    }
}

// Field by field rather than through the named values, whose conversions would change a wrap
// mode or text that was set directly on the record.
std::unique_ptr<TextComponent> scaled_copy(const TextComponent& component, std::int64_t size) {
    auto copy = std::make_unique<TextComponent>(Fields{{"id", component.id}});
    copy->x = component.x;
    copy->y = component.y;
    copy->width = component.width;
    copy->height = component.height;
    copy->text = component.text;
    copy->font_size = component.font_size;
    copy->bold = component.bold;
    copy->underline = component.underline;
    copy->spans = component.spans;
    copy->wrap_mode = component.wrap_mode;
    rescale(*copy, size);
    return copy;
}

}  // namespace

std::int64_t maximum_fitting_font_size(TextMeasurer& measurer, const TextComponent& component,
                                       const wxRect& rect, std::int64_t minimum,
                                       std::int64_t maximum) {
    std::int64_t lo = std::max<std::int64_t>(8, minimum);
    std::int64_t hi = std::max(maximum, minimum);
    std::int64_t best = lo;
    while (lo <= hi) {
        const std::int64_t mid = lo + (hi - lo) / 2;  // (lo + hi) // 2 without overflow; lo > 0
        const auto candidate = scaled_copy(component, mid);
        const TextLayout layout = layout_text(measurer, *candidate, rect);
        if (!layout.clipped_vertically && !layout.clipped_horizontally) {
            best = mid;
            if (mid == hi) {
                break;
            }
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return best;
}

std::int64_t maximum_fitting_font_size(wxDC& dc, const TextComponent& component, const wxRect& rect,
                                       std::int64_t minimum, std::int64_t maximum) {
    DcMeasurer measurer(dc);
    return maximum_fitting_font_size(measurer, component, rect, minimum, maximum);
}

std::int64_t apply_maximum_fit(TextMeasurer& measurer, TextComponent& component, const wxRect& rect,
                               std::int64_t minimum, std::int64_t maximum) {
    const std::int64_t size =
        maximum_fitting_font_size(measurer, component, rect, minimum, maximum);
    rescale(component, size);
    return size;
}

std::int64_t apply_maximum_fit(wxDC& dc, TextComponent& component, const wxRect& rect,
                               std::int64_t minimum, std::int64_t maximum) {
    DcMeasurer measurer(dc);
    return apply_maximum_fit(measurer, component, rect, minimum, maximum);
}

}  // namespace lumora
