#include "platform/picture_decoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <wx/log.h>
#include <wx/mstream.h>

namespace lumora::picture_decoder {

namespace {

// A request is the handler's type (4 bytes) and the picture's bytes; an answer the picture's
// size and what it holds besides colours, then its colours and its alpha when it has one.
struct Head {
    std::int32_t width;
    std::int32_t height;
    std::uint8_t alpha;
    std::uint8_t mask;
    std::uint8_t mask_colour[3];
};

}  // namespace

wxImage Pixels::image() const {
    // The toolkit frees what it is given with free().
    const std::size_t count = std::size_t(width) * std::size_t(height);
    auto* colours = static_cast<unsigned char*>(std::malloc(count * 3));
    if (!colours) return wxImage();
    std::memcpy(colours, rgb.data(), count * 3);
    wxImage out(width, height, colours, false);
    if (!alpha.empty()) {
        auto* a = static_cast<unsigned char*>(std::malloc(count));
        if (!a) return wxImage();
        std::memcpy(a, alpha.data(), count);
        out.SetAlpha(a, false);
    }
    if (has_mask) out.SetMaskColour(mask[0], mask[1], mask[2]);
    return out;
}

bool decodes(wxBitmapType type) {
    switch (type) {
        case wxBITMAP_TYPE_PNG:
        case wxBITMAP_TYPE_JPEG:
        case wxBITMAP_TYPE_TIFF:
        case wxBITMAP_TYPE_GIF:
        case wxBITMAP_TYPE_BMP:
        case wxBITMAP_TYPE_ICO: return true;
        default: return false;
    }
}

std::string request(wxBitmapType type, std::string_view bytes) {
    const std::int32_t code = type;
    std::string out(sizeof code, '\0');
    std::memcpy(out.data(), &code, sizeof code);
    out.append(bytes);
    return out;
}

std::size_t most_answer_bytes(std::uint64_t most_pixels) {
    return sizeof(Head) + static_cast<std::size_t>(most_pixels) * 4;
}

std::optional<Pixels> answer_pixels(std::string_view answer, std::uint64_t most_pixels) {
    Head head{};
    if (answer.size() < sizeof head) return std::nullopt;
    std::memcpy(&head, answer.data(), sizeof head);
    const std::uint64_t count = std::uint64_t(std::max(head.width, 0)) * std::max(head.height, 0);
    if (count == 0 || count > most_pixels ||
        answer.size() != sizeof head + count * (head.alpha ? 4 : 3)) {
        return std::nullopt;
    }
    Pixels out;
    out.width = head.width;
    out.height = head.height;
    const char* at = answer.data() + sizeof head;
    out.rgb.assign(at, at + count * 3);
    if (head.alpha) out.alpha.assign(at + count * 3, at + count * 4);
    out.has_mask = head.mask != 0;
    std::memcpy(out.mask, head.mask_colour, 3);
    return out;
}

std::string answer(std::string_view request) {
    std::int32_t code = 0;
    if (request.size() < sizeof code) return {};
    std::memcpy(&code, request.data(), sizeof code);
    const auto type = static_cast<wxBitmapType>(code);
    if (!decodes(type)) return {};
    const std::string_view bytes = request.substr(sizeof code);
    wxLogNull quiet;  // the board's notice says enough
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    wxImage image;
    if (!image.LoadFile(stream, type) || !image.IsOk()) return {};
    const Head head{image.GetWidth(), image.GetHeight(), image.HasAlpha(), image.HasMask(),
                    {image.GetMaskRed(), image.GetMaskGreen(), image.GetMaskBlue()}};
    const std::size_t count = std::size_t(head.width) * std::size_t(head.height);
    std::string out;
    out.reserve(sizeof head + count * (head.alpha ? 4 : 3));
    out.append(reinterpret_cast<const char*>(&head), sizeof head);
    out.append(reinterpret_cast<const char*>(image.GetData()), count * 3);
    if (head.alpha) out.append(reinterpret_cast<const char*>(image.GetAlpha()), count);
    return out;
}

}  // namespace lumora::picture_decoder
