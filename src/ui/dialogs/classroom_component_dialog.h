#pragma once
// The plain editor of the nine small classroom components: one block of labelled controls for
// the kind, one control per field the teacher may edit. Nothing reaches the component before
// `apply`; geometry belongs to the properties dialog.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/window.h>

#include "components/components.h"

namespace lumora {

// A whole number typed in a box: blanks around, an optional sign, ASCII digits. Anything else
// gives `fallback`; a number beyond 64 bits takes the bound on its side when there is one,
// else `fallback`. The result is then held within the bounds that are given.
std::int64_t whole_number_or(const std::string& typed, std::int64_t fallback,
                             std::optional<std::int64_t> minimum = std::nullopt,
                             std::optional<std::int64_t> maximum = std::nullopt);

class ClassroomComponentDialog : public wxDialog {
public:
    // The focus starts on the first control of the block, or on OK when the kind has none.
    ClassroomComponentDialog(wxWindow* parent, BoardComponent& component);

    BoardComponent& component;
    // Field name and the control that edits it, in the order they were made.
    std::vector<std::pair<std::string, wxWindow*>> controls;

    // The control stored under the field name, or null.
    wxWindow* control(const std::string& key) const;
    // Writes the controls into the component, by kind.
    void apply();
    // The whole number typed in the box under `key`; see whole_number_or.
    std::int64_t int_value(const std::string& key, std::int64_t fallback,
                           std::optional<std::int64_t> minimum = std::nullopt,
                           std::optional<std::int64_t> maximum = std::nullopt) const;

private:
    wxWindow* panel_ = nullptr;
    wxBoxSizer* root_ = nullptr;

    void build_block();
    void add_text(const std::string& key, const std::string& label, const std::string& value,
                  bool multiline = false);
    void add_check(const std::string& key, const std::string& label, bool value);
    void add_choice(const std::string& key, const std::string& label,
                    const std::string& accessible_name, const std::vector<std::string>& entries,
                    int selection);
    std::string text_of(const std::string& key) const;
    bool checked(const std::string& key) const;
    int selection_of(const std::string& key) const;
};

}  // namespace lumora
