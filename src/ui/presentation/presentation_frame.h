#pragma once
// The window pupils see: an independent top-level frame holding one passive board canvas,
// placed full screen, maximised or windowed on a chosen display. Its keys go to callbacks of
// its creator; Escape and a close request only hide it. It never changes the lesson and never
// speaks.
#include <functional>
#include <memory>
#include <optional>

#include <wx/event.h>
#include <wx/frame.h>

#include "components/components.h"
#include "platform/displays.h"

namespace lumora {

class BoardCanvas;

// Where the pupil canvas goes in a client area: the whole of it when adapting, otherwise the
// largest 16:9 box, centred. None for a client of zero width or height.
std::optional<wxRect> canvas_box(const wxSize& client, bool adapt_to_display);

// The windowed pupil view on a display: 72 percent of it, at least 640 by 480, centred, and
// never left of or above the display's corner.
wxRect windowed_rect(const wxRect& display);

using PresentationCallback = std::function<void()>;

// The named options of the pupil window's constructor; an absent callback lets its keys pass on.
struct PresentationOptions {
    PresentationCallback next_callback{};
    PresentationCallback previous_callback{};
    PresentationCallback describe_callback{};
    PresentationCallback teacher_summary_callback{};
    PresentationCallback first_callback{};
    PresentationCallback last_callback{};
    bool adapt_to_display = false;
    // Where the displays come from; none: the toolkit's.
    std::shared_ptr<Displays> displays{};
};

class PresentationFrame : public wxFrame {
public:
    using Callback = PresentationCallback;
    using Options = PresentationOptions;

    // Built hidden; shown only by show_on_display.
    PresentationFrame(wxWindow* parent, BoardPtr board, Options options = {});

    // Clamps the index into the displays and stores it, leaves full screen and maximised, then
    // shows the window full screen, maximised or windowed there (full screen wins), raises it
    // without giving it the focus, and lays out the canvas.
    void show_on_display(int display_index, bool fullscreen = true, bool maximized = false);
    void set_adapt_to_display(bool enabled);

    void on_key(wxKeyEvent& event);
    void on_size(wxSizeEvent& event);
    // Paints the bars beside the canvas; the canvas paints itself.
    void on_paint(wxPaintEvent& event);
    void on_close(wxCloseEvent& event);

    // The toolkit lays a frame out after every size change; with one child it would stretch
    // the canvas over the bars, so its layout is the canvas layout.
    bool Layout() override;

    bool adapt_to_display;
    BoardCanvas* canvas;
    Callback next_callback;
    Callback previous_callback;
    Callback describe_callback;
    Callback teacher_summary_callback;
    Callback first_callback;
    Callback last_callback;
    int display_index;

    // The client area the window had when last shown maximised, and the display it was on:
    // what maximising it there gives again, the window manager's frame and the desktop's panels
    // left out. None until it has been maximised.
    struct MaximisedClient {
        wxRect display;
        wxSize client;
    };
    std::optional<MaximisedClient> last_maximised;

protected:
    void layout_canvas();
    void remember_maximised_client();

private:
    std::shared_ptr<Displays> displays_;
};

}  // namespace lumora
