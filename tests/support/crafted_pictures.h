#pragma once
// Small picture files that declare vast pictures in the formats whose headers a quick check
// might not read: an uncompressed-looking TIFF whose one strip packs a run of bytes, a GIF whose
// logical screen is one pixel and whose one frame is vast, and a run-length TGA. Each is whole
// and decodes (to gigabytes) in the toolkit; each is made at test time, a few megabytes at most.
// Then pictures that hide their size from a reader that does not read as the decoders do, and
// a few dozen bytes each that the toolkit's own decoders cannot survive.
#include <cstdint>
#include <string>
#include <vector>

#include <wx/image.h>
#include <wx/mstream.h>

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

inline std::string be16_bytes(std::uint32_t v) {
    return {static_cast<char>((v >> 8) & 0xFF), static_cast<char>(v & 0xFF)};
}

// A real JPEG of 16 x 16 whose frame header then says width x height: the decoder decodes the
// whole frame, the missing data grey.
inline std::string stretched_jpeg(std::uint32_t width, std::uint32_t height) {
    wxImage image(16, 16);
    wxMemoryOutputStream out;
    image.SaveFile(out, wxBITMAP_TYPE_JPEG);
    std::string bytes(out.GetSize(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    const std::size_t frame = bytes.find("\xFF\xC0");
    bytes.replace(frame + 5, 4, be16_bytes(height) + be16_bytes(width));
    return bytes;
}

// A vast JPEG whose first bytes after the start are FF 00, which the decoder passes over as
// data, followed by a metadata block holding a frame header of 1 x 1: a reader that takes
// FF 00 for a marker with a length lands on that one.
inline std::string jpeg_behind_stuffed_zero(std::uint32_t width, std::uint32_t height) {
    const std::string decoy = std::string("\xFF\xC0\x00\x11\x08\x00\x01\x00\x01\x03\x01\x11\x00"
                                          "\x02\x11\x01\x03\x11\x01", 19);
    const std::string real = stretched_jpeg(width, height);
    return std::string("\xFF\xD8\xFF\x00\x00\x06\xFF\xE1", 8) + be16_bytes(2 + 19) + decoy +
           real.substr(2);
}

// A GIF 87a of a 1 x 1 screen whose graphic-control extension (always six bytes to the
// decoder) says its block is empty and holds the trailer: a reader that walks it as sub-blocks
// stops there, before the vast frame that follows.
inline std::string gif_frame_behind_control_block(std::uint32_t width, std::uint32_t height) {
    return "GIF87a" + le_bytes(1, 2) + le_bytes(1, 2) + std::string(3, '\0') +
           std::string("\x21\xF9\x00\x3B\x00\x00\x00\x00", 8) + "\x2C" + le_bytes(0, 4) +
           le_bytes(width, 2) + le_bytes(height, 2) + std::string("\x00\x02\x01\x2C\x00\x3B", 6);
}

// The codes of a frame of one colour, packed as the GIF decoder reads them (code size 2, the
// width growing with the table, a clear code before the table is full), until count pixels.
inline std::string one_colour_codes(std::uint64_t count) {
    std::string out;
    std::uint32_t acc = 0, held = 0;
    const auto put = [&](std::uint32_t code, std::uint32_t width) {
        acc |= code << held;
        held += width;
        while (held >= 8) {
            out += static_cast<char>(acc & 0xFF);
            acc >>= 8;
            held -= 8;
        }
    };
    std::uint64_t written = 0;
    std::uint32_t width = 3;
    while (written < count) {
        put(4, width);  // clear, at the width the table has reached
        std::uint32_t free = 6;
        width = 3;
        put(0, width);  // one pixel
        ++written;
        std::uint64_t run = 1;
        // Each code is the next free one: the last run and its first pixel again.
        while (free <= 4095 && written < count) {
            put(free, width);
            written += ++run;
            ++free;
            if (free > (1u << width) - 1 && width < 12) ++width;
        }
    }
    if (held > 0) out += static_cast<char>(acc & 0xFF);
    return out;
}

// A GIF 89a of frames of width x height where a reader that skips sub-blocks sees one: the
// decoder stops reading a frame's codes once it is full and takes the size of the next
// sub-block, 2C (44), for a new frame, whose header is those 44 bytes.
inline std::string gif_hidden_frames(std::uint32_t width, std::uint32_t height, int frames) {
    std::string out = "GIF89a" + le_bytes(width, 2) + le_bytes(height, 2) + std::string(3, '\0');
    const std::string codes = one_colour_codes(std::uint64_t{width} * height);
    for (int f = 0; f < frames; ++f) {
        // The first frame is a plain block; each later one begins as a sub-block of 44 bytes,
        // its first sub-block ending where those 44 end, so that a reader of sub-blocks stays
        // in step.
        out += "\x2C" + le_bytes(0, 4) + le_bytes(width, 2) + le_bytes(height, 2) +
               std::string("\x00\x02", 2);
        std::size_t at = 0;
        std::size_t block = f == 0 ? 255 : 33;
        while (at < codes.size()) {
            const std::size_t n = std::min(block, codes.size() - at);
            out += static_cast<char>(n);
            out += codes.substr(at, n);
            at += n;
            block = 255;
        }
    }
    return out + std::string("\x00\x3B", 2);
}

// The files of a few dozen bytes that end a program that hands them to the toolkit's loader:
// GIF code sizes whose tables the decoder writes past (12 corrupts its heap, 30 writes
// gigabytes away), a GIF whose codes run out at the end of the file (the decoder reads the end
// as the size of a sub-block of gigabytes), an IFF bitmap of width 0 (a division by it) and an
// icon directory that the icon decoder refuses and whose bytes the TGA decoder then takes for
// a colour-mapped picture without a palette.
inline std::string gif_of_code_size(int bits) {
    return "GIF89a" + le_bytes(4, 2) + le_bytes(4, 2) + std::string(3, '\0') + "\x2C" +
           le_bytes(0, 4) + le_bytes(4, 2) + le_bytes(4, 2) + std::string(1, '\0') +
           static_cast<char>(bits) + "\x10" + std::string(16, '\0') + std::string("\x00\x3B", 2);
}

inline std::string gif_cut_in_its_codes() {
    return "GIF89a" + le_bytes(4, 2) + le_bytes(4, 2) + std::string(3, '\0') + "\x2C" +
           le_bytes(0, 4) + le_bytes(4, 2) + le_bytes(4, 2) + std::string("\x00\x02\x01\x00", 4);
}

inline std::string iff_of_width_zero() {
    const auto be32 = [](std::uint32_t v) { return be16_bytes(v >> 16) + be16_bytes(v); };
    const std::string bmhd = be16_bytes(0) + be16_bytes(1) + std::string(4, '\0') + "\x01" +
                             std::string(3, '\0') + be16_bytes(0) + "\x01\x01" +
                             be16_bytes(0) + be16_bytes(1);
    const std::string cmap = std::string(6, '\x7F');
    const std::string body(16, '\x55');
    const std::string chunks = "ILBM" + std::string("BMHD") + be32(20) + bmhd + "CMAP" + be32(6) +
                               cmap + "BODY" + be32(16) + body;
    return "FORM" + be32(static_cast<std::uint32_t>(chunks.size())) + chunks;
}

inline std::string icon_taken_for_tga() {
    return std::string("\x00\x00\x01\x00\x01\x00" "\x10\x18\x00\x00\x00\x00\x01\x00"
                       "\x01\x00\x08\x00" "\x0C\x00\x00\x00" "\x00\x00", 24);
}


// Bitmaps whose data the toolkit's BMP decoder does not check against the picture: the file
// header (its size as given), an information header of 40 bytes, the palette, the data.
inline std::string bitmap_file(std::int32_t width, std::int32_t height, int bits, int compression,
                               std::uint32_t colours, const std::string& palette,
                               const std::string& data, std::uint32_t declared_size = 0) {
    const std::uint32_t offset = 14 + 40 + static_cast<std::uint32_t>(palette.size());
    const std::uint32_t size =
        declared_size ? declared_size : offset + static_cast<std::uint32_t>(data.size());
    return "BM" + le_bytes(size, 4) + le_bytes(0, 4) + le_bytes(offset, 4) + le_bytes(40, 4) +
           le_bytes(static_cast<std::uint32_t>(width), 4) +
           le_bytes(static_cast<std::uint32_t>(height), 4) + le_bytes(1, 2) + le_bytes(bits, 2) +
           le_bytes(compression, 4) + le_bytes(data.size(), 4) + le_bytes(2835, 4) +
           le_bytes(2835, 4) + le_bytes(colours, 4) + le_bytes(0, 4) + palette + data;
}

// 128 bytes beginning 42 4D 80 00: a 2 x 2 picture of 4 bits run-length coded whose runs of
// 255 pixels each overrun its rows.
inline std::string rle4_overrun_bitmap() {
    std::string palette;
    for (int i = 0; i < 16; ++i) palette += le_bytes(0x00FF0000u | (i * 0x1111u), 4);
    return bitmap_file(2, 2, 4, 2, 16, palette,
                       std::string("\xFF\x11\xFF\x22\xFF\x33\xFF\x44\x00\x01", 10));
}

// A 4 x 4 picture of 8 bits run-length coded whose runs go on for tens of kilobytes.
inline std::string rle8_overrun_bitmap() {
    std::string palette;
    for (int i = 0; i < 256; ++i) palette += le_bytes(static_cast<std::uint32_t>(i * 0x010101), 4);
    std::string data;
    for (int i = 0; i < 400; ++i) data += std::string("\xFF\x07", 2);
    return bitmap_file(4, 4, 8, 1, 256, palette, data + std::string("\x00\x01", 2));
}

// An 8-bit picture of two colours whose pixels name colour 200.
inline std::string palette_overrun_bitmap() {
    const std::string palette = le_bytes(0x000000FFu, 4) + le_bytes(0x0000FF00u, 4);
    return bitmap_file(4, 4, 8, 0, 2, palette, std::string(16, '\xC8'));
}

// A 24-bit picture of width 1 and height 0.
inline std::string height_zero_bitmap() {
    return bitmap_file(1, 0, 24, 0, 0, "", std::string(4, '\x00'));
}

}  // namespace lumora::testing
