#include "services/storage/image_headers.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include <wx/image.h>
#include <wx/mstream.h>

namespace lumora {

namespace {

using Pixels = std::optional<std::uint64_t>;

// Bounded reads of whole numbers; none past the end.
class Bytes {
public:
    explicit Bytes(std::string_view b) : b_(b) {}
    std::size_t size() const { return b_.size(); }
    bool has(std::size_t at, std::size_t n) const { return at <= b_.size() && n <= b_.size() - at; }
    std::uint32_t byte(std::size_t at) const { return static_cast<unsigned char>(b_[at]); }
    std::uint32_t le(std::size_t at, std::size_t n) const {
        std::uint32_t v = 0;
        for (std::size_t i = n; i-- > 0;) v = v << 8 | byte(at + i);
        return v;
    }
    std::uint32_t be(std::size_t at, std::size_t n) const {
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < n; ++i) v = v << 8 | byte(at + i);
        return v;
    }
    std::string_view from(std::size_t at) const { return b_.substr(std::min(at, b_.size())); }
    bool holds(std::size_t at, std::string_view text) const {
        return has(at, text.size()) && b_.substr(at, text.size()) == text;
    }

private:
    std::string_view b_;
};

std::uint64_t area(std::uint64_t width, std::uint64_t height) { return width * height; }

// A size of signed 32-bit fields, as a bitmap's header keeps them (a negative height is a
// picture stored top down).
std::uint64_t signed_area(std::uint32_t width, std::uint32_t height) {
    const auto magnitude = [](std::uint32_t v) {
        return static_cast<std::uint64_t>(std::abs(std::int64_t{static_cast<std::int32_t>(v)}));
    };
    return area(magnitude(width), magnitude(height));
}

Pixels png_pixels(const Bytes& b) {
    if (!b.holds(0, "\x89PNG\r\n\x1a\n") || !b.holds(12, "IHDR") || !b.has(16, 8)) {
        return std::nullopt;
    }
    return area(b.be(16, 4), b.be(20, 4));
}

// The frame header, after the segments of metadata; bytes between segments are passed over as
// the decoder passes over them.
Pixels jpeg_pixels(const Bytes& b) {
    if (!b.holds(0, "\xFF\xD8")) {
        return std::nullopt;
    }
    std::size_t at = 2;
    while (b.has(at, 2)) {
        if (b.byte(at) != 0xFF) {
            ++at;
            continue;
        }
        const std::uint32_t marker = b.byte(at + 1);
        if (marker == 0xFF) {
            ++at;  // fill byte
            continue;
        }
        if (marker == 0x00) {
            at += 2;  // a stuffed zero is data, no marker
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            at += 2;
            continue;
        }
        if (!b.has(at + 2, 2)) {
            return std::nullopt;
        }
        const std::uint32_t length = b.be(at + 2, 2);
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
                           marker != 0xCC;
        if (frame) {
            if (!b.has(at + 5, 4)) return std::nullopt;
            return area(b.be(at + 5, 2), b.be(at + 7, 2));
        }
        if (marker == 0xD9 || marker == 0xDA || length < 2) {
            return std::nullopt;
        }
        at += 2 + length;
    }
    return std::nullopt;
}

// The toolkit's GIF decoder, followed as it walks the file, for the frames it would make: it
// keeps every frame's pixels. It passes over any byte that starts no block; it reads a
// graphic-control extension as six fixed bytes, whatever their sizes say; and it stops reading
// a frame's codes once the frame is full, taking the next byte, often the size of a sub-block
// it never read, for the start of a block. So the codes of each frame are decoded as it decodes
// them, counting pixels without keeping them. No value where the decoder's own work would
// depend on memory it never set, or would write past its tables or its buffer (invalid codes,
// codes that run past the end of the file).
namespace gif {

// The decoder's tables of codes, and its stack of the pixels of one code.
constexpr std::uint32_t TABLE = 4097;

// The codes of one frame, read as the decoder reads them: a whole sub-block at a time, each
// code from the low bits of its bytes; the end code when the data runs out.
class CodeReader {
public:
    CodeReader(const Bytes& b, std::size_t at) : b_(b), at_(at) {}
    std::size_t at() const { return at_; }
    // Whether the decoder asked for a sub-block past the end of the file: it then reads its
    // end-of-file mark as a size of gigabytes, into a buffer of 256 bytes.
    bool overran() const { return overran_; }

    std::uint32_t next(std::uint32_t bits, std::uint32_t end) {
        std::uint32_t code = (last_ >> (8 - rest_bits_)) & ((1u << bits) - 1);
        while (bits > rest_bits_) {
            if (rest_bytes_ == 0) {
                if (!b_.has(at_, 1)) {
                    overran_ = true;
                    return end;
                }
                rest_bytes_ = b_.byte(at_++);
                if (rest_bytes_ == 0) return end;
                if (!b_.has(at_, rest_bytes_)) {
                    at_ = b_.size();
                    return end;
                }
                next_ = at_;
                at_ += rest_bytes_;
            }
            last_ = b_.byte(next_++);
            code += (last_ & ((1u << (bits - rest_bits_)) - 1)) << rest_bits_;
            --rest_bytes_;
            rest_bits_ += 8;
        }
        rest_bits_ -= bits;
        return code;
    }

private:
    const Bytes& b_;
    std::size_t at_;
    std::size_t next_ = 0;
    std::uint32_t rest_bytes_ = 0;
    std::uint32_t rest_bits_ = 0;
    std::uint32_t last_ = 0;
    bool overran_ = false;
};

struct FrameEnd {
    enum { resumed, failed, unknown } how;
    std::size_t at = 0;  // where the decoder reads on, when resumed
};

// The decoding of one frame of `fill` pixels whose codes of `bits` bits start at `at`. `depth`
// holds, for each code in the table, the pixels it adds to those of its prefix; only codes made
// in this frame since its last clear code are read.
FrameEnd decode_frame(const Bytes& b, std::size_t at, std::uint32_t bits, std::uint64_t fill,
                      std::vector<std::uint16_t>& depth) {
    if (bits >= 12) {
        return {FrameEnd::unknown};  // its first new code would lie past the tables
    }
    const std::uint32_t clear = 1u << bits;
    const std::uint32_t end = clear + 1;
    const auto depth_of = [&](std::int64_t code) -> std::uint32_t {
        return code > clear ? depth[static_cast<std::size_t>(code)] : 0;
    };
    std::uint32_t width = bits + 1;
    std::uint32_t free = clear + 2;
    std::uint32_t max = (1u << width) - 1;
    std::int64_t last = -1;
    std::uint64_t written = 0;
    CodeReader codes(b, at);
    for (;;) {
        const std::uint32_t read = codes.next(width, end);
        if (codes.overran()) {
            return {FrameEnd::unknown};
        }
        if (read == end) {
            return {FrameEnd::resumed, codes.at()};
        }
        if (read == clear) {
            width = bits + 1;
            free = clear + 2;
            max = (1u << width) - 1;
            last = -1;
            continue;
        }
        // A code not yet made is the last one's pixels and their first again; any later code
        // would make the decoder read entries it never set.
        const bool repeated = read >= free;
        if (read > free || (repeated && last < 0)) {
            return {FrameEnd::unknown};
        }
        const std::uint32_t stacked = (repeated ? 1 : 0) + depth_of(repeated ? last : read);
        if (stacked >= TABLE) {
            return {FrameEnd::failed};
        }
        if (last >= 0) {
            if (free > max) {
                return {FrameEnd::failed};
            }
            depth[free] = static_cast<std::uint16_t>(1 + depth_of(last));
            ++free;
            if (free > max && width < 12) {
                ++width;
                max = (1u << width) - 1;
            }
        }
        written += stacked + 1;
        if (written >= fill) {
            return {FrameEnd::resumed, codes.at()};
        }
        last = read;
    }
}

std::size_t colour_table(std::uint32_t flags) {
    return (flags & 0x80) ? std::size_t{3} << ((flags & 7) + 1) : 0;
}

}  // namespace gif

// The logical screen, or every frame together when they are more. A file that the decoder
// would refuse part way is counted up to there: it holds what it made until it refuses.
Pixels gif_pixels(const Bytes& b) {
    if (!b.holds(0, "GIF") || !b.has(6, 4)) {
        return std::nullopt;
    }
    const std::uint64_t screen = area(b.le(6, 2), b.le(8, 2));
    // Before version 89a only the first frame is read.
    const bool animated = b.has(3, 3) && std::memcmp(b.from(3).data(), "89a", 3) >= 0;
    std::uint64_t frames = 0;
    std::vector<std::uint16_t> depth(gif::TABLE);
    std::size_t at = b.has(10, 3) ? 13 + gif::colour_table(b.byte(10)) : b.size();
    while (b.has(at, 1) && frames <= MAX_IMAGE_PIXELS) {
        const std::uint32_t block = b.byte(at++);
        if (block == 0x3B) {
            break;
        }
        if (block == 0x21) {
            if (b.has(at, 1) && b.byte(at) == 0xF9) {
                at += 7;  // the label and six fixed bytes
                continue;
            }
            ++at;
            bool whole = true;
            for (std::size_t n = 0; whole && b.has(at, 1) && (n = b.byte(at++)) != 0;) {
                whole = b.has(at, n);
                at += n;
            }
            if (!whole) break;
            continue;
        }
        if (block != 0x2C) {
            continue;
        }
        if (!b.has(at, 9)) break;
        const std::uint64_t width = b.le(at + 4, 2), height = b.le(at + 6, 2);
        if (width == 0 || height == 0) {
            return std::nullopt;  // refused by the decoder, or written past
        }
        frames += width * height;
        at += 9 + gif::colour_table(b.byte(at + 8));
        if (!b.has(at, 1)) {
            return b.size() < at ? std::max(screen, frames) : std::optional<std::uint64_t>{};
        }
        const std::uint32_t bits = b.byte(at++);
        if (bits == 0) break;
        const gif::FrameEnd end = gif::decode_frame(b, at, bits, width * height, depth);
        if (end.how == gif::FrameEnd::unknown) return std::nullopt;
        if (end.how == gif::FrameEnd::failed || !animated) break;
        at = end.at;
    }
    return std::max(screen, frames);
}

// An OS/2 bitmap's header of 12 bytes holds its sides in 16 bits each; every later header in
// signed 32-bit fields.
Pixels bmp_pixels(const Bytes& b) {
    constexpr std::uint32_t OS2_HEADER = 12;
    if (!b.holds(0, "BM") || !b.has(14, 4)) {
        return std::nullopt;
    }
    if (b.le(14, 4) == OS2_HEADER) {
        return b.has(18, 4) ? Pixels(area(b.le(18, 2), b.le(20, 2))) : std::nullopt;
    }
    if (!b.has(18, 8)) {
        return std::nullopt;
    }
    return signed_area(b.le(18, 4), b.le(22, 4));
}

// Every picture of the directory, by its entry and by the header of its own bytes (a bitmap's
// or a PNG's); the decoder chooses one of them.
Pixels ico_pixels(const Bytes& b) {
    if (!b.has(0, 6) || b.le(0, 2) != 0) {
        return std::nullopt;
    }
    const std::size_t count = b.le(4, 2);
    if (count == 0) {
        return std::nullopt;
    }
    std::uint64_t most = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = 6 + 16 * i;
        if (!b.has(entry, 16)) {
            return std::nullopt;
        }
        const auto side = [&](std::size_t at) -> std::uint64_t {
            const std::uint32_t v = b.byte(at);
            return v == 0 ? 256 : v;
        };
        most = std::max(most, area(side(entry), side(entry + 1)));
        const std::size_t offset = b.le(entry + 12, 4);
        const Bytes picture(b.from(offset));
        if (const Pixels png = png_pixels(picture)) {
            most = std::max(most, *png);
        } else if (picture.has(0, 12)) {
            most = std::max(most, signed_area(picture.le(4, 4), picture.le(8, 4)));
        } else {
            return std::nullopt;
        }
    }
    return most;
}

// The largest page of the chain of directories; a size of an unusual type or count is not
// guessed at.
Pixels tiff_pixels(const Bytes& b) {
    using namespace std::string_view_literals;  // the signatures hold a NUL
    const bool little = b.holds(0, "II\x2A\x00"sv);
    if ((!little && !b.holds(0, "MM\x00\x2A"sv)) || !b.has(4, 4)) {
        return std::nullopt;
    }
    const auto word = [&](std::size_t at, std::size_t n) { return little ? b.le(at, n) : b.be(at, n); };
    constexpr std::size_t MOST_DIRECTORIES = 10000;
    std::set<std::size_t> seen;
    std::optional<std::uint64_t> most;
    for (std::size_t at = word(4, 4); at != 0 && seen.insert(at).second;) {
        if (seen.size() > MOST_DIRECTORIES || !b.has(at, 2)) {
            return std::nullopt;
        }
        const std::size_t count = word(at, 2);
        if (!b.has(at + 2, 12 * count + 4)) {
            return std::nullopt;
        }
        std::optional<std::uint64_t> width;
        std::optional<std::uint64_t> height;
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t entry = at + 2 + 12 * i;
            const std::uint32_t tag = word(entry, 2);
            if (tag != 256 && tag != 257) {
                continue;
            }
            const std::uint32_t type = word(entry + 2, 2);
            if (word(entry + 4, 4) != 1) {
                return std::nullopt;
            }
            std::uint64_t value = 0;
            switch (type) {
                case 1: value = b.byte(entry + 8); break;                      // BYTE
                case 3: value = word(entry + 8, 2); break;                     // SHORT
                case 4: value = word(entry + 8, 4); break;                     // LONG
                case 8: value = static_cast<std::int16_t>(word(entry + 8, 2)) < 0
                                    ? ~std::uint64_t{0} >> 1
                                    : word(entry + 8, 2);
                    break;                                                     // SSHORT
                case 9: value = static_cast<std::int32_t>(word(entry + 8, 4)) < 0
                                    ? ~std::uint64_t{0} >> 1
                                    : word(entry + 8, 4);
                    break;                                                     // SLONG
                default: return std::nullopt;
            }
            std::optional<std::uint64_t>& side = tag == 256 ? width : height;
            side = std::max(side.value_or(0), value);
        }
        if (width && height) {
            // Saturated: two sides of up to 2^63 each.
            const std::uint64_t pixels = (*width != 0 && *height > ~std::uint64_t{0} / *width)
                                             ? ~std::uint64_t{0}
                                             : *width * *height;
            most = std::max(most.value_or(0), pixels);
        }
        at = word(at + 2 + 12 * count, 4);
    }
    return most;
}

Pixels tga_pixels(const Bytes& b) {
    if (!b.has(0, 18)) {
        return std::nullopt;
    }
    return area(b.le(12, 2), b.le(14, 2));
}

Pixels pcx_pixels(const Bytes& b) {
    if (!b.has(0, 12)) {
        return std::nullopt;
    }
    const std::uint32_t xmin = b.le(4, 2), ymin = b.le(6, 2), xmax = b.le(8, 2), ymax = b.le(10, 2);
    if (xmax < xmin || ymax < ymin) {
        return std::nullopt;
    }
    return area(xmax - xmin + 1, ymax - ymin + 1);
}

// Every bitmap header among the chunks (each padded to an even length), the largest counting.
Pixels iff_pixels(const Bytes& b) {
    if (!b.holds(0, "FORM") || !b.holds(8, "ILBM")) {
        return std::nullopt;
    }
    std::optional<std::uint64_t> most;
    for (std::size_t at = 12; b.has(at, 8);) {
        const std::size_t length = b.be(at + 4, 4);
        if (b.holds(at, "BMHD") && b.has(at + 8, 4)) {
            most = std::max(most.value_or(0), area(b.be(at + 8, 2), b.be(at + 10, 2)));
        }
        at += 8 + length + (length & 1);
    }
    return most;
}

std::optional<PictureFormat> format_of(wxBitmapType type) {
    switch (type) {
        case wxBITMAP_TYPE_PNG: return PictureFormat::png;
        case wxBITMAP_TYPE_JPEG: return PictureFormat::jpeg;
        case wxBITMAP_TYPE_GIF: return PictureFormat::gif;
        case wxBITMAP_TYPE_BMP: return PictureFormat::bmp;
        case wxBITMAP_TYPE_ICO:
        case wxBITMAP_TYPE_CUR: return PictureFormat::ico;
        case wxBITMAP_TYPE_TIFF: return PictureFormat::tiff;
        case wxBITMAP_TYPE_TGA: return PictureFormat::tga;
        case wxBITMAP_TYPE_PCX: return PictureFormat::pcx;
        case wxBITMAP_TYPE_IFF: return PictureFormat::iff;
        default: return std::nullopt;
    }
}

// What each handler that recognises the bytes would decode, the worst of them counting.
struct Verdict {
    bool recognised = false;
    bool not_shown = false;
    bool unsized = false;
    std::uint64_t most = 0;
};

Verdict examine(std::string_view bytes) {
    Verdict verdict;
    for (wxObject* object : wxImage::GetHandlers()) {
        auto* handler = static_cast<wxImageHandler*>(object);
        wxMemoryInputStream stream(bytes.data(), bytes.size());
        if (!handler->CanRead(stream)) {
            continue;
        }
        verdict.recognised = true;
        const std::optional<PictureFormat> format = format_of(handler->GetType());
        if (!format) {
            verdict.not_shown = true;
            continue;
        }
        if (const Pixels pixels = declared_pixels(*format, bytes)) {
            verdict.most = std::max(verdict.most, *pixels);
        } else {
            verdict.unsized = true;
        }
    }
    return verdict;
}

}  // namespace

std::optional<std::uint64_t> declared_pixels(PictureFormat format, std::string_view bytes) {
    const Bytes b(bytes);
    switch (format) {
        case PictureFormat::png: return png_pixels(b);
        case PictureFormat::jpeg: return jpeg_pixels(b);
        case PictureFormat::gif: return gif_pixels(b);
        case PictureFormat::bmp: return bmp_pixels(b);
        case PictureFormat::ico: return ico_pixels(b);
        case PictureFormat::tiff: return tiff_pixels(b);
        case PictureFormat::tga: return tga_pixels(b);
        case PictureFormat::pcx: return pcx_pixels(b);
        case PictureFormat::iff: return iff_pixels(b);
    }
    return std::nullopt;
}

std::optional<std::uint64_t> declared_pixels(std::string_view bytes) {
    const Verdict verdict = examine(bytes);
    if (!verdict.recognised || verdict.not_shown || verdict.unsized) {
        return std::nullopt;
    }
    return verdict.most;
}

PictureCheck check_picture(std::string_view bytes) {
    const Verdict verdict = examine(bytes);
    if (verdict.not_shown) return PictureCheck::format_not_shown;
    if (verdict.unsized) return PictureCheck::unreadable_size;
    if (verdict.most > MAX_IMAGE_PIXELS) return PictureCheck::too_many_pixels;
    return PictureCheck::fits;
}

}  // namespace lumora
