#pragma once
// What a main window keeps to write its recovery copy: where the copy goes and the lock that
// makes that place its own, whether the data folder can be used, and the autosave's timer.
#include <memory>
#include <optional>
#include <string>

#include <wx/timer.h>

#include "services/storage/app_paths.h"
#include "services/storage/autosave.h"

namespace lumora {

struct RecoveryState {
    std::string recovery_path;
    // The lock that makes recovery_path this copy's own while it runs; none when the data
    // folder holds no lock (recovery_path is then the plain one).
    std::optional<RecoverySlot> recovery_slot;
    // Set while the data folder cannot be used.
    std::optional<DataDirProblem> data_folder_problem;
    // Whether the last autosave failed.
    bool autosave_failing = false;
    std::unique_ptr<wxTimer> autosave_timer;
};

}  // namespace lumora
