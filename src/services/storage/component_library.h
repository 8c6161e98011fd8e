#pragma once
// Reusable component presets: named copies of components kept in one JSON file shared by all
// lessons. Nothing is cached; every operation reads the file anew.
#include <filesystem>
#include <string>
#include <vector>

#include "components/models.h"

namespace lumora {

class ComponentLibrary {
public:
    explicit ComponentLibrary(std::filesystem::path path_) : path(std::move(path_)) {}

    std::filesystem::path path;

    // The presets' names in file order; "Unnamed preset" for an entry without a name.
    std::vector<std::string> names() const;
    // Stores the component under the trimmed name (its label when nothing is left), replacing
    // the first entry whose name matches under full Unicode case folding, else appending.
    // A file that could not be read as a preset list is kept beside it as ".damaged" first.
    // The file is read and written under file_io::UpdateLock, so presets that running copies of
    // the program save at the same moment are all kept.
    void save(const std::string& name, const BoardComponent& component) const;
    // A new component with a fresh id from the entry at the position names() lists it.
    // IndexError "Preset does not exist"; ValueError "Preset component could not be restored".
    ComponentPtr instantiate(std::int64_t index) const;

private:
    struct Loaded {
        Fields entries = Fields::array();
        // The file exists but is no readable preset list: saving must not destroy it.
        bool damaged = false;
    };
    Loaded load() const;
};

}  // namespace lumora
