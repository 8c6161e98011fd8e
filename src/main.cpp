// Program entry. Until the main window lands, Lumora opens a plain window with its name.
#include <wx/wx.h>

#include "core/memory.h"

#include "ui/accessibility_helpers.h"

namespace {

class LumoraApp : public wxApp {
public:
    bool OnInit() override {
        lumora::keep_freed_memory_for_reuse();
        // Help texts given to controls are kept only while a help provider is installed.
        lumora::install_help_provider();
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Lumora", wxDefaultPosition, wxSize(800, 600));
        frame->Show();
        return true;
    }
};

}  // namespace

wxIMPLEMENT_APP(LumoraApp);
