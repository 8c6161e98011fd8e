// An embedded picture scaled into its rectangle by fit mode, kept as a ready bitmap per canvas,
// or a short red notice when it cannot be shown.
#include <algorithm>
#include <cstdint>
#include <chrono>
#include <cmath>
#include <deque>
#include <functional>
#include <exception>
#include <future>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>
#include <new>
#include <system_error>

#include <wx/app.h>
#include <wx/image.h>
#include <wx/pen.h>

#include "components/visit.h"
#include "core/errors.h"
#include "core/pymath.h"
#include "core/worker_pool.h"
#include "platform/file_io.h"
#include "services/layout/layout.h"
#include "services/storage/embedded_images.h"
#include "services/storage/image_decoding.h"
#include "services/storage/image_headers.h"
#include "ui/presentation/board_canvas.h"
#include "ui/presentation/canvas_figures.h"

namespace lumora {

namespace {

constexpr std::size_t MAX_CACHED_BITMAPS = 40;
// The bitmaps of pictures on other boards are kept, for paging back, up to as many pixels as
// this many drawings of the canvas (of at least MIN_DRAWING_PIXELS) hold: photos scaled to a
// whole window would otherwise keep hundreds of megabytes for boards no longer shown.
constexpr std::int64_t OFF_BOARD_DRAWINGS = 2;
constexpr std::int64_t MIN_DRAWING_PIXELS = 1600 * 900;
// A scaled picture beyond this many pixels (a gigabyte of pixels) is refused rather than
// handed to the toolkit, which cannot allocate it.
constexpr std::int64_t MAX_SCALED_PIXELS = std::int64_t{1} << 28;
const wxColour NOTICE_COLOUR(160, 0, 0);
const char* const UNSCALABLE = "wxWidgets could not scale the embedded image";
const wxColour PENDING_COLOUR(220, 220, 220);

// The bytes of the picture file at the path; none when it is no regular file within
// MAX_IMAGE_BYTES.
std::optional<std::string> picture_file(const std::string& path) {
    try {
        return file_io::read_file_capped(file_io::path_from_text(path), MAX_IMAGE_BYTES);
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

// Why a picture the decoder did not return cannot be shown, to follow "because".
std::string undecoded_reason(std::string_view bytes) {
    if (check_picture(bytes) == PictureCheck::too_many_pixels) {
        return "it has more than 134 million pixels";
    }
    return "it could not be read as an image";
}

// The middle of the decoded picture that a box of the size shows when the whole picture is
// scaled to the size covering it, scaled to the box.
wxImage scaled_shown_part(const picture_decoder::Pixels& pixels, const wxSize& box,
                          const wxSize& covering) {
    const double to_source = static_cast<double>(pixels.width) / covering.GetWidth();
    const int width = std::clamp(static_cast<int>(std::ceil(box.GetWidth() * to_source)), 1,
                                 pixels.width);
    const int height =
        std::clamp(static_cast<int>(std::ceil(box.GetHeight() * to_source)), 1, pixels.height);
    // The part is copied out of the pixels.
    const wxImage part = read_only_image(pixels).GetSubImage(
        wxRect((pixels.width - width) / 2, (pixels.height - height) / 2, width, height));
    wxImage scaled = part.IsOk() ? part.Scale(std::max(1, box.GetWidth()),
                                              std::max(1, box.GetHeight()), wxIMAGE_QUALITY_HIGH)
                                 : wxImage();
    if (!scaled.IsOk()) {
        throw ValueError(UNSCALABLE);
    }
    return scaled;
}

// The decoded picture scaled into a box of the size. It touches nothing of a canvas, so a
// worker may run it. The pixels, which the other canvas may be scaling too, are read in place,
// never copied.
wxImage scaled_picture(const picture_decoder::Pixels& pixels, const wxSize& box,
                       ImageComponent::FitMode mode) {
    const wxSize size = image_scaled_size(wxSize(pixels.width, pixels.height), wxRect(box), mode);
    if (size.GetWidth() > MAX_SURFACE_SIDE || size.GetHeight() > MAX_SURFACE_SIDE) {
        // A long strip covering its box would be drawn as nothing: only the part the box
        // shows is scaled, to the box.
        return scaled_shown_part(pixels, box, size);
    }
    if (std::int64_t{size.GetWidth()} * size.GetHeight() > MAX_SCALED_PIXELS) {
        throw ValueError(UNSCALABLE);
    }
    wxImage scaled = scaled_pixels(pixels, size);
    if (!scaled.IsOk()) {
        throw ValueError(UNSCALABLE);
    }
    return scaled;
}

// The canvases that pictures being prepared may tell they are ready, each with whether it has
// been told and not yet looked: pictures that are ready while it has not looked wait for that
// look, so a board of many pictures costs the window's thread a look for each batch of them,
// not one for each picture.
std::mutex& live_canvases_mutex() {
    static std::mutex mutex;
    return mutex;
}

std::unordered_map<const BoardCanvas*, bool>& live_canvases() {
    static std::unordered_map<const BoardCanvas*, bool> canvases;
    return canvases;
}

// Work waiting for a worker, first come first taken.
template <class Item>
struct WaitingQueue {
    std::mutex mutex;
    std::deque<Item> items;

    void push(Item item) {
        std::lock_guard lock(mutex);
        items.push_back(std::move(item));
    }
    // The first waiting, or none.
    Item take() {
        std::lock_guard lock(mutex);
        if (items.empty()) {
            return Item();
        }
        Item first = std::move(items.front());
        items.pop_front();
        return first;
    }
    // Whether the item was waiting, and is no more.
    bool remove(const Item& item) {
        std::lock_guard lock(mutex);
        return std::erase(items, item) > 0;
    }
};

// Pictures decoded for a canvas and waiting to be scaled. A worker that waits for a decoder
// scales one meanwhile, so that the decoders do not stand idle while the workers scale; each
// also has a job of its own in the picture pool, which scales it when no worker has yet, so
// none waits for a decode that may never come.
WaitingQueue<std::function<void()>>& waiting_scales() {
    // Taken by workers to the very end.
    static auto* waiting = new WaitingQueue<std::function<void()>>;
    return *waiting;
}

void scale_one_waiting() {
    if (const std::function<void()> next = waiting_scales().take()) {
        next();
    }
}

void wait_to_scale(std::function<void()> scale) {
    waiting_scales().push(std::move(scale));
    try {
        static_cast<void>(WorkerPool::pictures().submit(scale_one_waiting));
    } catch (...) {
        scale_one_waiting();  // no room for the job: scaled here
    }
}

// A picture waiting for a worker, with its bytes and digest once they are taken ahead of its
// turn.
struct WaitingPicture {
    std::mutex mutex;  // held while the bytes are taken
    bool prepared = false;  // its bytes taken, or being taken, by a worker
    bool fits_ahead = false;  // its bytes taken, and few enough to be sent ahead
    std::optional<PictureBytes> bytes;
    std::function<void()> prepare;  // takes the bytes; neither throws nor waits
    std::function<void()> run;      // decodes the picture and hands it on to be scaled
};

// Pictures waiting for a worker. Each has a job of its own in the picture pool, which takes
// pictures until none waits, so none waits for a worker busy with another. A worker whose
// decoder is decoding takes the next picture meanwhile and sends it to that decoder, which
// goes on to it at once: neither the decode of its text and its digest nor the worker's
// reading of the answer before stands between the decoder's pictures.
using WaitingPictures = WaitingQueue<std::shared_ptr<WaitingPicture>>;

WaitingPictures& waiting_pictures() {
    static auto* waiting = new WaitingPictures;  // taken by workers to the very end
    return *waiting;
}

// The bytes of the first picture still unprepared taken, the picture left waiting: the worker
// that takes it asks its decoder at once, without a decode of the text and a digest first.
// The picture, or none.
std::shared_ptr<WaitingPicture> prepare_one_waiting() {
    std::shared_ptr<WaitingPicture> first;
    {
        WaitingPictures& waiting = waiting_pictures();
        std::lock_guard lock(waiting.mutex);
        for (const auto& picture : waiting.items) {
            if (!picture->prepared) {
                picture->prepared = true;  // by this worker
                first = picture;
                break;
            }
        }
    }
    if (first) {
        first->prepare();
        std::lock_guard lock(first->mutex);
        first->fits_ahead = first->bytes && fits_ahead(first->bytes->bytes);
    }
    return first;
}

// Whether the picture's bytes are taken and may wait in a decoder's socket beside another.
bool ready_to_send(WaitingPicture& picture) {
    std::unique_lock lock(picture.mutex, std::try_to_lock);
    return lock && picture.bytes && picture.fits_ahead;
}

// The first waiting picture ready to be sent, taken from the others; none when none is. A
// photograph is left for another worker: its decode is long enough to run beside this one.
std::shared_ptr<WaitingPicture> take_ready_to_send() {
    WaitingPictures& waiting = waiting_pictures();
    std::lock_guard lock(waiting.mutex);
    for (auto it = waiting.items.begin(); it != waiting.items.end(); ++it) {
        if (ready_to_send(**it)) {
            std::shared_ptr<WaitingPicture> picture = *it;
            waiting.items.erase(it);
            return picture;
        }
    }
    return nullptr;
}

// The pictures a worker sent to its decoder while the decoder decoded the one before, to run
// next in their order.
thread_local std::deque<std::shared_ptr<WaitingPicture>> taken_ahead;

// The next small pictures sent to the decoder decoding now, which decodes them straight after
// without waiting for this worker: one whose bytes were taken before goes at once.
void send_ahead() {
    while (taken_ahead.size() < MOST_PICTURES_AHEAD) {
        std::shared_ptr<WaitingPicture> next = take_ready_to_send();
        if (!next) {
            const std::shared_ptr<WaitingPicture> prepared = prepare_one_waiting();
            if (prepared && ready_to_send(*prepared) && waiting_pictures().remove(prepared)) {
                next = prepared;
            }
        }
        if (!next) {
            return;
        }
        taken_ahead.push_back(next);
        std::lock_guard lock(next->mutex);
        if (next->bytes) {
            static_cast<void>(decode_ahead(next->bytes->bytes, next->bytes->digest));
        }
    }
}

void decode_waiting_pictures() {
    // While its decoder decodes, the worker sends it the next picture, scales one decoded and
    // takes the bytes of one to come.
    const DecodingMeanwhile meanwhile([] {
        send_ahead();
        scale_one_waiting();
        prepare_one_waiting();
    });
    // Whatever ends the loop, a picture sent ahead is decoded for those who wait for it.
    struct Finished {
        ~Finished() {
            try {
                finish_decoding_ahead();
            } catch (...) {
                // no memory to keep its pixels: it is decoded again when asked for
            }
        }
    } finished;
    for (;;) {
        std::shared_ptr<WaitingPicture> next;
        if (!taken_ahead.empty()) {
            next = std::move(taken_ahead.front());
            taken_ahead.pop_front();
        }
        if (!next) {
            next = waiting_pictures().take();
        }
        if (!next) {
            break;
        }
        next->run();
    }
}

}  // namespace

void BoardCanvas::look_at_ready_pictures() {
    std::vector<BoardCanvas*> told;
    {
        std::lock_guard lock(live_canvases_mutex());
        for (const auto& [canvas, was_told] : live_canvases()) {
            if (was_told) told.push_back(const_cast<BoardCanvas*>(canvas));
        }
    }
    // Canvases go only on this thread, and looking at pictures ends none.
    for (BoardCanvas* canvas : told) {
        canvas->on_picture_ready();
    }
}

void forget_canvas_for_pictures(const BoardCanvas* canvas) {
    std::lock_guard lock(live_canvases_mutex());
    live_canvases().erase(canvas);
}

std::optional<wxImage> load_picture(const std::string& path) {
    const std::optional<std::string> bytes = picture_file(path);
    return bytes ? decode_picture(*bytes) : std::nullopt;
}

wxSize image_scaled_size(const wxSize& image, const wxRect& rect, ImageComponent::FitMode mode) {
    const double iw = std::max(1, image.GetWidth());
    const double ih = std::max(1, image.GetHeight());
    double ratio = 0.0;
    switch (mode) {
        case ImageComponent::FitMode::stretch:
            return {std::max(1, rect.width), std::max(1, rect.height)};
        case ImageComponent::FitMode::contain:
            ratio = std::min(rect.width / iw, rect.height / ih);
            break;
        default:
            ratio = std::max(rect.width / iw, rect.height / ih);
            break;
    }
    return {std::max(1, trunc_px(iw * ratio)), std::max(1, trunc_px(ih * ratio))};
}

wxPoint image_position(const wxRect& rect, const wxSize& scaled) {
    const std::int64_t dx = floor_div(std::int64_t{rect.width} - scaled.GetWidth(), 2);
    const std::int64_t dy = floor_div(std::int64_t{rect.height} - scaled.GetHeight(), 2);
    return {static_cast<int>(rect.x + dx), static_cast<int>(rect.y + dy)};
}

BoardCanvas::PictureMemo* BoardCanvas::image_memo(const ImageComponent& c) {
    const auto& buffer = c.data_base64.buffer();
    if (!buffer) {
        return nullptr;
    }
    const auto found = picture_memos_.find(buffer.get());
    if (found == picture_memos_.end() || found->second.data.lock() != buffer ||
        found->second.source_name != c.source_name) {
        return nullptr;
    }
    return &found->second;
}

BoardCanvas::PictureJob* BoardCanvas::picture_job(const ImageComponent& c, const wxSize& size) {
    const auto& buffer = c.data_base64.buffer();
    for (PictureJob& job : picture_jobs_) {
        if (job.data == buffer && job.source_name == c.source_name && job.size == size &&
            job.fit_mode == c.fit_mode) {
            return &job;
        }
    }
    {
        std::lock_guard lock(live_canvases_mutex());
        live_canvases().emplace(this, false);
    }
    // The bytes are handed to the decoder as the text holds them, no file between; a picture
    // decoded before is scaled from its kept pixels without decoding its text again, and one
    // known not to decode is not asked for again. The pixels to scale are left in to_scale;
    // true when a decoder decoded them now.
    auto waiting = std::make_shared<WaitingPicture>();
    // Pixels handed to the canvas for this text go with the job, which may be all that holds
    // them until it has scaled them.
    std::shared_ptr<const picture_decoder::Pixels> handed;
    if (handed_pixels_ && handed_pixels_->data.lock() == buffer) {
        handed = handed_pixels_->pixels;
    }
    // The bytes taken ahead are the waiting picture's, not this lambda's: it holds only a
    // weak pointer to the picture, which holds the lambda.
    auto work = [data = buffer, ahead = std::weak_ptr<WaitingPicture>(waiting), handed](
                    PreparedPicture& out,
                    std::shared_ptr<const picture_decoder::Pixels>& to_scale) {
        const SharedText text(data);
        if (known_undecodable(picture_status(text))) {
            out.decoded = false;
            return false;
        }
        note_picture_status(text, {PictureState::decoding, {}});
        out.digest = known_digest(text);
        std::shared_ptr<const picture_decoder::Pixels> pixels =
            handed && !out.digest.empty() ? handed : kept_pixels(out.digest);
        const bool decoding = !pixels;
        if (decoding) {
            PictureBytes picture;
            std::optional<PictureBytes> taken;
            if (const auto prepared = ahead.lock()) {
                std::lock_guard lock(prepared->mutex);
                taken = std::move(prepared->bytes);
                prepared->bytes.reset();
            }
            try {
                picture = taken ? std::move(*taken) : picture_bytes(text);
            } catch (const ValueError&) {
                out.damaged = true;
                note_picture_status(text,
                                    {PictureState::unavailable, "its embedded data is damaged"});
                return false;
            }
            out.digest = picture.digest;
            try {
                pixels = decoded_pixels(picture.bytes, picture.digest);
            } catch (...) {
                pixels = nullptr;
            }
            if (!pixels) {
                out.decoded = false;
                note_picture_status(text, {PictureState::unavailable,
                                           undecoded_reason(picture.bytes)});
                return false;
            }
        }
        to_scale = std::move(pixels);
        return decoding;
    };
    auto scale = [data = buffer, size, fit = c.fit_mode](PreparedPicture& out,
                                                         const picture_decoder::Pixels& pixels) {
        const SharedText text(data);
        try {
            out.scaled = scaled_picture(pixels, size, fit);
            note_picture_status(text, {PictureState::shown, {}});
        } catch (...) {
            out.scaled.reset();
            note_picture_status(text, {PictureState::unavailable, UNSCALED_REASON});
        }
    };
    try {
        picture_jobs_.reserve(picture_jobs_.size() + 1);
        auto promise = std::make_shared<std::promise<std::unique_ptr<PreparedPicture>>>();
        auto future = promise->get_future();
        const auto canvas_lives = [canvas = this] {
            std::lock_guard lock(live_canvases_mutex());
            return live_canvases().contains(canvas);
        };
        // Told on the window's own thread, and only while the canvas lives: it cannot go while
        // this is asked.
        const auto tell = [canvas = this] {
            std::lock_guard lock(live_canvases_mutex());
            const auto live = live_canvases().find(canvas);
            if (live != live_canvases().end() && !live->second) {
                live->second = true;
                canvas->CallAfter([canvas] { canvas->on_picture_ready(); });
            }
        };
        // Its bytes and digest, taken while a decoder decodes the picture before it; a picture
        // whose digest is known may have its pixels kept, and needs no bytes.
        waiting->prepare = [picture = waiting.get(), data = buffer, canvas_lives] {
            try {
                const SharedText text(data);
                if (!canvas_lives() || known_undecodable(picture_status(text)) ||
                    !known_digest(text).empty()) {
                    return;
                }
                std::lock_guard lock(picture->mutex);
                picture->bytes = picture_bytes(text);
            } catch (...) {
                // a damaged text, or no memory: found again when its turn comes
            }
        };
        waiting->run = [promise, work = std::move(work), scale = std::move(scale),
                        canvas_lives, tell] {
            auto out = std::make_shared<std::unique_ptr<PreparedPicture>>();
            std::shared_ptr<const picture_decoder::Pixels> to_scale;
            bool decoded_now = false;
            try {
                // A picture for a canvas gone (the program may be ending) is not prepared.
                if (canvas_lives()) {
                    *out = std::make_unique<PreparedPicture>();
                    decoded_now = work(**out, to_scale);
                }
                if (!to_scale) {
                    promise->set_value(std::move(*out));
                }
            } catch (...) {
                to_scale.reset();
                promise->set_exception(std::current_exception());
            }
            if (!to_scale) {
                tell();
                return;
            }
            auto finish = [promise, out, to_scale, scale, canvas_lives, tell] {
                try {
                    if (canvas_lives()) {
                        scale(**out, *to_scale);
                        promise->set_value(std::move(*out));
                    } else {
                        promise->set_value(nullptr);
                    }
                } catch (...) {
                    promise->set_exception(std::current_exception());
                }
                tell();
            };
            // A picture just decoded is scaled by the next worker that waits for a decoder, or
            // by a job of its own; one whose pixels were kept has no decode to wait beside.
            if (decoded_now) {
                wait_to_scale(std::move(finish));
            } else {
                finish();
            }
        };
        waiting_pictures().push(waiting);
        try {
            static_cast<void>(WorkerPool::pictures().submit(decode_waiting_pictures));
        } catch (...) {
            // No room for its job: it does not wait, unless a worker has taken it already.
            waiting_pictures().remove(waiting);
            throw;
        }
        picture_jobs_.push_back(
            PictureJob{buffer, c.source_name, size, c.fit_mode, std::move(future)});
    } catch (const std::exception&) {
        return nullptr;  // tried again at the next paint
    }
    return &picture_jobs_.back();
}

void BoardCanvas::hand_pixels(const SharedText& data_base64,
                              std::shared_ptr<const picture_decoder::Pixels> pixels) {
    handed_pixels_ = HandedPixels{data_base64.buffer(), std::move(pixels)};
}

void BoardCanvas::start_picture_jobs(const wxSize& size) {
    if (!board_) {
        return;
    }
    for (const ComponentPtr& component : board_->components) {
        const auto* c = as_kind<ImageComponent>(component.get());
        if (!c || !c->data_base64.buffer()) {
            continue;
        }
        if (known_undecodable(picture_status(c->data_base64))) {
            continue;
        }
        const wxRect rect = component_rect(*c, size.GetWidth(), size.GetHeight());
        if (const PictureMemo* memo = image_memo(*c)) {
            if (memo->unreadable ||
                image_cache_.contains(ImageCacheKey(c->id, memo->digest, rect.width, rect.height,
                                                    static_cast<int>(c->fit_mode)))) {
                continue;
            }
        }
        picture_job(*c, rect.GetSize());
    }
}

bool BoardCanvas::pictures_pending(const wxSize& size) const {
    if (!board_) {
        return false;
    }
    return std::any_of(picture_jobs_.begin(), picture_jobs_.end(), [&](const PictureJob& job) {
        if (job.future.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            return false;
        }
        return std::any_of(board_->components.begin(), board_->components.end(),
                           [&](const ComponentPtr& component) {
                               const auto* c = as_kind<ImageComponent>(component.get());
                               return c && c->data_base64.buffer() == job.data &&
                                      c->source_name == job.source_name &&
                                      c->fit_mode == job.fit_mode &&
                                      component_rect(*c, size.GetWidth(), size.GetHeight())
                                              .GetSize() == job.size;
                           });
    });
}

void BoardCanvas::note_missing(const ImageComponent& c, const std::string& reason) {
    if (export_missing_) {
        export_missing_->push_back(c.label() +
                                   " shows as Image unavailable in the export because " + reason +
                                   ".");
    }
}

bool BoardCanvas::preparing_pictures() const {
    return std::any_of(picture_jobs_.begin(), picture_jobs_.end(),
                       [](const PictureJob& job) { return !job.announced; });
}

void BoardCanvas::on_picture_ready() {
    {
        // A picture ready from here on tells the canvas again: it may be past this look.
        std::lock_guard lock(live_canvases_mutex());
        if (const auto live = live_canvases().find(this); live != live_canvases().end()) {
            live->second = false;
        }
    }
    // Only what the pictures ready now show is asked to be repainted: what was marked changed
    // before has been asked for already, and asking for all of it again on each picture cost a
    // board of many pictures the square of their number.
    std::unordered_set<const BoardComponent*> asked_before;
    asked_before.swap(changed_);
    std::unordered_set<const PictureJob*> now_announced;
    bool still_preparing = false;
    for (PictureJob& job : picture_jobs_) {
        if (job.announced) {
            continue;
        }
        if (job.future.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            still_preparing = true;
            continue;
        }
        job.announced = true;
        now_announced.insert(&job);
        if (!board_) {
            continue;
        }
        for (const ComponentPtr& component : board_->components) {
            const auto* c = as_kind<ImageComponent>(component.get());
            if (c && c->data_base64.buffer() == job.data && c->source_name == job.source_name) {
                mark_changed(c);
            }
        }
    }
    // A job nothing shows any more (the component went, or changed its picture, size or fit),
    // neither the window nor an export being prepared, is let go; the others wait for the
    // paint that takes them. While pictures are still being prepared, only those just
    // announced are looked at: looking at every one each time cost a board of many pictures
    // the square of their number.
    std::erase_if(picture_jobs_, [&](const PictureJob& job) {
        if (!job.announced || (still_preparing && !now_announced.contains(&job))) {
            return false;
        }
        if (!board_) {
            return true;
        }
        return std::none_of(board_->components.begin(), board_->components.end(),
                            [&](const ComponentPtr& component) {
                                const auto* c = as_kind<ImageComponent>(component.get());
                                if (!c || c->data_base64.buffer() != job.data ||
                                    c->fit_mode != job.fit_mode) {
                                    return false;
                                }
                                const auto shown_at = [&](const wxSize& surface) {
                                    return component_rect(*c, surface.GetWidth(),
                                                          surface.GetHeight())
                                               .GetSize() == job.size;
                                };
                                return !buffer_valid_ || shown_at(buffer_size_) ||
                                       (preparing_size_ && shown_at(*preparing_size_));
                            });
    });
    if (!now_announced.empty()) {
        refresh_changed();
    }
    changed_.merge(asked_before);
}

const wxBitmap* BoardCanvas::take_picture(const ImageComponent& c, const wxRect& rect,
                                          PictureJob& job) {
    std::unique_ptr<PreparedPicture> result;
    try {
        result = job.future.get();
    } catch (...) {
        result.reset();
    }
    const PictureJob* taken = &job;
    std::erase_if(picture_jobs_, [&](const PictureJob& j) { return &j == taken; });
    if (!result) {
        return nullptr;  // no memory for the result: tried again at the next paint
    }
    const auto& buffer = c.data_base64.buffer();
    std::erase_if(picture_memos_, [](const auto& entry) { return entry.second.data.expired(); });
    // A damaged text, or bytes that do not decode, hold no picture: that is remembered. A scale that fails depends on the
    // size and is kept for that size only.
    if (result->damaged || !result->decoded) {
        picture_memos_[buffer.get()] = PictureMemo{buffer, c.source_name, result->digest, true};
        return nullptr;
    }
    picture_memos_[buffer.get()] = PictureMemo{buffer, c.source_name, result->digest};
    wxBitmap bitmap;
    if (result->scaled) {
        bitmap = wxBitmap(*result->scaled);
    }
    if (image_cache_.size() > MAX_CACHED_BITMAPS) {
        image_cache_.clear();
    }
    const ImageCacheKey key(c.id, result->digest, rect.width, rect.height,
                            static_cast<int>(c.fit_mode));
    image_cache_.insert_or_assign(key, CachedBitmap{std::move(bitmap), ++image_uses_});
    trim_image_cache();
    const wxBitmap& kept = image_cache_.at(key).bitmap;
    return kept.IsOk() ? &kept : nullptr;
}

void BoardCanvas::trim_image_cache() {
    const auto pixels = [](const wxBitmap& bitmap) {
        return bitmap.IsOk() ? std::int64_t{bitmap.GetWidth()} * bitmap.GetHeight() : 0;
    };
    const std::int64_t drawing = std::max<std::int64_t>(
        std::int64_t{buffer_size_.GetWidth()} * buffer_size_.GetHeight(), MIN_DRAWING_PIXELS);
    std::int64_t all = 0;
    for (const auto& entry : image_cache_) {
        all += pixels(entry.second.bitmap);
    }
    if (all <= OFF_BOARD_DRAWINGS * drawing) {
        return;  // the usual case, found without looking at the board
    }
    std::unordered_set<std::string> on_board;
    if (board_) {
        for (const ComponentPtr& component : board_->components) {
            on_board.insert(component->id);
        }
    }
    std::vector<decltype(image_cache_)::iterator> elsewhere;
    std::int64_t held = 0;
    for (auto it = image_cache_.begin(); it != image_cache_.end(); ++it) {
        if (!on_board.contains(std::get<0>(it->first))) {
            held += pixels(it->second.bitmap);
            elsewhere.push_back(it);
        }
    }
    if (held <= OFF_BOARD_DRAWINGS * drawing) {
        return;
    }
    std::sort(elsewhere.begin(), elsewhere.end(),
              [](const auto& a, const auto& b) { return a->second.used < b->second.used; });
    for (const auto& it : elsewhere) {
        if (held <= OFF_BOARD_DRAWINGS * drawing) {
            break;
        }
        held -= pixels(it->second.bitmap);
        image_cache_.erase(it);
    }
}

void BoardCanvas::draw_pending_picture(wxDC& dc, const wxRect& rect) {
    // A thin frame of light grey: the place is taken, nothing is claimed about the picture.
    set_clip(dc, rect);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(wxPen(PENDING_COLOUR, 1));
    dc.DrawRectangle(rect);
    remove_clip(dc);
}

void BoardCanvas::draw_image(wxDC& dc, const ImageComponent& c, const wxRect& rect) {
    const auto notice = [&] {
        set_clip(dc, rect);
        measurer_.use_font(plain_font(14, true));
        dc.SetTextForeground(NOTICE_COLOUR);
        text_painter_.draw(dc, "Image unavailable", rect.x + 8, rect.y + 8);
        remove_clip(dc);
    };
    // The notice, and for an export what it tells of the picture.
    const auto unavailable = [&](const char* otherwise) {
        notice();
        if (export_missing_) {
            const PictureStatus status = picture_status(c.data_base64);
            note_missing(c, status.state == PictureState::unavailable && !status.reason.empty()
                                ? status.reason
                                : std::string(otherwise));
        }
    };
    const auto draw = [&](const wxBitmap& bitmap) {
        set_clip(dc, rect);
        dc.DrawBitmap(bitmap, image_position(rect, bitmap.GetSize()), true);
        remove_clip(dc);
    };
    const char* const STILL_DECODING = "it was still being decoded";
    const char* const UNREADABLE = "it could not be read as an image";
    if (!c.data_base64.buffer()) {
        unavailable("it holds no picture data");  // no bytes, no picture
        return;
    }
    // A picture known to be unreadable is not tried again, on any canvas or at any size.
    if (known_undecodable(picture_status(c.data_base64))) {
        unavailable(UNREADABLE);
        return;
    }
    if (const PictureMemo* memo = image_memo(c)) {
        if (memo->unreadable) {
            unavailable(UNREADABLE);
            return;
        }
        const auto found = image_cache_.find(ImageCacheKey(c.id, memo->digest, rect.width,
                                                           rect.height,
                                                           static_cast<int>(c.fit_mode)));
        if (found != image_cache_.end()) {
            found->second.used = ++image_uses_;
            if (found->second.bitmap.IsOk()) {
                draw(found->second.bitmap);
            } else {
                notice();
                note_missing(c, UNSCALED_REASON);
            }
            return;
        }
    }
    PictureJob* job = picture_job(c, rect.GetSize());
    if (!job) {
        if (picture_deadline_) {
            notice();
            note_missing(c, STILL_DECODING);
        } else {
            draw_pending_picture(dc, rect);
        }
        return;
    }
    if (picture_deadline_) {
        job->future.wait_until(*picture_deadline_);
    }
    if (job->future.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        if (picture_deadline_) {
            notice();  // an export is not held past its bound
            note_missing(c, STILL_DECODING);
        } else {
            draw_pending_picture(dc, rect);
        }
        return;
    }
    // A picture is taken from its job only where its whole place is drawn: taken by a part of
    // the board drawn again around something else, nothing would draw the rest. The canvas
    // looks at the job and asks for its whole place.
    const wxRect shown = rect.Intersect(wxRect(buffer_size_));
    if (outer_clip_ && !shown.IsEmpty() && !outer_clip_->Contains(shown)) {
        draw_pending_picture(dc, rect);
        return;
    }
    try {
        if (const wxBitmap* bitmap = take_picture(c, rect, *job)) {
            draw(*bitmap);
            return;
        }
    } catch (const std::exception&) {
        // the picture's notice below
    }
    unavailable(UNREADABLE);
}

}  // namespace lumora
