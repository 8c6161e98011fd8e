// The board as last drawn. Drawing a board of lesson text costs tens of milliseconds, most of it
// in the toolkit's text drawing, while a running timer is ticked ten times a second; so the
// canvas keeps its picture and redraws only the areas of what changed: a face whose text moved
// on (a timer's digits or figure, clock, date), the dragged component, the old and new
// selection. An area is
// redrawn from white with every component that can paint into it, in stacking order, clipped
// to it, which gives there exactly the pixels of a whole redraw.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "components/visit.h"
#include "core/errors.h"
#include "services/layout/layout.h"
#include "services/layout/simple_text_contract.h"
#include "ui/presentation/board_canvas.h"
#include "ui/presentation/canvas_figures.h"

namespace lumora {

namespace {

int sat(std::int64_t v) {
    return static_cast<int>(
        std::max<std::int64_t>(std::numeric_limits<int>::min(),
                               std::min<std::int64_t>(std::numeric_limits<int>::max(), v)));
}

// The rectangle grown by d on every side, without wrapping at the ends of the int range.
wxRect grown(const wxRect& r, int d) {
    const std::int64_t x = static_cast<std::int64_t>(r.x) - d;
    const std::int64_t y = static_cast<std::int64_t>(r.y) - d;
    const std::int64_t right = static_cast<std::int64_t>(r.x) + r.width + d;
    const std::int64_t bottom = static_cast<std::int64_t>(r.y) + r.height + d;
    return {sat(x), sat(y), sat(right - sat(x)), sat(bottom - sat(y))};
}

wxRect joined(const wxRect& a, const wxRect& b) {
    const std::int64_t x = std::min(a.x, b.x);
    const std::int64_t y = std::min(a.y, b.y);
    const std::int64_t right = std::max(static_cast<std::int64_t>(a.x) + a.width,
                                        static_cast<std::int64_t>(b.x) + b.width);
    const std::int64_t bottom = std::max(static_cast<std::int64_t>(a.y) + a.height,
                                         static_cast<std::int64_t>(b.y) + b.height);
    return {sat(x), sat(y), sat(right - x), sat(bottom - y)};
}

// Overlapping areas become one, so nothing is drawn twice.
std::vector<wxRect> merged(std::vector<wxRect> areas) {
    bool again = true;
    while (again) {
        again = false;
        for (std::size_t i = 0; i < areas.size() && !again; ++i) {
            for (std::size_t j = i + 1; j < areas.size(); ++j) {
                if (areas[i].Intersects(areas[j])) {
                    areas[i] = joined(areas[i], areas[j]);
                    areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(j));
                    again = true;
                    break;
                }
            }
        }
    }
    return areas;
}

}  // namespace

bool BoardCanvas::update_buffer(const wxSize& size, bool include_selection) {
    if (buffer_valid_ && buffer_size_ == size && buffer_selection_ == include_selection) {
        measurer_.bind(buffer_dc_);
        redraw_changed(include_selection);
        return false;
    }
    buffer_dc_.SelectObject(wxNullBitmap);
    if (!buffer_.IsOk() || buffer_.GetSize() != size) {
        // Opaque: the board is white under everything, and a 24-bit surface copies faster.
        buffer_ = new_surface(size, 24);
    }
    buffer_dc_.SelectObject(buffer_);
    buffer_valid_ = false;
    drawn_extent_.clear();
    drawn_face_.clear();
    asked_face_.clear();
    drawn_form_.clear();
    drawn_order_.clear();
    if (board_) {
        for (const auto& component : board_->components) {
            drawn_order_.push_back(component.get());
            drawn_form_.insert_or_assign(component.get(), drawn_form(*component, size));
        }
    }
    draw_board(buffer_dc_, size, include_selection);
    buffer_valid_ = true;
    buffer_size_ = size;
    buffer_selection_ = include_selection;
    changed_.clear();
    return true;
}

void BoardCanvas::redraw_changed(bool include_selection) {
    if (!board_) {
        changed_.clear();
        return;
    }
    std::vector<wxRect> areas;
    for (const auto& component : board_->components) {
        const BoardComponent* key = component.get();
        const wxRect rect =
            component_rect(*component, buffer_size_.GetWidth(), buffer_size_.GetHeight());
        if (!changed_.contains(key) && !face_changed(*component, face_text(*component, rect))) {
            continue;
        }
        const bool selected = include_selection && selected_id_ == component->id;
        wxRect area = paint_extent(*component, rect, selected);
        if (const auto drawn = drawn_extent_.find(key); drawn != drawn_extent_.end()) {
            area = joined(area, drawn->second);
        }
        areas.push_back(area);
        // Its whole picture is drawn again below.
        if (drawn_form_.contains(key)) {
            drawn_form_.insert_or_assign(key, drawn_form(*component, buffer_size_));
        }
    }
    changed_.clear();
    if (areas.empty()) {
        return;
    }
    const wxRect surface(buffer_size_);
    for (const wxRect& area : merged(with_whole_timers(std::move(areas)))) {
        const wxRect visible = area.Intersect(surface);
        if (!visible.IsEmpty()) {
            draw_board(buffer_dc_, buffer_size_, include_selection, visible);
        }
    }
}

std::optional<std::vector<wxRect>> BoardCanvas::changed_areas() {
    if (!buffer_valid_ || !board_ || buffer_size_ != GetClientSize() ||
        buffer_selection_ != interactive_) {
        return std::nullopt;
    }
    measurer_.bind(buffer_dc_);
    std::vector<wxRect> areas;
    for (const auto& component : board_->components) {
        if (!changed_.contains(component.get())) {
            continue;
        }
        const auto drawn = drawn_extent_.find(component.get());
        if (drawn == drawn_extent_.end()) {
            return std::nullopt;
        }
        const wxRect rect =
            component_rect(*component, buffer_size_.GetWidth(), buffer_size_.GetHeight());
        const bool selected = interactive_ && selected_id_ == component->id;
        areas.push_back(joined(drawn->second, paint_extent(*component, rect, selected)));
    }
    return areas;
}

void BoardCanvas::refresh_changed() {
    // Timers far apart are copied again apart, not with the board between them.
    if (const auto areas = changed_areas()) {
        for (const wxRect& area : *areas) {
            RefreshRect(area, false);
        }
    } else {
        repaint_without_erase();
    }
}

std::vector<wxRect> BoardCanvas::with_whole_timers(std::vector<wxRect> areas) const {
    std::unordered_set<const BoardComponent*> taken;
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& component : board_->components) {
            const auto drawn = drawn_extent_.find(component.get());
            if (!is_kind<TimerComponent>(*component) || taken.contains(component.get()) ||
                drawn == drawn_extent_.end()) {
                continue;
            }
            const wxRect& extent = drawn->second;
            if (std::any_of(areas.begin(), areas.end(),
                            [&](const wxRect& area) { return area.Intersects(extent); })) {
                areas.push_back(extent);
                taken.insert(component.get());
                grew = true;
            }
        }
    }
    return areas;
}

bool BoardCanvas::face_changed(const BoardComponent& component, const std::string& face) const {
    const auto drawn = drawn_face_.find(&component);
    return drawn == drawn_face_.end() ? !face.empty() : drawn->second != face;
}

wxRect BoardCanvas::paint_extent(BoardComponent& component, const wxRect& rect,
                                 bool include_selection) {
    // Borders and outlines are at most 2 pixels wide, centred on the rectangle's edges.
    wxRect extent = grown(rect, 2);
    if (const auto* timer = as_kind<TimerComponent>(component)) {
        // Timers are not clipped: their least sizes can reach past a small box.
        const double ratio = timer_ratio(*timer);
        switch (timer->visual_style) {
            case TimerComponent::VisualStyle::bar:
                extent = joined(extent, grown(timer_bar(rect, ratio).bar, 2));
                break;
            case TimerComponent::VisualStyle::circle:
                extent = joined(extent, grown(timer_disc(rect).circle, 2));
                break;
            case TimerComponent::VisualStyle::digital: {
                const std::string text = digital_timer_text(timer->current_remaining());
                const DcMeasurer::FaceTexts face(measurer_);
                digital_timer_point_size(measurer_, rect, text);
                const wxSize size = measurer_.text_extent(wxString::FromUTF8(text));
                const wxRect box(digital_text_position(rect, size), size);
                extent = joined(extent, grown(box, std::max(2, size.GetHeight() / 4)));
                break;
            }
            default: {
                const Hourglass glass = hourglass(rect, ratio, false);
                extent = joined(extent, grown(glass.glass, glass.pen_width + 2));
                break;
            }
        }
    }
    if (include_selection) {
        extent = joined(extent, grown(resize_handle_rect(rect), 2));
    }
    return extent;
}

std::string BoardCanvas::face_text(const BoardComponent& component, const wxRect& rect) {
    if (const auto* timer = as_kind<TimerComponent>(component)) {
        return timer_face(*timer, rect, timer->current_remaining());
    }
    if (!as_kind<ClockComponent>(component) && !as_kind<DateComponent>(component)) {
        return {};
    }
    const auto specs = simple_text_specs(component, rect);
    return specs.empty() ? std::string() : specs.front().text();
}

void BoardCanvas::mark_changed(const BoardComponent* component) {
    if (buffer_valid_ && component) {
        changed_.insert(component);
    }
}

void BoardCanvas::mark_changed(const std::optional<std::string>& component_id) {
    if (!buffer_valid_ || !component_id || !board_) {
        return;
    }
    for (const auto& component : board_->components) {
        if (component->id == *component_id) {
            changed_.insert(component.get());
        }
    }
}

void BoardCanvas::invalidate_buffer() {
    buffer_valid_ = false;
    changed_.clear();
    drawn_extent_.clear();
    drawn_face_.clear();
    asked_face_.clear();
    drawn_form_.clear();
    drawn_order_.clear();
}

BoardCanvas::DrawnForm BoardCanvas::drawn_form(const BoardComponent& component,
                                                const wxSize& size) {
    if (const auto* image = as_kind<ImageComponent>(component)) {
        return {image->to_dict_without_image_text(), image->data_base64.buffer(), {}};
    }
    if (const auto* table = as_kind<TableComponent>(component)) {
        // A table's picture depends on its leading rows only, as far as its box can hold rows
        // of one line (the layout stops at the first row that does not fit), and on the number
        // of columns: a change further down is not seen, and a long table is not copied.
        const wxRect rect = component_rect(component, size.GetWidth(), size.GetHeight());
        const std::size_t shown = static_cast<std::size_t>(std::max(0, rect.height)) /
                                      (1 + 2 * TABLE_CELL_PADDING_Y) +
                                  1;
        const auto end = table->rows.begin() +
                         static_cast<std::ptrdiff_t>(std::min(shown, table->rows.size()));
        Fields cells = Fields::array();
        for (const auto& cell : table->highlighted_cells) {
            cells.push_back(Fields::array({cell.row, cell.column}));
        }
        return {Fields{{"id", table->id},
                       {"x", table->x},
                       {"y", table->y},
                       {"width", table->width},
                       {"height", table->height},
                       {"columns", table->column_count()},
                       {"font_size", table->font_size},
                       {"heading_rows", table->heading_rows},
                       {"highlighted_rows", table->highlighted_rows},
                       {"highlighted_columns", table->highlighted_columns},
                       {"highlighted_cells", std::move(cells)}},
                nullptr,
                TableRows(table->rows.begin(), end)};
    }
    return {component.to_dict(), nullptr, {}};
}

bool BoardCanvas::mark_changed_forms() {
    const auto& components = board_->components;
    if (components.size() != drawn_order_.size()) {
        return false;
    }
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (components[i].get() != drawn_order_[i]) {
            return false;
        }
    }
    for (const auto& component : components) {
        const auto drawn = drawn_form_.find(component.get());
        if (drawn == drawn_form_.end() || !(drawn->second == drawn_form(*component, buffer_size_))) {
            changed_.insert(component.get());
        }
    }
    return true;
}

}  // namespace lumora
