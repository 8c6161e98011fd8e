#pragma once
// Position and size of any component as percentages of the board, on sliders in half-percent
// steps, and the font size for the kinds that have one. Nothing changes while it is open; the
// caller calls `apply` after OK, which keeps the box on the board.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include <wx/dialog.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>

#include "components/components.h"

namespace lumora {

// What `apply` did: whether any of the five values differs from what the dialog opened with,
// and the sentence that sums the new values up.
struct PropertiesChange {
    bool changed = false;
    std::string message;
};

class ComponentPropertiesDialog : public wxDialog {
public:
    // A geometry slider and the percentages its value is clamped to.
    struct PercentControl {
        wxSlider* slider = nullptr;
        double minimum = 0.0;
        double maximum = 100.0;
    };

    // Leaves the focus on the Left position slider.
    ComponentPropertiesDialog(wxWindow* parent, BoardComponent& component);

    BoardComponent& component;
    // Under "x", "y", "width" and "height".
    std::map<std::string, PercentControl> controls;
    // None for the kinds without a font size.
    wxSpinCtrl* font_size = nullptr;

    // The slider of `key` as a board fraction, within its row's percentages.
    double value(const std::string& key) const;
    // Writes the clamped values into the component.
    PropertiesChange apply();

private:
    struct Values {
        double x, y, width, height;
        std::optional<std::int64_t> font_size;
        bool operator==(const Values&) const = default;
    };
    Values initial_;

    Values current() const;
    void add_percent(wxWindow* panel, wxSizer* grid, const std::string& key,
                     const std::string& label, double value, double minimum, double maximum);
};

// "Text", "Traffic Light", "Random Picker": the kind as words with capitals.
std::string kind_title_words(const BoardComponent& component);

}  // namespace lumora
