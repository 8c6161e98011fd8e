// An embedded picture scaled into its rectangle by fit mode, kept as a ready bitmap per canvas,
// or a short red notice when it cannot be shown.
#include <algorithm>
#include <cstdint>
#include <exception>
#include <new>
#include <system_error>

#include <wx/image.h>

#include "components/visit.h"
#include "core/errors.h"
#include "core/pymath.h"
#include "core/worker_pool.h"
#include "platform/file_io.h"
#include "services/layout/layout.h"
#include "services/storage/embedded_images.h"
#include "services/storage/image_decoding.h"
#include "ui/presentation/board_canvas.h"
#include "ui/presentation/canvas_figures.h"

namespace lumora {

namespace {

constexpr std::size_t MAX_CACHED_BITMAPS = 40;
// A scaled picture beyond this many pixels (a gigabyte of pixels) is refused rather than
// handed to the toolkit, which cannot allocate it.
constexpr std::int64_t MAX_SCALED_PIXELS = std::int64_t{1} << 28;
const wxColour NOTICE_COLOUR(160, 0, 0);
const char* const UNDECODABLE = "wxWidgets could not decode the embedded image";
const char* const UNSCALABLE = "wxWidgets could not scale the embedded image";

// The picture at the path scaled into a box of the size. It touches nothing of a canvas, so a
// worker may run it.
wxImage scaled_picture(const std::string& path, const wxSize& box, ImageComponent::FitMode mode,
                       bool& decoded) {
    std::optional<wxImage> image = load_picture(path);
    decoded = image.has_value();
    if (!image) {
        throw ValueError(UNDECODABLE);
    }
    const wxSize size = image_scaled_size(image->GetSize(), wxRect(box), mode);
    if (std::int64_t{size.GetWidth()} * size.GetHeight() > MAX_SCALED_PIXELS) {
        throw ValueError(UNSCALABLE);
    }
    wxImage scaled = image->Scale(size.GetWidth(), size.GetHeight(), wxIMAGE_QUALITY_HIGH);
    if (!scaled.IsOk()) {
        throw ValueError(UNSCALABLE);
    }
    return scaled;
}

}  // namespace

std::optional<wxImage> load_picture(const std::string& path) {
    std::optional<std::string> bytes;
    try {
        bytes = file_io::read_file_capped(file_io::path_from_text(path), MAX_IMAGE_BYTES);
    } catch (const std::system_error&) {
        return std::nullopt;
    }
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

BoardCanvas::ImagePathMemo* BoardCanvas::image_memo(const ImageComponent& c) {
    const auto& buffer = c.data_base64.buffer();
    if (!buffer) {
        return nullptr;
    }
    const auto found = image_paths_.find(buffer.get());
    if (found == image_paths_.end() || found->second.data.lock() != buffer ||
        found->second.source_name != c.source_name) {
        return nullptr;
    }
    return &found->second;
}

std::pair<std::string, bool> BoardCanvas::image_path(const ImageComponent& c) {
    // The image text never changes once held, so its file is found once per text; the path
    // otherwise costs a decode and a digest of megabytes on every paint.
    const auto& buffer = c.data_base64.buffer();
    if (!buffer) {
        return {cached_image_path(c), false};
    }
    if (const ImagePathMemo* memo = image_memo(c)) {
        if (memo->unreadable) {
            throw ValueError(UNDECODABLE);
        }
        return {memo->path, true};
    }
    std::erase_if(image_paths_, [](const auto& entry) { return entry.second.data.expired(); });
    std::string path;
    try {
        PictureJob* job = picture_job(c);
        if (job && job->finds_path && !job->path_taken) {
            job->path_taken = true;
            if (job->result->path_failure) {
                std::rethrow_exception(job->result->path_failure);
            }
            path = job->result->path;
        } else {
            path = cached_image_path(c);
        }
    } catch (const ValueError&) {
        // Damaged text stays damaged.
        image_paths_[buffer.get()] = ImagePathMemo{buffer, c.source_name, "", true};
        throw;
    }
    image_paths_[buffer.get()] = ImagePathMemo{buffer, c.source_name, path};
    return {path, false};
}

wxBitmap BoardCanvas::scaled_image(const ImageComponent& c, const std::string& path,
                                   const wxRect& rect, bool& decoded) {
    wxImage scaled;
    PictureJob* job = picture_job(c);
    if (job && !job->picture_taken && job->size == rect.GetSize() && !job->result->path_failure &&
        job->result->path == path) {
        job->picture_taken = true;
        decoded = job->result->decoded;
        if (job->result->scale_failure) {
            std::rethrow_exception(job->result->scale_failure);
        }
        scaled = std::move(*job->result->scaled);
    } else {
        scaled = scaled_picture(path, rect.GetSize(), c.fit_mode, decoded);
    }
    wxBitmap bitmap(scaled);
    if (!bitmap.IsOk()) {
        throw ValueError(UNSCALABLE);
    }
    return bitmap;
}

void BoardCanvas::prepare_pictures(const wxSize& size, const std::optional<wxRect>& area) {
    if (!board_) {
        return;
    }
    // Room for every job first: a job whose future could not be kept would never be waited
    // for, and would run on after what it reads is gone.
    try {
        picture_jobs_.reserve(picture_jobs_.size() + board_->components.size());
    } catch (const std::bad_alloc&) {
        return;  // the pictures are prepared when they are drawn
    }
    for (const ComponentPtr& component : board_->components) {
        const auto* c = as_kind<ImageComponent>(component.get());
        if (!c || !c->data_base64.buffer()) {
            continue;
        }
        const wxRect rect = component_rect(*c, size.GetWidth(), size.GetHeight());
        if (area && !area->Intersects(rect)) {
            continue;
        }
        std::optional<std::string> known;
        if (const ImagePathMemo* memo = image_memo(*c)) {
            if (memo->unreadable ||
                image_cache_.contains(ImageCacheKey(c->id, memo->path, rect.width, rect.height,
                                                    static_cast<int>(c->fit_mode)))) {
                continue;
            }
            known = memo->path;
        }
        const bool finds_path = !known;
        // The job keeps the component alive, though the paint waits for it anyway. Its result
        // is handed over whole, behind a pointer: the toolkit counts a picture's users without
        // a lock, and a moved picture still counts the one it came from, so nothing of a
        // picture may stay behind in the job for the worker to let go.
        auto work = [keep = component, c, known = std::move(known), box = rect.GetSize()] {
            auto out = std::make_unique<PreparedPicture>();
            try {
                out->path = known ? *known : cached_image_path(*c);
            } catch (...) {
                out->path_failure = std::current_exception();
                return out;
            }
            try {
                out->scaled = scaled_picture(out->path, box, c->fit_mode, out->decoded);
            } catch (...) {
                out->scale_failure = std::current_exception();
            }
            return out;
        };
        try {
            auto future = WorkerPool::shared().submit(std::move(work));
            picture_jobs_.push_back(
                PictureJob{c, rect.GetSize(), finds_path, std::move(future), nullptr});
        } catch (const std::exception&) {
            // Without a worker the picture is prepared when it is drawn, as always.
            return;
        }
    }
}

BoardCanvas::PictureJob* BoardCanvas::picture_job(const ImageComponent& c) {
    for (PictureJob& job : picture_jobs_) {
        if (job.component != &c) {
            continue;
        }
        if (!job.result) {
            try {
                job.result = job.future.get();
            } catch (...) {
                // Only the making of the result can throw (it ran out of memory): the picture
                // is then prepared here.
                job.result = std::make_unique<PreparedPicture>();
                job.picture_taken = job.path_taken = true;
            }
        }
        return &job;
    }
    return nullptr;
}

void BoardCanvas::end_picture_jobs() {
    // A worker still reading a component must be done before anything may change it.
    for (PictureJob& job : picture_jobs_) {
        if (job.future.valid()) {
            job.future.wait();
        }
    }
    picture_jobs_.clear();
}

const wxBitmap& BoardCanvas::image_bitmap(const ImageComponent& c, const wxRect& rect) {
    auto [path, remembered] = image_path(c);
    auto key = [&] {
        return ImageCacheKey(c.id, path, rect.width, rect.height, static_cast<int>(c.fit_mode));
    };
    if (const auto found = image_cache_.find(key()); found != image_cache_.end()) {
        return found->second;
    }
    wxBitmap bitmap;
    bool decoded = true;
    // A file the toolkit cannot read after it was checked (or written) for these bytes holds
    // no picture: that is remembered. A scale that fails depends on the size and is not.
    const auto remember_unreadable = [&] {
        if (ImagePathMemo* memo = image_memo(c)) {
            memo->unreadable = true;
        }
    };
    try {
        bitmap = scaled_image(c, path, rect, decoded);
    } catch (const std::exception&) {
        if (decoded) {
            throw;
        }
        if (!remembered) {
            remember_unreadable();
            throw;
        }
        // A remembered file may have gone from the temporary folder; finding the path afresh
        // writes it again.
        image_paths_.erase(c.data_base64.buffer().get());
        path = image_path(c).first;
        try {
            bitmap = scaled_image(c, path, rect, decoded);
        } catch (const std::exception&) {
            if (!decoded) {
                remember_unreadable();
            }
            throw;
        }
    }
    if (image_cache_.size() > MAX_CACHED_BITMAPS) {
        image_cache_.clear();
    }
    return image_cache_.insert_or_assign(key(), std::move(bitmap)).first->second;
}

void BoardCanvas::draw_image(wxDC& dc, const ImageComponent& c, const wxRect& rect) {
    const auto notice = [&] {
        set_clip(dc, rect);
        measurer_.use_font(plain_font(14, true));
        dc.SetTextForeground(NOTICE_COLOUR);
        text_painter_.draw(dc, "Image unavailable", rect.x + 8, rect.y + 8);
        remove_clip(dc);
    };
    // A picture known to be unreadable is not tried, nor its failure thrown, on every paint.
    if (const ImagePathMemo* memo = image_memo(c); memo && memo->unreadable) {
        notice();
        return;
    }
    try {
        const wxBitmap& bitmap = image_bitmap(c, rect);
        set_clip(dc, rect);
        dc.DrawBitmap(bitmap, image_position(rect, bitmap.GetSize()), true);
        remove_clip(dc);
    } catch (const std::exception&) {
        notice();
    }
}

}  // namespace lumora
