/*
 * Shows a component's box as percentage sliders, with a font size control for kinds that have one,
 * and writes the result back on request. The constructor keeps the stored values in `initial_` and
 * fills `controls` from the row table. `apply` then reads the sliders through `value`, fits the
 * box on the board, stores it and compares it with `initial_`. A geometry value passes through
 * three scales on the way: a fraction in the component, a percentage in the row table and a
 * doubled percentage on the slider.
 */
#include "ui/dialogs/component_properties_dialog.h"

#include <charconv>
#include <limits>

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "components/font_size_field.h"
#include "core/pymath.h"
#include "core/pytext.h"
#include "services/layout/geometry.h"
#include "ui/access/accessibility_helpers.h"
#include "ui/access/accessible_value.h"
#include "ui/dialogs/dialog_rows.h"
#include "ui/dialogs/font_size_control.h"

namespace lumora {
namespace {

// The four geometry rows, in their order on the dialog.
struct PercentRow {
    const char* key;
    const char* label;
    double BoardComponent::*field;
    double minimum;
    double maximum;
};

// The keys are the ones that `value` and `apply` look up, so a renamed key must change there too.
// The lower limit of 5 for width and height matches the 0.05 that `apply` clamps to.
constexpr PercentRow PERCENT_ROWS[] = {
    {"x", "Left position (%)", &BoardComponent::x, 0.0, 100.0},
    {"y", "Top position (%)", &BoardComponent::y, 0.0, 100.0},
    {"width", "Width (%)", &BoardComponent::width, 5.0, 100.0},
    {"height", "Height (%)", &BoardComponent::height, 5.0, 100.0},
};

// A percentage on the slider's half-percent grid; a value off the grid goes to the nearer
// step, an exact half to the even one.
int half_percent_units(double percent) {
    // 33.3 doubles to 66.6 and becomes 67 units, shown as 33.5 percent; 12.25 doubles to 24.5, an
    // exact half, and becomes 24 units, shown as 12 percent.
    const std::int64_t units = round_half_even(percent * 2.0);
    // Clamped while still 64 bits wide: a stored value far off the board stops at the int limit,
    // where a bare cast would lose its high bits.
    return static_cast<int>(clamp_value<std::int64_t>(units, std::numeric_limits<int>::min(),
                                                      std::numeric_limits<int>::max()));
}

// Fixed notation with one decimal, whatever the process locale.
std::string one_decimal(double v) {
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 1);
    // `to_chars` writes no terminating zero, so the string has to end at the pointer it returns.
    return std::string(buffer, end.ptr);
}

// Copies the number out of the component, so the copy in `initial_` stays as it was when `apply`
// writes through the same field.
std::optional<std::int64_t> stored_font_size(const BoardComponent& component) {
    const std::int64_t* field = font_size_field(component);
    return field ? std::optional<std::int64_t>(*field) : std::nullopt;
}

}  // namespace

std::string kind_title_words(const BoardComponent& component) {
    return text::title_case(text::replace_all(component.kind, "_", " "));
}

ComponentPropertiesDialog::ComponentPropertiesDialog(wxWindow* parent, BoardComponent& component_)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8(kind_title_words(component_) + " properties"),
               wxDefaultPosition, wxSize(650, 520)),
      component(component_),
      initial_{component_.x, component_.y, component_.width, component_.height,
               stored_font_size(component_)} {
    auto* panel = new wxPanel(this);
    auto* root = new wxBoxSizer(wxVERTICAL);

    const wxString intro_text =
        "Position and size are percentages of the pupil board. Use "
        "the sliders; arrow keys change values in half-percent steps.";
    auto* intro = new wxStaticText(panel, wxID_ANY, intro_text);
    intro->Wrap(600);
    root->Add(intro, 0, wxEXPAND | wxALL, 10);

    auto* grid = new wxFlexGridSizer(3, 10, 8);
    grid->AddGrowableCol(1, 1);
    for (const PercentRow& row : PERCENT_ROWS) {
        // The component holds fractions and the row limits are percentages: a stored 0.25 is
        // passed on as 25.0.
        add_percent(panel, grid, row.key, row.label, component.*row.field * 100.0, row.minimum,
                    row.maximum);
    }
    root->Add(grid, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);

    // Without a stored size no control is made and `font_size` stays null, which `apply` tests
    // before it reads the control.
    if (initial_.font_size) {
        auto* size_row = new wxBoxSizer(wxHORIZONTAL);
        size_row->Add(new wxStaticText(panel, wxID_ANY, "Font size (points)"), 0,
                      wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
        font_size = name_control(make_font_size_control(panel, *initial_.font_size),
                                 "Font size in points", "Set the component font size in points.");
        size_row->Add(font_size, 0);
        root->Add(size_row, 0, wxLEFT | wxRIGHT | wxBOTTOM, 10);
    }

    const wxString note_text =
        "The component will be kept inside the board. If its new width "
        "or height would push it off the edge, its left or top position "
        "is adjusted automatically.";
    auto* note = new wxStaticText(panel, wxID_ANY, note_text);
    note->Wrap(600);
    root->Add(note, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);

    auto* buttons = new wxStdDialogButtonSizer();
    auto* ok = name_control(new wxButton(panel, wxID_OK, "OK"), "Apply component properties");
    ok->SetDefault();
    buttons->AddButton(ok);
    buttons->AddButton(
        name_control(new wxButton(panel, wxID_CANCEL, "Cancel"), "Cancel component properties"));
    buttons->Realize();
    root->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 10);

    panel->SetSizer(root);
    fit_to_rows(*this, *panel);
    // `at` throws for an absent key, so this has to come after the loop that fills `controls`.
    controls.at("x").slider->SetFocus();
}

void ComponentPropertiesDialog::add_percent(wxWindow* panel, wxSizer* grid,
                                            const std::string& key, const std::string& label,
                                            double value, double minimum, double maximum) {
    // The visible label loses its unit for the spoken name: "Left position (%)" gives "Left
    // position percentage", and in lower case it goes into the description.
    const std::string base =
        text::strip(text::replace_all(text::replace_all(label, " (%)", ""), "%", ""));
    grid->Add(new wxStaticText(panel, wxID_ANY, wxString::FromUTF8(label)), 0,
              wxALIGN_CENTER_VERTICAL);
    auto* slider = name_control(
        new wxSlider(panel, wxID_ANY, half_percent_units(value), half_percent_units(minimum),
                     half_percent_units(maximum)),
        wxString::FromUTF8(base + " percentage"),
        wxString::FromUTF8("Adjust " + text::lower(base) +
                           " as a percentage of the pupil board. Arrow keys change by half a "
                           "percent."));
    // Read in percent, as the teacher thinks of it, not in the slider's half-percent steps.
    report_value_in_units(slider, 2.0);
    grid->Add(slider, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    // Fills the third column of the grid. Without this empty cell the next row's label would land
    // beside this slider.
    grid->Add(1, 1);
    // The limits are kept in percent, not in slider units, because `value` halves the slider
    // position before it clamps.
    controls[key] = {slider, minimum, maximum};
}

double ComponentPropertiesDialog::value(const std::string& key) const {
    const PercentControl& row = controls.at(key);
    // Dividing by 2.0 keeps the half step: position 67 is 33.5 percent and comes back as 0.335.
    const double percent = row.slider->GetValue() / 2.0;
    return clamp_value(percent, row.minimum, row.maximum) / 100.0;
}

ComponentPropertiesDialog::Values ComponentPropertiesDialog::current() const {
    return {component.x, component.y, component.width, component.height,
            stored_font_size(component)};
}

PropertiesChange ComponentPropertiesDialog::apply() {
    // The size is settled before the position, because the room left for the left and top edges
    // depends on it.
    const double width = clamp_value(value("width"), 0.05, 1.0);
    const double height = clamp_value(value("height"), 0.05, 1.0);
    // With a width of 0.4 the left edge can go no further than 0.6, so a slider at 80 percent is
    // stored as 0.6 and the right edge meets the board's edge.
    component.x = clamp_value(value("x"), 0.0, 1.0 - width);
    component.y = clamp_value(value("y"), 0.0, 1.0 - height);
    component.width = width;
    component.height = height;
    if (font_size) {
        // The field is looked up again at the moment of writing, and a null result leaves the
        // component's size alone.
        if (std::int64_t* field = font_size_field(component)) {
            *field = font_size->GetValue();
        }
    }
    // Read back from the component after the writes, so the message gives the position that was
    // kept: 60.0 percent in a case where the slider still says 80.
    const Values now = current();

    std::string message = kind_title_words(component) + " properties updated. " +
                          semantic_position(component) + ". Left " + one_decimal(now.x * 100.0) +
                          " percent, top " + one_decimal(now.y * 100.0) + " percent, width " +
                          one_decimal(now.width * 100.0) + " percent, height " +
                          one_decimal(now.height * 100.0) + " percent.";
    if (font_size && now.font_size) {
        message += " Font size " + std::to_string(*now.font_size) + " point.";
    }
    // The comparison is exact and runs against the values stored when the dialog was built, not
    // against the sliders' opening positions.
    return {now != initial_, message};
}

}  // namespace lumora
