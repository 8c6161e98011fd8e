// Program entry: the handler of uncaught errors first, then the application and its loop.
#include <csignal>
#include <exception>
#include <string>

#include <wx/app.h>
#include <wx/image.h>

#include "app/crash_handler.h"
#include "app/toolkit_assertions.h"
#include "core/memory.h"
#include "ui/access/accessibility_helpers.h"
#include "ui/main_frame/main_frame.h"
#include "ui/prompts/question_dialog.h"

namespace {

// The application object is gone when the loop returns; the start-up outcome outlives it.
bool startup_failed = false;

void show_report_box(const std::string& text, const std::string& caption) {
    lumora::ask_question(nullptr, wxString::FromUTF8(text), wxString::FromUTF8(caption),
                         wxOK | wxICON_ERROR);
}

class LumoraApp : public wxApp {
public:
    bool OnInit() override {
        lumora::install_toolkit_assertion_log();
        lumora::keep_freed_memory_for_reuse();
        // Help texts given to controls are kept only while a help provider is installed.
        lumora::install_help_provider();
        lumora::install_dialog_accessibility();
        wxInitAllImageHandlers();
        lumora::MainFrame* frame = nullptr;
        try {
            frame = new lumora::MainFrame();
        } catch (...) {
            // The window would never show: report it and end with a failure status.
            lumora::crash::unhandled_exception(std::current_exception());
            startup_failed = true;
            return false;
        }
        frame->Show();
        return true;
    }

    bool OnExceptionInMainLoop() override {
        return lumora::crash::report_exception_in_main_loop();
    }
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(LumoraApp);

int main(int argc, char** argv) {
    // Past a file-size limit a write then fails with its own error, which every save reports,
    // instead of the signal ending the program without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    lumora::crash::install();
    lumora::crash::set_report_box(show_report_box);
    const int status = wxEntry(argc, argv);
    return startup_failed ? 1 : status;
}
