#pragma once
// Reusable component presets: named copies of components kept in one JSON file shared by all
// lessons. Nothing is cached; every operation reads the file anew.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "components/models.h"

namespace lumora {

// What a look at the preset file found wrong with it, said to the teacher when it is found.
struct LibraryDamage {
    // The presets that could not be read, by name where one could be made out, else by their
    // place in the file ("preset 3").
    std::vector<std::string> unreadable;
    // The file holds no list of presets at all.
    bool whole = false;
    // Where save kept the damaged file before writing the presets that could be read; empty
    // before a save.
    std::filesystem::path kept_as;
    // One or two sentences: what could not be read, and where the damaged file was kept.
    std::string sentence() const;
};

// The presets' names, and what was wrong with the file when it was not whole.
struct PresetListing {
    std::vector<std::string> names;
    std::optional<LibraryDamage> damage;
};

class ComponentLibrary {
public:
    explicit ComponentLibrary(std::filesystem::path path_) : path(std::move(path_)) {}

    std::filesystem::path path;

    // The presets' names in file order; "Unnamed preset" for an entry without a name. Of a
    // damaged file, the presets that can still be read.
    std::vector<std::string> names() const;
    // The same, with the damage found.
    PresetListing list() const;
    // Stores the component under the trimmed name (its label when nothing is left), replacing
    // the first entry whose name matches under full Unicode case folding, else appending.
    // A damaged file is first kept beside it under a name no earlier copy has
    // (".damaged", ".damaged-2", ...), and the presets that could be read are written back
    // with the new one. The file is read and written under file_io::UpdateLock, so presets
    // that running copies of the program save at the same moment are all kept. A folder in
    // the file's place is a ValueError that says so. Returns the damage found, if any.
    std::optional<LibraryDamage> save(const std::string& name,
                                      const BoardComponent& component) const;
    // A new component with a fresh id from the entry at the position names() lists it.
    // IndexError "Preset does not exist"; ValueError "Preset component could not be restored".
    ComponentPtr instantiate(std::int64_t index) const;

private:
    struct Loaded {
        Fields entries = Fields::array();
        // The file exists but is no whole preset list: saving must not destroy it.
        std::optional<LibraryDamage> damage;
    };
    Loaded load() const;
};

}  // namespace lumora
