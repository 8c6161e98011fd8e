#include "services/storage/image_decoding.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <wx/log.h>
#include <wx/mstream.h>

#include "platform/contained_run.h"
#include "services/storage/image_headers.h"

namespace lumora {

namespace {

using namespace std::string_view_literals;

struct Handler {
    wxBitmapType type;
    bool contained;  // decoded in a child
};

std::optional<Handler> handler_named_by(std::string_view bytes) {
    const struct {
        std::string_view signature;
        Handler handler;
    } signatures[] = {
        {"\x89PNG\r\n\x1a\n"sv, {wxBITMAP_TYPE_PNG, false}},
        {"\xFF\xD8"sv, {wxBITMAP_TYPE_JPEG, false}},
        {"II\x2A\x00"sv, {wxBITMAP_TYPE_TIFF, false}},
        {"MM\x00\x2A"sv, {wxBITMAP_TYPE_TIFF, false}},
        {"GIF"sv, {wxBITMAP_TYPE_GIF, false}},
        {"BM"sv, {wxBITMAP_TYPE_BMP, false}},
        {"\x00\x00\x01\x00"sv, {wxBITMAP_TYPE_ICO, true}},
    };
    for (const auto& s : signatures) {
        if (bytes.starts_with(s.signature)) return s.handler;
    }
    return std::nullopt;
}

std::optional<wxImage> load(std::string_view bytes, wxBitmapType type) {
    wxLogNull quiet;  // the board's notice says enough
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    wxImage image;
    if (!image.LoadFile(stream, type) || !image.IsOk()) {
        return std::nullopt;
    }
    return image;
}

// A decoded picture as bytes from the child: its size, what it holds besides colours, the
// colours, and its alpha when it has one.
struct Packed {
    std::int32_t width;
    std::int32_t height;
    std::uint8_t alpha;
    std::uint8_t mask;
    std::uint8_t mask_colour[3];
};

std::string packed(const wxImage& image) {
    const Packed head{image.GetWidth(), image.GetHeight(), image.HasAlpha(), image.HasMask(),
                      {image.GetMaskRed(), image.GetMaskGreen(), image.GetMaskBlue()}};
    const std::size_t pixels = std::size_t(head.width) * std::size_t(head.height);
    std::string out;
    out.reserve(sizeof head + pixels * (head.alpha ? 4 : 3));
    out.append(reinterpret_cast<const char*>(&head), sizeof head);
    out.append(reinterpret_cast<const char*>(image.GetData()), pixels * 3);
    if (head.alpha) out.append(reinterpret_cast<const char*>(image.GetAlpha()), pixels);
    return out;
}

std::optional<wxImage> unpacked(std::string_view bytes) {
    Packed head{};
    if (bytes.size() < sizeof head) return std::nullopt;
    std::memcpy(&head, bytes.data(), sizeof head);
    const std::uint64_t pixels = std::uint64_t(std::max(head.width, 0)) * std::max(head.height, 0);
    if (pixels == 0 || pixels > MAX_IMAGE_PIXELS ||
        bytes.size() != sizeof head + pixels * (head.alpha ? 4 : 3)) {
        return std::nullopt;
    }
    const char* at = bytes.data() + sizeof head;
    // The image takes the buffers it is given and frees them with free().
    auto* colours = static_cast<unsigned char*>(std::malloc(pixels * 3));
    if (!colours) return std::nullopt;
    std::memcpy(colours, at, pixels * 3);
    wxImage image(head.width, head.height, colours, false);
    if (head.alpha) {
        auto* alpha = static_cast<unsigned char*>(std::malloc(pixels));
        if (!alpha) return std::nullopt;
        std::memcpy(alpha, at + pixels * 3, pixels);
        image.SetAlpha(alpha, false);
    }
    if (head.mask) image.SetMaskColour(head.mask_colour[0], head.mask_colour[1], head.mask_colour[2]);
    return image;
}

// Room for a picture at the cap three times over at four bytes a pixel (the decoder's, its
// frames', ours to send), and for the decoder's own tables; a picture that takes more is not
// one the cap allows.
constexpr contained::Limits CHILD_LIMITS{12 * MAX_IMAGE_PIXELS + (std::size_t{256} << 20), 20};

std::optional<wxImage> load_contained(std::string_view bytes, wxBitmapType type) {
    const std::optional<std::string> reply = contained::run(
        [&] {
#ifndef _WIN32
            // A failed assertion in the child is the decoder's fault, and ends only the child:
            // the program's own handler would open a window from it.
            wxSetAssertHandler([](const wxString&, int, const wxString&, const wxString&,
                                  const wxString&) { std::_Exit(3); });
#endif
            const std::optional<wxImage> image = load(bytes, type);
            return image ? packed(*image) : std::string();
        },
        CHILD_LIMITS);
    if (!reply) return std::nullopt;
    return unpacked(*reply);
}

}  // namespace

std::optional<wxImage> decode_picture(std::string_view bytes) {
    if (!within_pixel_cap(bytes)) {
        return std::nullopt;
    }
    const std::optional<Handler> handler = handler_named_by(bytes);
    if (!handler) {
        return std::nullopt;
    }
    return handler->contained ? load_contained(bytes, handler->type) : load(bytes, handler->type);
}

}  // namespace lumora
