// Reusable component presets: the selected component kept under a name in the library shared
// by all lessons, and a fresh copy of a chosen preset inserted into the current board.
#include <string>
#include <vector>

#include "components/copy_placement.h"
#include "core/errors.h"
#include "core/pytext.h"
#include "services/layout/geometry.h"
#include "ui/main_frame/main_frame.h"

namespace lumora {

namespace {

constexpr std::size_t DEFAULT_NAME_LENGTH = 60;

}  // namespace

// A failed library write is left to the handler of uncaught errors: nothing is announced.
void MainFrame::on_save_component_preset(wxCommandEvent&) { on_save_component_preset(); }

void MainFrame::on_save_component_preset() {
    const ComponentPtr component = selected_component();
    if (!component) {
        announce("Select a component to save as a preset.");
        return;
    }
    const std::optional<wxString> answer = prompter().text_entry(
        this, "Name this reusable component preset", "Save component preset",
        wxString::FromUTF8(text::substr(component->label(), 0, DEFAULT_NAME_LENGTH)));
    if (!answer) {
        return;
    }
    const std::string name = text::strip(answer->utf8_string());
    if (name.empty()) {
        return;
    }
    component_library->save(name, *component);
    announce("Saved reusable component preset " + name + ".");
}

void MainFrame::on_insert_component_preset(wxCommandEvent&) { on_insert_component_preset(); }

void MainFrame::on_insert_component_preset() {
    const std::vector<std::string> names = component_library->names();
    if (names.empty()) {
        announce("No reusable component presets have been saved yet.");
        return;
    }
    wxArrayString rows;
    for (const std::string& name : names) {
        rows.Add(wxString::FromUTF8(name));
    }
    const std::optional<int> chosen = prompter().single_choice(
        this, "Choose a reusable component", "Insert component preset", rows, 0);
    if (!chosen) {
        return;
    }
    ComponentPtr component;
    try {
        component = component_library->instantiate(*chosen);
    } catch (const LumoraError& error) {
        // A preset gone or damaged in the file is the file's fault, not the program's.
        prompter().message(this, wxString::FromUTF8(error.what()), "Preset error", wxOK | wxICON_ERROR);
        return;
    }
    place_as_copy(*component);
    board->add(component);
    // The name as it was listed, which need not match the component's label.
    finish_command(board_change()
                       .say("Inserted reusable component " +
                            names.at(static_cast<std::size_t>(*chosen)) + ". " +
                            describe_geometry(*component) + ".")
                       .focus_list()
                       .warn());
}

}  // namespace lumora
