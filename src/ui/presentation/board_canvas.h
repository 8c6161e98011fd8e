#pragma once
// The one widget that shows a board, and the one renderer of boards: the editor preview, the
// pupil view and board export all draw through it, so an export never differs from what pupils
// see. Component rectangles are board fractions times the drawing size; the canvas never
// letterboxes itself.
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/dcmemory.h>
#include <wx/event.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/timer.h>

#include "components/components.h"
#include "services/layout/measure.h"
#include "ui/presentation/text_painter.h"

namespace lumora {

class SimpleTextSpec;
namespace picture_decoder {
struct Pixels;
}

class BoardCanvas : public wxPanel {
public:
    // Right press: the component under the pointer (or null), the pointer position and that
    // component's pixel rectangle (or none).
    using ContextCallback = std::function<void(const ComponentPtr& component, const wxPoint& point,
                                               const std::optional<wxRect>& rect)>;
    // Left press on a component of an interactive canvas.
    using SelectCallback = std::function<void(const ComponentPtr& component)>;
    // A drag ended with the component's geometry different from the press.
    using ChangeCallback = std::function<void(const ComponentPtr& component)>;

    enum class DragMode { move, resize };

    // A drag in progress: the grabbed component (kept alive even when the board is replaced),
    // the pointer at the press and the geometry at the press.
    struct Drag {
        ComponentPtr component;
        DragMode mode;
        wxPoint start;
        double x;
        double y;
        double width;
        double height;
    };

    // The interactive canvas (editor preview) takes all three callbacks; the passive one
    // (pupil view) only the parent and the board.
    BoardCanvas(wxWindow* parent, BoardPtr board, ContextCallback context_callback = {},
                SelectCallback select_callback = {}, ChangeCallback change_callback = {},
                bool interactive = false);
    ~BoardCanvas() override;

    const BoardPtr& board() const { return board_; }
    bool interactive() const { return interactive_; }
    const std::optional<std::string>& selected_id() const { return selected_id_; }
    const std::optional<Drag>& drag() const { return drag_; }
    // How many scaled image bitmaps the canvas holds (tests).
    std::size_t image_cache_size() const { return image_cache_.size(); }
    // What the canvas keeps of the texts it measured and drew (tests).
    const DcMeasurer& measurer() const { return measurer_; }
    const TextPainter& text_painter() const { return text_painter_; }
    // Whether a picture of the board is still being decoded or scaled, or is ready and its
    // redraw not yet asked for. The window's paint never waits for one: the picture's place
    // stays quiet until it is ready. An export waits for each, within a bound.
    bool preparing_pictures() const;
    // Whether a job for a picture of the board at the drawing size is still under way; unlike
    // preparing_pictures, false as soon as the job is done, whether or not the canvas has
    // looked at it.
    bool pictures_pending(const wxSize& size) const;

    // The id whose component carries the selection decoration; none clears it. Not validated.
    void set_selected(std::optional<std::string> component_id);
    // Shows another board (or the same one, changed). Selection and drag are kept. The same
    // board with the same components in the same order has only the components whose form
    // changed drawn again, each where it was and where it is.
    void set_board(BoardPtr board);
    // The pixels of a picture whose text a command has just put on the board, decoded by the
    // command: the jobs of the canvas's next drawing of the whole board scale these rather
    // than decode the picture again, and the canvas lets go of them then. A picture too large
    // to be kept among the decoded pictures is shared only while someone holds it.
    void hand_pixels(const SharedText& data_base64,
                     std::shared_ptr<const picture_decoder::Pixels> pixels);

    // The topmost component under the point, in client coordinates, with its pixel rectangle.
    std::pair<ComponentPtr, std::optional<wxRect>> component_at_point(const wxPoint& point) const;

    // The resize handle of a component whose pixel rectangle is rect.
    static wxRect resize_handle_rect(const wxRect& rect);

    // Draws the board into dc at the given size, with the selection decoration when asked. The
    // canvas keeps the board as last drawn and redraws only what changed since.
    void render_board(wxDC& dc, const wxSize& size, bool include_selection = false);
    // A new 32-bit bitmap of the board, drawn afresh without selection decoration; at least
    // 16 by 9 pixels, fractions cut. A bitmap the toolkit cannot make is a ValueError. Every
    // picture is in it: each is waited for, and one not ready within a minute shows as
    // unavailable. Each picture drawn as "Image unavailable" adds to missing, when given, one
    // sentence that names it and says why.
    wxBitmap render_bitmap(double width = 1600, double height = 900,
                           std::vector<std::string>* missing = nullptr);
    // Starts the pictures of a bitmap of that size and waits for them, within the same minute,
    // the window answering meanwhile (wait_answering): a render_bitmap of that size right
    // after finds them ready.
    void prepare_pictures_answering(double width, double height);
    // Each canvas told that pictures are ready looks at them now. A wait that keeps the window
    // answering runs none of the toolkit's queued calls, by which the canvases are told.
    static void look_at_ready_pictures();

    void on_left_down(wxMouseEvent& event);
    void on_motion(wxMouseEvent& event);
    void on_left_up(wxMouseEvent& event);
    void on_right_down(wxMouseEvent& event);
    // Another window took the mouse mid-drag: the drag ends as a release would end it.
    void on_capture_lost(wxMouseCaptureLostEvent& event);
    // Every 100 ms: advances the running timers and repaints the faces that show another time
    // than they did, each in its own part of the window.
    void on_tick();
    void on_paint(wxPaintEvent& event);
    // Shows the board in bands on the next first paint: its window is drawn on directly (no
    // fresh full-window copy made and copied again) until the whole board has been copied, a
    // band of at most that many pixels a round of events, and as usual from then on. A
    // full-screen first show then never holds the window's thread for one whole copy. Only
    // for a canvas that is its top-level window's only painted content.
    void paint_next_show_in_bands(std::int64_t pixels);
    // Whether part of the board is still to be copied by a banded first paint.
    bool painting_bands() const { return !bands_left_.empty(); }
    // Asks for the repaint of rect (all when none). While a banded first paint is under way it
    // is also copied with the bands left: drawn directly, the toolkit reports the whole window
    // as asked for, so an area asked for again in a band already copied would be lost.
    void Refresh(bool erase_background = true, const wxRect* rect = nullptr) override;

private:
    // The scaled bitmaps of the image drawing: (id, digest of the picture's bytes, width,
    // height, fit mode).
    using ImageCacheKey = std::tuple<std::string, std::string, int, int, int>;
    // The digest of one embedded picture's bytes, remembered by its never-changing text.
    // A text that is not a picture the toolkit can read is remembered as such, so it is not
    // decoded and digested again on every paint.
    struct PictureMemo {
        std::weak_ptr<const std::string> data;
        std::string source_name;
        std::string digest;
        bool unreadable = false;
    };
    // What a worker made of one picture for one size: the digest of its bytes (or that its
    // text is damaged), then the picture scaled for its rectangle (or that it did not decode,
    // or not scale).
    struct PreparedPicture {
        std::string digest;
        bool damaged = false;
        bool decoded = true;
        std::optional<wxImage> scaled;
    };
    // A picture being prepared on a worker, the board drawn meanwhile; when it is ready the
    // canvas redraws the components that show it. It holds its own copy of what it reads, so
    // the component may change or go while it works.
    struct PictureJob {
        std::shared_ptr<const std::string> data;
        std::string source_name;
        wxSize size;
        ImageComponent::FitMode fit_mode;
        std::future<std::unique_ptr<PreparedPicture>> future;
        // The canvas has asked for the redraw of what shows it.
        bool announced = false;
    };

    // ---- Drawing a board (render_board.cpp) ----
    // The whole board at size into dc, or, with an area, only what shows inside it.
    void draw_board(wxDC& dc, const wxSize& size, bool include_selection,
                    const std::optional<wxRect>& area = std::nullopt);
    void draw_component(wxDC& dc, BoardComponent& component, const wxRect& rect);
    void draw_selection(wxDC& dc, const wxRect& rect);

    // A bitmap to draw a board into; a ValueError when the toolkit cannot make one that size.
    static wxBitmap new_surface(const wxSize& size, int depth);

    // ---- The back buffer (board_buffer.cpp) ----
    // Brings the buffer up to date for the size and flag; true when it was drawn whole.
    bool update_buffer(const wxSize& size, bool include_selection);
    // Redraws the components whose picture may have changed since the buffer was drawn.
    void redraw_changed(bool include_selection);
    // The parts of the window that the components marked changed cover, before and after, one
    // for each; none when the next paint draws the whole board.
    std::optional<std::vector<wxRect>> changed_areas();
    // Asks for the repaint of what the components marked changed cover.
    void refresh_changed();
    // True when a time-dependent face that shows face now showed another when drawn.
    bool face_changed(const BoardComponent& component, const std::string& face) const;
    // The areas grown so that every timer they touch is inside one whole: its antialiased
    // figures drawn in part differ a little from the same drawn whole.
    std::vector<wxRect> with_whole_timers(std::vector<wxRect> areas) const;
    // Everything a component's drawing may touch, at the drawing size of the buffer.
    wxRect paint_extent(BoardComponent& component, const wxRect& rect, bool include_selection);
    // What a time-dependent face (clock, date, timer) shows now; empty for other kinds.
    static std::string face_text(const BoardComponent& component, const wxRect& rect);
    // What a component's picture depends on besides the clock, the size and the selection:
    // its form (an image's without its text), an image's text, and a table's rows that its
    // box at the drawing size can show.
    struct DrawnForm {
        Fields form;
        std::shared_ptr<const std::string> image_text;
        TableRows table_rows;
        bool operator==(const DrawnForm&) const = default;
    };
    static DrawnForm drawn_form(const BoardComponent& component, const wxSize& size);
    // Marks the components whose form differs from the one drawn; false when the board's
    // components are not the ones drawn, in the order drawn.
    bool mark_changed_forms();
    void mark_changed(const BoardComponent* component);
    void mark_changed(const std::optional<std::string>& component_id);
    void invalidate_buffer();

    // ---- Clipping that nests inside the area being redrawn ----
    void set_clip(wxDC& dc, const wxRect& rect);
    void remove_clip(wxDC& dc);
    // True when a box can show inside the current clip (always true without a clip).
    bool can_show(const wxRect& box) const;

    // ---- Drawing operations: one call per component, each sets its own pen, brush, font and
    // text colour and removes the clipping it sets ----
    void draw_text(wxDC& dc, const TextComponent& c, const wxRect& rect);
    void draw_wrapped_text(wxDC& dc, const std::string& text, std::int64_t font_size,
                           const wxRect& rect, bool bold = false, bool border = false);
    // The caches a text is measured and laid out in: those of the lesson's texts, or the small
    // ones of the faces that show the time and change every second.
    enum class TextLife { lasting, face };
    void draw_simple_text(wxDC& dc, const SimpleTextSpec& spec, bool border = false,
                          TextLife life = TextLife::lasting);
    void draw_clock(wxDC& dc, const ClockComponent& c, const wxRect& rect);
    void draw_date(wxDC& dc, const DateComponent& c, const wxRect& rect);
    void draw_scoreboard(wxDC& dc, const ScoreboardComponent& c, const wxRect& rect);
    void draw_traffic_light(wxDC& dc, const TrafficLightComponent& c, const wxRect& rect);
    void draw_progress(wxDC& dc, const ProgressComponent& c, const wxRect& rect);
    void draw_table(wxDC& dc, const TableComponent& c, const wxRect& rect);
    void draw_image(wxDC& dc, const ImageComponent& c, const wxRect& rect);
    void draw_timer(wxDC& dc, const TimerComponent& c, const wxRect& rect);
    // The faces with that many seconds left.
    void draw_bar_timer(wxDC& dc, const TimerComponent& c, const wxRect& rect, double remaining);
    void draw_circle_timer(wxDC& dc, const TimerComponent& c, const wxRect& rect,
                           double remaining);
    void draw_digital_timer(wxDC& dc, const wxRect& rect, double remaining);
    void draw_sand_timer(wxDC& dc, const TimerComponent& c, const wxRect& rect, double remaining);

    // ---- Images (draw_image.cpp) ----
    // The memo of the picture's text, when it has one.
    PictureMemo* image_memo(const ImageComponent& c);
    // The job preparing the picture at the size, started when there is none; null when no
    // worker could take it.
    PictureJob* picture_job(const ImageComponent& c, const wxSize& size);
    // Starts a job for each picture of the board that needs a new bitmap at the size, so that
    // an export waits for them side by side.
    void start_picture_jobs(const wxSize& size);
    // An export's sentence for a picture it shows as "Image unavailable".
    void note_missing(const ImageComponent& c, const std::string& reason);
    // The bitmap a finished job made, kept in the cache (an unusable one when the picture did
    // not scale); null when the picture is unavailable.
    const wxBitmap* take_picture(const ImageComponent& c, const wxRect& rect, PictureJob& job);
    // Lets go of the bitmaps of pictures not on the board, the least recently drawn first,
    // while they hold more pixels than a few drawings of the canvas's size.
    void trim_image_cache();
    // A worker finished: the components whose pictures are ready are drawn again.
    void on_picture_ready();
    // What stands in a picture's place while it is being prepared.
    void draw_pending_picture(wxDC& dc, const wxRect& rect);

    // ---- Mouse (board_canvas.cpp) ----
    // Ends the drag: cleared, one change call when the geometry moved, repainted.
    void end_drag(bool release_capture);
    void repaint_without_erase();
    // Whether the top-level window is drawn on directly rather than through a copy; setting it.
    bool drawn_directly() const;
    void set_drawn_directly(bool directly);
    // Copies the areas of the window from the buffer.
    void copy_from_buffer(wxDC& dc, const std::vector<wxRect>& areas);

    BoardPtr board_;
    ContextCallback context_callback_;
    SelectCallback select_callback_;
    ChangeCallback change_callback_;
    bool interactive_;
    std::optional<std::string> selected_id_;
    std::optional<Drag> drag_;
    // A scaled bitmap and when it was last drawn (a count of the bitmaps drawn).
    struct CachedBitmap {
        wxBitmap bitmap;
        std::uint64_t used = 0;
    };
    std::map<ImageCacheKey, CachedBitmap> image_cache_;
    std::uint64_t image_uses_ = 0;
    std::unordered_map<const std::string*, PictureMemo> picture_memos_;
    std::vector<PictureJob> picture_jobs_;
    // The pixels last handed to the canvas, for the text they were decoded from.
    struct HandedPixels {
        std::weak_ptr<const std::string> data;
        std::shared_ptr<const picture_decoder::Pixels> pixels;
    };
    std::optional<HandedPixels> handed_pixels_;
    // Jobs tell the canvas that they are done only while it lives.
    std::shared_ptr<BoardCanvas*> alive_;
    // While the pictures of an export are prepared: the size it draws, whose jobs it takes.
    std::optional<wxSize> preparing_size_;
    // While a board is drawn for an export: how long a picture being prepared is waited for.
    std::optional<std::chrono::steady_clock::time_point> picture_deadline_;
    // While a board is drawn for an export: the sentences of the pictures it cannot show.
    std::vector<std::string>* export_missing_ = nullptr;
    wxTimer timer_;

    // Bound to each paint's context and kept across them: a repaint measures nothing measured
    // before.
    DcMeasurer measurer_;
    TextPainter text_painter_;
    std::optional<wxRect> outer_clip_;
    std::optional<wxRect> clip_;

    // The band of a banded first paint, zero when none is under way; what is still to copy.
    std::int64_t first_paint_band_ = 0;
    std::vector<wxRect> bands_left_;
    wxSize bands_size_;

    // The board as last drawn, and what has changed since.
    wxBitmap buffer_;
    wxMemoryDC buffer_dc_;
    bool buffer_valid_ = false;
    wxSize buffer_size_;
    bool buffer_selection_ = false;
    std::unordered_map<const BoardComponent*, wxRect> drawn_extent_;
    std::unordered_map<const BoardComponent*, std::string> drawn_face_;
    // The face a tick last asked to have shown: a canvas that is not painted (hidden) is not
    // asked again for the same.
    std::unordered_map<const BoardComponent*, std::string> asked_face_;
    // While the buffer is drawn: whether the component being drawn is drawn whole.
    bool drawing_whole_ = false;
    std::unordered_map<const BoardComponent*, DrawnForm> drawn_form_;
    std::vector<const BoardComponent*> drawn_order_;
    std::unordered_set<const BoardComponent*> changed_;
};

}  // namespace lumora
