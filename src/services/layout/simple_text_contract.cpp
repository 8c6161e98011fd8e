/*
 * Builds the short texts of the classroom components, each with its size, box and label, and works
 * out the digital timer's text and point size. A visit picks the builder by component kind, and
 * sizes come from the box height, held within fixed limits, except for the date and the picker.
 * The timer goes a step further: a first estimate from the box and the character count is then
 * measured and lowered until the text fits. Only that last step needs a measurer; the rest is
 * plain arithmetic on the rectangle.
 */
#include "services/layout/simple_text_contract.h"

#include <algorithm>
#include <limits>

#include "components/visit.h"
#include "core/pymath.h"
#include "core/pytext.h"
#include "core/sources.h"
#include "services/layout/layout.h"

namespace lumora {

namespace {

// Pads on the left to at least two characters: 7 gives "07", 12 stays "12".
std::string two_digits(int v) {
    std::string s = std::to_string(v);
    return s.size() < 2 ? "0" + s : s;
}

// 24- or 12-hour, with or without seconds, the hour without its leading zero.
std::string clock_text(const ClockComponent& clock, const std::tm& now) {
    const int hour = now.tm_hour;
    std::string out;
    if (clock.use_24_hour) {
        out = two_digits(hour);
    } else {
        // Hours 0 and 12 both show as 12, and the others wrap: 13 becomes 1. The AM or PM added
        // below is chosen from the unwrapped hour, so midnight is 12 AM and noon 12 PM.
        const int twelve = hour % 12 == 0 ? 12 : hour % 12;
        out = two_digits(twelve);
    }
    out += ':';
    out += two_digits(now.tm_min);
    if (clock.show_seconds) {
        out += ':';
        out += two_digits(now.tm_sec);
    }
    if (!clock.use_24_hour) {
        out += hour < 12 ? " AM" : " PM";
    }
    // The hour drops one leading zero and keeps one digit: 09:05 is 9:05, 00:30 is 0:30.
    if (out.size() > 1 && out[0] == '0' && out[1] >= '0' && out[1] <= '9') {
        out.erase(0, 1);
    }
    return out;
}

// The two halves, each its side's name over its score.
std::vector<SimpleTextSpec> scoreboard_specs(const ScoreboardComponent& score, const wxRect& rect) {
    // A quarter of the height, from 20 to 46: a height of 100 gives 25, 60 gives 15 and is raised
    // to 20, and 200 gives 50 and is cut to 46.
    const std::int64_t size = clamp_value<std::int64_t>(floor_div(rect.height, 4), 20, 46);
    // An odd pixel of width goes to the right half.
    const int half = static_cast<int>(floor_div(rect.width, 2));
    const wxRect left(rect.x, rect.y, half, rect.height);
    // Added in 64 bits and then clamped, because the sum for a box near the end of the int range
    // would overflow before the clamp could act.
    const auto right_x = clamp_value<std::int64_t>(static_cast<std::int64_t>(rect.x) + half,
                                                   std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max());
    // The width is what the left half leaves, not half again, so the two always add up to the
    // whole: 101 splits into 50 and 51.
    const wxRect right(static_cast<int>(right_x), rect.y, rect.width - half, rect.height);
    // The left text stops as far short of the divider as the right one starts past it.
    return {SimpleTextSpec(score.left_name + "\n" + std::to_string(score.left_score), size, left,
                           true, "Left scoreboard", SIMPLE_TEXT_INSET),
            SimpleTextSpec(score.right_name + "\n" + std::to_string(score.right_score), size,
                           right, true, "Right scoreboard")};
}

}  // namespace

std::vector<SimpleTextSpec> simple_text_specs(const BoardComponent& component, const wxRect& rect,
                                              std::optional<std::tm> now) {
    using Specs = std::vector<SimpleTextSpec>;
    const std::int64_t height = rect.height;
    // The handler for the base class at the end catches the kinds not named above it. A handler
    // for the exact type is the better match in overload resolution, so it wins whatever the
    // order.
    return visit(component, overloaded{
        [&](const ClockComponent& clock) -> Specs {
            const std::tm time = now ? *now : sources().local_now();
            return {SimpleTextSpec(clock_text(clock, time),
                                   clamp_value<std::int64_t>(floor_div(height, 2), 24, 72), rect,
                                   true, "Clock")};
        },
        [&](const DateComponent& date) -> Specs {
            return {SimpleTextSpec(date.current_text(), date.font_size, rect, false, "Date")};
        },
        [&](const ProgressComponent& progress) -> Specs {
            return {SimpleTextSpec(progress.label_text + ": " + std::to_string(progress.value) + "%",
                                   clamp_value<std::int64_t>(floor_div(height, 4), 16, 32), rect,
                                   true, "Progress label")};
        },
        [&](const ScoreboardComponent& score) { return scoreboard_specs(score, rect); },
        [&](const RandomPickerComponent& picker) -> Specs {
            const std::string shown =
                picker.current_choice.empty() ? "Press Space to choose" : picker.current_choice;
            return {SimpleTextSpec(shown, 34, rect, true, "Random pupil picker")};
        },
        // Every other kind draws no text of this sort.
        [](const BoardComponent&) { return Specs{}; },
    });
}

std::string digital_timer_text(double remaining) {
    // Rounding comes before the split into minutes and seconds, so the seconds never read 60: 59.5
    // rounds to 60 and shows as "1:00", and 125.2 shows as "2:05".
    const std::int64_t seconds = round_half_even(remaining);
    std::string s = std::to_string(floor_mod(seconds, 60));
    if (s.size() < 2) {
        s = "0" + s;
    }
    return std::to_string(floor_div(seconds, 60)) + ":" + s;
}

int digital_point_size(const wxRect& rect, std::size_t characters) {
    const double by_height = rect.height * 0.48;
    // An empty text counts as one character, which avoids a division by zero. For 5 characters in
    // a box 400 wide and 100 high, the width allows 116 and the height 48, so the result is 48.
    const double by_width =
        rect.width / static_cast<double>(std::max<std::size_t>(1, characters)) * 1.45;
    return std::max(14, std::min(120, trunc_px(std::min(by_height, by_width))));
}

int digital_timer_point_size(TextMeasurer& measurer, const wxRect& rect, const std::string& text) {
    constexpr int LEAST = 14;
    const std::u32string shown = text::to_u32(text);
    int size = digital_point_size(rect, shown.size());
    for (;;) {
        // The font must be set before each measurement, since the extent is that of the selected
        // font.
        measurer.set_font(plain_font(size, true));
        const wxSize extent = measurer.text_extent(shown);
        // At the least size the loop ends even if the text is still too large, so a tiny box gets
        // 14 and an overhanging text.
        if (size <= LEAST || (extent.GetWidth() <= rect.width && extent.GetHeight() <= rect.height)) {
            return size;
        }
        // The extent grows about in proportion to the size; the next size down is tried when
        // the proportion overshoots.
        const double scale =
            std::min(static_cast<double>(rect.width) / std::max(1, extent.GetWidth()),
                     static_cast<double>(rect.height) / std::max(1, extent.GetHeight()));
        // Taking at most size - 1 makes every round smaller, so the loop must end. In a box 200 by
        // 100, a text measuring 250 by 70 at size 48 has a scale of 0.8, and 38 is tried next.
        size = std::max(LEAST, std::min(size - 1, trunc_px(size * scale)));
    }
}

}  // namespace lumora
