#pragma once
// Overflow checks for the editors: does a candidate text or table fit its box on the surface
// pupils see? The result carries the sentence to announce; the policy is applied by the caller.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <wx/dc.h>
#include <wx/gdicmn.h>

#include "components/components.h"
#include "services/layout/measure.h"

namespace lumora {

// The overflow policy words, in order, and the name of each as the menu shows it and the
// policy's sentence says it.
inline constexpr std::array<std::string_view, 3> POLICIES = {"prevent", "warn", "allow"};
inline constexpr std::array<std::string_view, 3> POLICY_LABELS = {
    "Prevent overflow", "Warn but allow overflow", "Allow overflow silently"};

// The outcome of one check; cannot be changed once made.
class OverflowResult {
public:
    explicit OverflowResult(bool fits, std::string message = "",
                            std::optional<int> visible_rows = std::nullopt)
        : fits_(fits), message_(std::move(message)), visible_rows_(visible_rows) {}

    bool fits() const { return fits_; }
    // The sentence to announce when the candidate does not fit; empty when it fits.
    const std::string& message() const { return message_; }
    // For a table, the number of leading rows that fit; none for text.
    std::optional<int> visible_rows() const { return visible_rows_; }

    bool operator==(const OverflowResult&) const = default;

private:
    bool fits_;
    std::string message_;
    std::optional<int> visible_rows_;
};

OverflowResult text_overflow(TextMeasurer& measurer, const TextComponent& component,
                             const wxSize& canvas_size);
OverflowResult text_overflow(wxDC& dc, const TextComponent& component, const wxSize& canvas_size);

OverflowResult table_overflow(TextMeasurer& measurer, const TableComponent& component,
                              const wxSize& canvas_size);
OverflowResult table_overflow(wxDC& dc, const TableComponent& component, const wxSize& canvas_size);

}  // namespace lumora
