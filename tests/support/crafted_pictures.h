#pragma once
// Small picture files that declare vast pictures in the formats whose headers a quick check
// might not read: an uncompressed-looking TIFF whose one strip packs a run of bytes, a GIF whose
// logical screen is one pixel and whose one frame is vast, and a run-length TGA. Each is whole
// and decodes (to gigabytes) in the toolkit; each is made at test time, a few megabytes at most.
#include <cstdint>
#include <string>

namespace lumora::testing {

inline std::string le_bytes(std::uint64_t v, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
}

// A grey TIFF of width × height, one strip of PackBits runs of 128 bytes (2 bytes a run).
inline std::string packbits_tiff(std::uint32_t width, std::uint32_t height) {
    const std::uint64_t pixels = std::uint64_t{width} * height;
    std::string strip;
    strip.reserve(static_cast<std::size_t>(pixels / 64 + 2));
    for (std::uint64_t left = pixels; left > 0;) {
        const std::uint64_t run = left < 128 ? left : 128;
        strip += static_cast<char>(static_cast<std::int8_t>(1 - static_cast<int>(run)));
        strip += '\x80';
        left -= run;
    }
    struct Entry {
        std::uint16_t tag, type;
        std::uint32_t value;
    };
    const std::uint32_t entries = 9;
    const std::uint32_t strip_at = 8 + 2 + 12 * entries + 4;
    const Entry table[] = {
        {256, 4, width}, {257, 4, height}, {258, 3, 8}, {259, 3, 32773}, {262, 3, 1},
        {273, 4, strip_at}, {277, 3, 1}, {278, 4, height},
        {279, 4, static_cast<std::uint32_t>(strip.size())},
    };
    std::string out = "II*" + std::string(1, '\0') + le_bytes(8, 4) + le_bytes(entries, 2);
    for (const Entry& e : table) {
        out += le_bytes(e.tag, 2) + le_bytes(e.type, 2) + le_bytes(1, 4) + le_bytes(e.value, 4);
    }
    return out + le_bytes(0, 4) + strip;
}

// A GIF with a 1×1 logical screen and frames of width × height: each a clear code and the
// end code, so the decoder fills the whole frame itself.
inline std::string vast_frame_gif(std::uint32_t width, std::uint32_t height, int frames = 1) {
    std::string out = "GIF89a" + le_bytes(1, 2) + le_bytes(1, 2) + std::string(3, '\0');
    for (int i = 0; i < frames; ++i) {
        out += "\x2C" + le_bytes(0, 4) + le_bytes(width, 2) + le_bytes(height, 2) + "\x80";
        out += std::string("\0\0\0\xFF\xFF\xFF", 6);  // two colours
        out += std::string("\x02\x01\x2C\x00", 4);      // code size 2; clear, end
    }
    return out + "\x3B";
}

// A true-colour run-length TGA of width × height, runs of 128 pixels (4 bytes a run).
inline std::string rle_tga(std::uint16_t width, std::uint16_t height) {
    std::string out = std::string("\0\0\x0A", 3) + std::string(9, '\0') + le_bytes(width, 2) +
                      le_bytes(height, 2) + "\x18\x20";
    const std::uint64_t pixels = std::uint64_t{width} * height;
    out.reserve(out.size() + static_cast<std::size_t>(pixels / 32 + 4));
    for (std::uint64_t left = pixels; left > 0;) {
        const std::uint64_t run = left < 128 ? left : 128;
        out += static_cast<char>(0x80 | (run - 1));
        out += "\x20\x40\x60";
        left -= run;
    }
    return out;
}

}  // namespace lumora::testing
