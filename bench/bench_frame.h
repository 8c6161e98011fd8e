#pragma once
// The main window as the benchmarks drive it: shown, silent, on a data folder of its own, with
// the internal steps they time in reach.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include <wx/app.h>

#include "ui/main_frame/main_frame.h"
#include "ui/prompts/prompter.h"
#include "wx_bench.h"

namespace lumora::bench {

// A folder of the run's files, removed with everything in it when the run ends.
struct Scratch {
    std::filesystem::path path;
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// Answers every file dialog with one path and every question with Yes.
class AnsweringPrompter : public DialogPrompter {
public:
    std::string path;
    int message(wxWindow*, const wxString&, const wxString&, long) override { return wxYES; }
    std::optional<ChosenFile> choose_file(wxWindow*, const wxString&, const wxString&,
                                          const wxString&, const wxString&, long) override {
        return ChosenFile{wxString::FromUTF8(path), 1};
    }
};

// A data folder (APPDATA) of its own for the next window, below one folder of this process.
inline void fresh_data_folder() {
    static int count = 0;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("lumora-bench-" + std::to_string(getpid())) /
                                         std::to_string(count++);
    std::filesystem::create_directories(folder);
    setenv("APPDATA", folder.c_str(), 1);
}

struct BenchFrame : MainFrame {
    using MainFrame::MainFrame;
    using MainFrame::announce;
    using MainFrame::announce_visibility_if_broken;
    using MainFrame::board_change;
    using MainFrame::check_text_candidate;
    using MainFrame::ensure_presentation;
    using MainFrame::preview_text_edit_live;
    using MainFrame::record_lesson;

    // The lesson as if just opened: the history and the dirty tracker start from it, and it is
    // installed on the road New lesson and Open take.
    void open_lesson(LessonPtr opened) {
        history->reset(*opened);
        document_state = std::make_unique<DocumentState>(*history);
        install_lesson(std::move(opened), false);
    }
    void open_lesson(Lesson opened) { open_lesson(std::make_shared<Lesson>(std::move(opened))); }
};

// A new window (of a benchmark's own frame type, if it names one) on a fresh data folder,
// speech off and the other seams as given.
template <typename Frame = BenchFrame>
Frame* new_frame(MainFrameSeams seams = {}, bool show = true) {
    start_wx_once();
    fresh_data_folder();
    seams.speech_output = {};
    auto* frame = new Frame(std::move(seams));
    if (show) {
        frame->Show();
        wxYield();
    }
    return frame;
}

inline void destroy(MainFrame* frame) {
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
    wxYield();
}

}  // namespace lumora::bench
