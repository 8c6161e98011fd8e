/*
 * Measures components within their on-canvas rectangles and turns what does not fit into
 * sentences. A component off the canvas is reported before any measuring; otherwise kind_issues
 * picks the measurement by kind. For a whole board, board_issues gathers the component results in
 * order and then appends the overlaps. The plain check and the memo both run through it and differ
 * only in how a component's issues are obtained, which keeps their order the same. The measurer's
 * current font is shared state, so each measurement has to set it before taking extents.
 */
#include "services/access/visibility.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "components/visit.h"
#include "core/pymath.h"
#include "core/pytext.h"
#include "services/layout/collisions.h"
#include "services/layout/layout.h"
#include "services/layout/simple_text_contract.h"
#include "services/storage/embedded_images.h"

namespace lumora {

namespace {

// Only exactly 1 is singular, so 0 reads as "0 pixels".
std::string plural(std::int64_t count, const std::string& word) {
    return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

// The limits are inclusive and tested from the top down: 90 counts as a small cut, 89 and 60 as
// mostly visible, 59 as substantially hidden.
std::string closing_sentence(std::int64_t visible_percent) {
    if (visible_percent >= 90) {
        return "Only a small part of that line is cut off.";
    }
    if (visible_percent >= 60) {
        return "Most of that line remains visible.";
    }
    return "A substantial part of that line is hidden.";
}

// A list as it is drawn: one item a line, numbered or bulleted.
std::string list_text(const ListComponent& list) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < list.items.size(); ++i) {
        // The lead is part of the measured text, so a number or bullet takes width from its item
        // when the line is wrapped.
        const std::string lead = list.ordered ? std::to_string(i + 1) + ". " : "\u2022 ";
        lines.push_back(lead + list.items[i]);
    }
    return text::join(lines, "\n");
}

// These kinds are drawn as wrapping plain text, so they are measured as a text component.
TextLayout wrapped_layout(TextMeasurer& measurer, const std::string& text, std::int64_t font_size,
                          const wxRect& rect) {
    // A throwaway component that carries just the text, font size and wrap mode; its other
    // settings stay as the TextComponent constructor leaves them.
    TextComponent probe(text);
    probe.font_size = font_size;
    probe.wrap_mode = "wrap";
    return layout_text(measurer, probe, rect);
}

// The non-wrapping texts of the classroom components; at most one problem per text, the first
// line that fails, the right edge before the bottom.
std::vector<VisibilityIssue> simple_text_issues(TextMeasurer& measurer,
                                               const BoardComponent& component,
                                               const wxRect& rect) {
    std::vector<VisibilityIssue> out;
    for (const SimpleTextSpec& spec : simple_text_specs(component, rect)) {
        // Must come before the extents below, since both the line height and the widths depend on
        // the measurer's current font.
        measurer.set_font(plain_font(spec.font_size(), spec.bold()));
        const wxRect& box = spec.rect();
        // Widened before adding, so that coordinates near the limits of int cannot overflow the
        // sums.
        const std::int64_t x = std::int64_t(box.x) + SIMPLE_TEXT_INSET;
        const std::int64_t y = std::int64_t(box.y) + SIMPLE_TEXT_INSET;
        const wxRect area = spec.text_area();
        const std::int64_t right = std::int64_t(area.x) + area.width;
        // The bottom limit is the edge of the whole box, whereas the right limit above is that of
        // the spec's text area.
        const std::int64_t bottom = std::int64_t(box.y) + box.height;
        // The sample has a capital and a descender, so the line step does not vary with the
        // letters of a given line. The floor of 1 keeps each line's top below the one before.
        const std::int64_t line_height = std::max<std::int64_t>(
            1, std::int64_t(measurer.text_extent(U"Ag").GetHeight()) + SIMPLE_TEXT_LINE_GAP);

        std::vector<std::string> lines = text::splitlines(spec.text());
        // An empty text can split into no lines; one blank line stands in so that the checks still
        // run once.
        if (lines.empty()) {
            lines.emplace_back();
        }
        for (std::size_t index = 0; index < lines.size(); ++index) {
            const wxSize extent = measurer.text_extent(text::to_u32(lines[index]));
            // With y at 10 and a line height of 20, the third line starts at 50; an extent 18 high
            // ends at 68 and fails only if the bottom is less than 68. Text that exactly touches
            // an edge fits.
            const std::int64_t top = y + std::int64_t(index) * line_height;
            if (x + extent.GetWidth() > right) {
                out.push_back({component.id,
                               spec.label() + " text extends beyond the right edge of its box."});
                break;
            }
            if (top + extent.GetHeight() > bottom) {
                out.push_back({component.id, spec.label() + " text extends below its box."});
                break;
            }
        }
    }
    return out;
}

// A digital timer's text, centred in its box at the size it is drawn, measured as the texts
// above are; the other faces hold no text.
std::vector<VisibilityIssue> timer_issues(TextMeasurer& measurer, const TimerComponent& timer,
                                          const wxRect& rect) {
    if (timer.visual_style != TimerComponent::VisualStyle::digital) {
        return {};
    }
    const std::string text = digital_timer_text(timer.current_remaining());
    // The result is discarded: the call matters for the font it leaves in the measurer, which the
    // extent on the next line is taken with.
    digital_timer_point_size(measurer, rect, text);
    const wxSize extent = measurer.text_extent(text::to_u32(text));
    if (extent.GetWidth() > rect.width) {
        return {{timer.id, "Timer text extends beyond the right edge of its box."}};
    }
    if (extent.GetHeight() > rect.height) {
        return {{timer.id, "Timer text extends below its box."}};
    }
    return {};
}

std::vector<VisibilityIssue> table_issues(TextMeasurer& measurer, const TableComponent& table,
                                         const wxRect& rect) {
    std::vector<VisibilityIssue> out;
    const TableLayout layout = layout_table(measurer, table, rect);
    // With 10 rows of which 7 fit, the sentence names rows 1 through 7 and says that row 8 onward
    // is clipped.
    if (layout.clipped_rows != 0) {
        out.push_back({table.id, "Table has " + std::to_string(layout.row_count) +
                                     " rows but only rows 1 through " +
                                     std::to_string(layout.visible_row_count) + " fit; row " +
                                     std::to_string(layout.visible_row_count + 1) +
                                     " onward is clipped."});
    }
    // Tested apart from the rows, so one table can report both problems. The verb changes with the
    // count: "1 visible table cell still contains", "3 visible table cells still contain".
    if (layout.clipped_cells != 0) {
        const int cells = layout.clipped_cells;
        out.push_back({table.id, std::to_string(cells) + " visible table cell" +
                                     (cells == 1 ? " still contains" : "s still contain") +
                                     " text that cannot be wrapped within the cell."});
    }
    return out;
}

// What is measured of each kind inside its on-canvas rectangle.
std::vector<VisibilityIssue> kind_issues(TextMeasurer& measurer, const BoardComponent& component,
                                         const wxRect& rect) {
    using Issues = std::vector<VisibilityIssue>;
    // Takes the text and size as arguments because the kinds keep their text in different fields;
    // the component itself supplies the id and the kind name for the sentence.
    const auto wrapped = [&](const std::string& text, std::int64_t font_size) {
        return detail::wrapped_layout_issues(component,
                                             wrapped_layout(measurer, text, font_size, rect));
    };
    const auto simple = [&] { return simple_text_issues(measurer, component, rect); };
    return visit(component, overloaded{
        [&](const TextComponent& t) {
            return detail::text_layout_issues(t.id, layout_text(measurer, t, rect));
        },
        [&](const QuestionComponent& q) { return wrapped(q.text, q.font_size); },
        [&](const ListComponent& l) { return wrapped(list_text(l), l.font_size); },
        [&](const RevealComponent& r) {
            // Only the side now showing is measured, so a long answer is not reported until it is
            // revealed.
            return wrapped(r.revealed ? r.answer : r.prompt, r.font_size);
        },
        [&](const ClockComponent&) { return simple(); },
        [&](const DateComponent&) { return simple(); },
        [&](const ProgressComponent&) { return simple(); },
        [&](const ScoreboardComponent&) { return simple(); },
        [&](const RandomPickerComponent&) { return simple(); },
        [&](const TableComponent& t) { return table_issues(measurer, t, rect); },
        [&](const TimerComponent& t) { return timer_issues(measurer, t, rect); },
        // Nothing of an image or a traffic light is measured; an image the board shows as
        // unavailable is named. One still being decoded is on its way and no problem.
        [](const ImageComponent& i) {
            const PictureStatus status = picture_status(i.data_base64);
            if (status.state != PictureState::unavailable) {
                // The type is spelled out because a lambda without a declared return type cannot
                // deduce one from bare braces.
                return Issues{};
            }
            return Issues{{i.id, i.label() + " shows as Image unavailable because " +
                                     status.reason + "."}};
        },
        [](const TrafficLightComponent&) { return Issues{}; },
    });
}

}  // namespace

namespace detail {

std::vector<VisibilityIssue> text_layout_issues(const std::string& component_id,
                                                const TextLayout& layout) {
    std::vector<VisibilityIssue> out;
    if (layout.clipped_vertically) {
        const int line_number =
            layout.clipped_line_index ? *layout.clipped_line_index + 1 : layout.line_count;
        // The rounded percentage is both spoken and used to choose the closing sentence, so the
        // two cannot disagree: a fraction of 0.625 gives 62.5, rounds to the even 62 and is
        // described as mostly visible.
        const std::int64_t visible = round_half_even(layout.clipped_line_visible_fraction * 100.0);
        out.push_back({component_id,
                       "Text is clipped at the bottom after wrapping. It occupies " +
                           std::to_string(layout.line_count) + " visual lines; visual line " +
                           std::to_string(line_number) + " extends about " +
                           plural(layout.vertical_overflow_pixels, "pixel") +
                           " below the text box and is about " + std::to_string(visible) +
                           " percent visible. " + closing_sentence(visible)});
    }
    if (layout.clipped_horizontally) {
        out.push_back({component_id, "Text extends about " +
                                         plural(layout.horizontal_overflow_pixels, "pixel") +
                                         " beyond the right edge of its visible area."});
    }
    return out;
}

std::vector<VisibilityIssue> wrapped_layout_issues(const BoardComponent& component,
                                                   const TextLayout& layout) {
    if (!layout.clipped_vertically) {
        return {};
    }
    // Five lines with three visible give 2. The floor of 1 covers a layout marked as clipped whose
    // two counts are equal, so the sentence does not claim that 0 lines are hidden.
    const int hidden = std::max(1, layout.line_count - layout.visible_line_count);
    // Underscores become blanks before the title casing, so a kind written with several words is
    // spoken as separate words.
    const std::string name = text::title_case(text::replace_all(component.kind, "_", " "));
    return {{component.id, name + " text is clipped vertically; about " +
                               std::to_string(hidden) +
                               (hidden == 1 ? " line is" : " lines are") +
                               " not fully visible."}};
}

}  // namespace detail

std::vector<VisibilityIssue> check_component(TextMeasurer& measurer,
                                             const BoardComponent& component,
                                             const wxSize& canvas_size) {
    const int width = canvas_size.GetWidth();
    const int height = canvas_size.GetHeight();
    const wxRect rect = component_rect(component, width, height);
    // The early return matters for the order of checks: text in a rectangle that leaves the canvas
    // gets no clipping sentences on top of this one.
    if (!component_is_on_canvas(rect, width, height)) {
        return {{component.id, component.label() + " extends outside the projected screen."}};
    }

    return kind_issues(measurer, component, rect);
}

std::vector<VisibilityIssue> check_component(wxDC& dc, const BoardComponent& component,
                                             const wxSize& canvas_size) {
    DcMeasurer measurer(dc);
    return check_component(measurer, component, canvas_size);
}

namespace {

// Every component's problems (as component_issues gives them) in paint order, then every
// overlap.
template <typename ComponentIssues>
std::vector<VisibilityIssue> board_issues(const Board& board, ComponentIssues component_issues) {
    std::vector<VisibilityIssue> issues;
    for (const ComponentPtr& component : board.components) {
        // The callback has to return its vector by value. The loop moves the sentences out of it,
        // which would empty a remembered entry if a reference to one were handed back.
        for (auto& issue : component_issues(*component)) {
            issues.push_back(std::move(issue));
        }
    }
    // Overlaps are judged on board fractions, so an off-screen or clipped component can also
    // be part of one.
    for (const Collision& hit : collisions(board)) {
        const ComponentPtr first = board.get(hit.first_id());
        const ComponentPtr second = board.get(hit.second_id());
        // A collision carries only ids, so both are looked up again, and the pair is skipped when
        // either lookup finds nothing.
        if (first && second) {
            issues.push_back({first->id, describe_collision(*first, *second, hit)});
        }
    }
    return issues;
}

// What is measured of these kinds depends on the clock, or is only the box.
bool remembered(const BoardComponent& component) {
    // A kind belongs among the false cases when its issues can change while its form stays the
    // same: a clock's text moves on, and an image's status can change once decoding ends. Kinds
    // not listed are remembered, so a new one that depends on anything besides its form, the
    // canvas size and the surface must be added here.
    switch (component.kind_tag()) {
        case ComponentKind::clock:
        case ComponentKind::date:
        case ComponentKind::image:
        case ComponentKind::timer:
        case ComponentKind::traffic_light:
            return false;
        default:
            return true;
    }
}

}  // namespace

std::vector<VisibilityIssue> check_board(TextMeasurer& measurer, const Board& board,
                                         const wxSize& canvas_size) {
    return board_issues(board, [&](const BoardComponent& component) {
        return check_component(measurer, component, canvas_size);
    });
}

std::vector<VisibilityIssue> VisibilityMemo::check_board(TextMeasurer& measurer,
                                                         const Board& board,
                                                         const wxSize& canvas_size,
                                                         const void* surface) {
    // Stored results are in pixels of one size on one surface, so a change of either makes all of
    // them stale. The pointer is only compared, not dereferenced.
    if (surface != surface_ || canvas_size != size_) {
        entries_.clear();
        surface_ = surface;
        size_ = canvas_size;
    }
    // Collects the entries used or made in this pass, while entries_ still holds those of the
    // previous one.
    std::unordered_map<std::string, Entry> kept;
    auto issues = board_issues(board, [&](const BoardComponent& component) {
        if (!remembered(component)) {
            return check_component(measurer, component, canvas_size);
        }
        // The whole form is compared, so a change to any field in it causes a new measurement,
        // even one that would not affect the fit. On a miss the same form is stored with the new
        // result.
        Fields form = component.to_dict();
        if (const auto found = entries_.find(component.id);
            found != entries_.end() && found->second.form == form) {
            // A hit moves the entry into the new map without measuring. The lambda's deduced
            // return type is a plain vector, so the caller receives a copy and the stored issues
            // survive the moves in board_issues.
            return kept.insert_or_assign(component.id, std::move(found->second)).first->second.issues;
        }
        auto found = check_component(measurer, component, canvas_size);
        // The form is moved because it is not needed again, but the issues are copied because they
        // are also returned.
        kept.insert_or_assign(component.id, Entry{std::move(form), found});
        return found;
    });
    // Replacing the map drops the entries of components no longer on the board, so it does not
    // grow from one check to the next. It must wait until the pass is over, since the lookups
    // above read the old map.
    entries_ = std::move(kept);
    return issues;
}

std::vector<VisibilityIssue> check_board(wxDC& dc, const Board& board, const wxSize& canvas_size) {
    // One measurer for the whole board, so repeated texts and fonts are measured once.
    DcMeasurer measurer(dc);
    return check_board(measurer, board, canvas_size);
}

}  // namespace lumora
