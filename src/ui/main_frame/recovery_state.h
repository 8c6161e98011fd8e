#pragma once
// What a main window keeps to write its recovery copy: where the copy goes and the lock that
// makes that place its own, whether the data folder can be used, the autosave's timer and the writer of its copies.
#include <memory>
#include <optional>
#include <string>

#include <wx/timer.h>

#include "services/storage/app_paths.h"
#include "services/storage/autosave.h"
#include "services/storage/recovery_writer.h"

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
    // Writes the autosave's copies off the window's thread; made with the autosave timer.
    std::unique_ptr<RecoveryWriter> recovery_writer;
    int recovery_copies_unreported = 0;
    std::unique_ptr<wxTimer> autosave_timer;
};

}  // namespace lumora
