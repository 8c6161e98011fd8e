// An embedded picture scaled into its rectangle by fit mode, kept as a ready bitmap per canvas,
// or a short red notice when it cannot be shown.
#include <algorithm>
#include <cstdint>
#include <exception>
#include <system_error>

#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include "core/errors.h"
#include "core/pymath.h"
#include "platform/file_io.h"
#include "services/layout/layout.h"
#include "services/storage/embedded_images.h"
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

// The picture at the path, or none when the toolkit cannot read it. The toolkit's complaints
// are not logged: the notice on the board says enough.
std::optional<wxImage> load_image(const std::string& path) {
    wxLogNull quiet;
    // The header's size first: a small file may declare a picture of gigabytes.
    std::optional<std::string> bytes;
    try {
        bytes = file_io::read_file_capped(file_io::path_from_text(path), MAX_IMAGE_BYTES);
    } catch (const std::system_error&) {
        return std::nullopt;
    }
    if (!bytes || !within_pixel_cap(*bytes)) {
        return std::nullopt;
    }
    wxMemoryInputStream stream(bytes->data(), bytes->size());
    wxImage image;
    if (!image.LoadFile(stream, wxBITMAP_TYPE_ANY) || !image.IsOk()) {
        return std::nullopt;
    }
    return image;
}

}  // namespace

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
        path = cached_image_path(c);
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
    std::optional<wxImage> image = load_image(path);
    decoded = image.has_value();
    if (!image) {
        throw ValueError(UNDECODABLE);
    }
    const wxSize size = image_scaled_size(image->GetSize(), rect, c.fit_mode);
    if (std::int64_t{size.GetWidth()} * size.GetHeight() > MAX_SCALED_PIXELS) {
        throw ValueError("wxWidgets could not scale the embedded image");
    }
    const wxImage scaled = image->Scale(size.GetWidth(), size.GetHeight(), wxIMAGE_QUALITY_HIGH);
    wxBitmap bitmap(scaled);
    if (!scaled.IsOk() || !bitmap.IsOk()) {
        throw ValueError("wxWidgets could not scale the embedded image");
    }
    return bitmap;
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
