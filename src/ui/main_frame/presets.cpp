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
// The caption of every refusal the presets' commands show.
const char* const PRESET_ERROR = "Preset error";

}  // namespace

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
    std::optional<LibraryDamage> damage;
    try {
        damage = component_library->save(name, *component);
    } catch (const std::exception& error) {
        // The library file is outside input: a folder in its place or a full disk is said, and
        // the lesson is untouched.
        const std::string text = std::string("Could not save the preset: ") + error.what();
        prompter().message(this, wxString::FromUTF8(text), PRESET_ERROR, wxOK | wxICON_ERROR);
        announce(text);
        return;
    }
    announce("Saved reusable component preset " + name + "." +
             (damage ? " " + damage->sentence() : std::string()));
}

void MainFrame::on_insert_component_preset() {
    PresetListing listing;
    try {
        listing = component_library->list();
    } catch (const LumoraError& error) {
        prompter().message(this, wxString::FromUTF8(error.what()), PRESET_ERROR, wxOK | wxICON_ERROR);
        announce(error.what());
        return;
    }
    const std::vector<std::string>& names = listing.names;
    if (listing.damage) {
        // Said before the presets that can still be read are offered, so the teacher knows
        // why some are missing.
        const std::string text = listing.damage->sentence();
        prompter().message(this, wxString::FromUTF8(text), "Preset library damaged",
                           wxOK | wxICON_WARNING);
        if (names.empty()) {
            announce(text);
            return;
        }
    }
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
        prompter().message(this, wxString::FromUTF8(error.what()), PRESET_ERROR, wxOK | wxICON_ERROR);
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
