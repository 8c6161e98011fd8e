#pragma once
// Pictures as phones and old programs write them, for the tests of the picture decoder.
#include <cstdint>
#include <string>

#include <wx/image.h>
#include <wx/mstream.h>

namespace lumora::testing {

// The bytes the toolkit writes for the picture in the format.
inline std::string saved(const wxImage& image, wxBitmapType type) {
    wxMemoryOutputStream out;
    if (!wxImage(image).SaveFile(out, type)) return {};
    std::string bytes(out.GetSize(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

// A PNG of one colour; tests give each a size of its own, so that no two share a decode.
inline std::string one_colour_png(int width, int height, unsigned char red, unsigned char green,
                                  unsigned char blue) {
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), red, green, blue);
    return saved(image, wxBITMAP_TYPE_PNG);
}

// The JPEG with an Exif segment saying which turn shows it upright (big- or little-endian),
// in a directory of two entries, the orientation second; orientation 0 adds no segment.
inline std::string jpeg_turned(const wxImage& stored, int orientation, bool little_endian = false) {
    wxImage fine = stored;
    fine.SetOption(wxIMAGE_OPTION_QUALITY, 95);
    const std::string jpeg = saved(fine, wxBITMAP_TYPE_JPEG);
    if (orientation == 0 || jpeg.size() < 2) return jpeg;
    const auto number = [&](std::uint32_t v, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) {
            const int shift = little_endian ? 8 * i : 8 * (n - 1 - i);
            s += static_cast<char>((v >> shift) & 0xFF);
        }
        return s;
    };
    const std::string tiff = std::string(little_endian ? "II" : "MM") + number(42, 2) +
                             number(8, 4) + number(2, 2) + number(0x010F, 2) + number(2, 2) +
                             number(4, 4) + std::string("Cam\0", 4) + number(0x0112, 2) +
                             number(3, 2) + number(1, 4) + number(orientation, 2) +
                             std::string(2, '\0') + number(0, 4);
    const std::string body = std::string("Exif\0\0", 6) + tiff;
    const std::size_t length = body.size() + 2;
    const std::string segment = std::string("\xFF\xE1", 2) + static_cast<char>(length >> 8) +
                                static_cast<char>(length & 0xFF) + body;
    return jpeg.substr(0, 2) + segment + jpeg.substr(2);
}

// An OS/2 bitmap (its header of 12 bytes, sizes of 16 bits) of 24-bit pixels of one colour.
inline std::string os2_bitmap(int width, int height, unsigned char r, unsigned char g,
                              unsigned char b) {
    const auto le = [](std::uint32_t v, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
        return s;
    };
    std::string rows;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) rows += std::string{static_cast<char>(b), static_cast<char>(g), static_cast<char>(r)};
        rows += std::string((4 - (width * 3) % 4) % 4, '\0');
    }
    return "BM" + le(14 + 12 + static_cast<std::uint32_t>(rows.size()), 4) + le(0, 4) + le(26, 4) +
           le(12, 4) + le(width, 2) + le(height, 2) + le(1, 2) + le(24, 2) + rows;
}

}  // namespace lumora::testing
