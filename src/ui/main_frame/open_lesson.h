#pragma once
// The lesson a main window has open: the lesson and its current board, its history, whether it
// has changed since it was last saved, and the file it came from and went to.
#include <memory>
#include <optional>
#include <string>

#include "components/components.h"
#include "services/storage/document_state.h"
#include "services/storage/history.h"
#include "services/storage/persistence.h"

namespace lumora {

struct OpenLesson {
    LessonPtr lesson;
    BoardPtr board;  // always lesson->current_board_ptr() once a command has finished
    std::unique_ptr<LessonHistory> history;
    std::unique_ptr<DocumentState> document_state;
    std::optional<std::string> current_path;
    // The lesson file as this window last opened, saved or took it over with a recovered
    // lesson, and its stamp then (none when no file was there).
    struct SeenFile {
        std::string path;
        std::optional<FileStamp> stamp;
    };
    std::optional<SeenFile> seen_file;
};

}  // namespace lumora
