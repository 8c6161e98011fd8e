#pragma once
// The size a picture file declares, read from its headers before the toolkit decodes a byte of
// it: a small file may declare a picture of gigabytes. The bytes are put to every handler of
// the toolkit that recognises them, and each that takes them must have a reader here whose
// declared size is within the cap; only one of them then decodes (see image_decoding.h).
#include <cstdint>
#include <optional>
#include <string_view>

namespace lumora {

// The most pixels an image may have to be decoded.
inline constexpr std::uint64_t MAX_IMAGE_PIXELS = std::uint64_t{1} << 27;

// The formats whose headers are read; every other format a handler recognises is not shown.
enum class PictureFormat { png, jpeg, gif, bmp, ico, tiff, tga, pcx, iff };

// The pixels the headers of a picture in the format declare: for a GIF every frame's added up
// (the toolkit holds them all), for a TIFF the largest of its pages, for an icon or a cursor the
// largest of its pictures. No value when the headers are cut short or do not say.
std::optional<std::uint64_t> declared_pixels(PictureFormat format, std::string_view bytes);

// The most pixels any of the toolkit's registered handlers that recognise the bytes would
// decode; no value when a handler recognises them whose size cannot be read here, or when none
// does.
std::optional<std::uint64_t> declared_pixels(std::string_view bytes);

enum class PictureCheck {
    fits,              // within the cap, or no handler recognises the bytes (nothing decodes)
    too_many_pixels,   // a handler would decode more than MAX_IMAGE_PIXELS
    unreadable_size,   // a handler recognises them, but their headers are cut short or silent
    format_not_shown,  // a handler of a format not read here would take them (PNM, XPM, ANI)
};

PictureCheck check_picture(std::string_view bytes);

// Whether the bytes may be handed to the toolkit's loader.
inline bool within_pixel_cap(std::string_view bytes) {
    return check_picture(bytes) == PictureCheck::fits;
}

}  // namespace lumora
