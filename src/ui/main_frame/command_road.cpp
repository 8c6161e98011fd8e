// The road every command that changed the lesson ends on.
#include "ui/main_frame/main_frame.h"

namespace lumora {

void MainFrame::finish_command(const std::string& sentence, const Refresh& refresh) {
    record_lesson();
    if (refresh.boards) {
        refresh_boards();
    }
    refresh_components(refresh.select_last, refresh.focus, refresh.selected_ids);
    announce(sentence);
    if (refresh.warn) {
        announce_visibility_if_broken();
    }
}

}  // namespace lumora
