// Program entry. Until the main window lands, Lumora opens a plain window with its name.
#include <wx/wx.h>

namespace {

class LumoraApp : public wxApp {
public:
    bool OnInit() override {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Lumora", wxDefaultPosition, wxSize(800, 600));
        frame->Show();
        return true;
    }
};

}  // namespace

wxIMPLEMENT_APP(LumoraApp);
