#pragma once
// The picture decoder: the toolkit's image handlers run in helper programs of ours (see
// contained_run.h), never in the editor, so that no picture can end, hang or exhaust the
// editor. The editor sends the bytes and the handler to use; the decoder answers with the
// picture's size, its pixels written in memory it shares with the editor for all its pictures
// (sealed, so that it can never shrink under the editor's reads; several, so that it can write
// pictures sent ahead while the editor reads the one before), from which the editor copies
// them into memory of its own. Both sides keep their memory warm from one picture to the next:
// fresh memory costs more in faults than the picture's decoding. Both sides of the exchange are
// here.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <wx/image.h>

#include "platform/contained_run.h"

namespace lumora::picture_decoder {

// A decoded picture, kept apart from the toolkit's image type: its pixels may be shared
// between threads, which the toolkit's counted images may not. They are read only.
struct Pixels {
    int width = 0;
    int height = 0;
    std::span<const unsigned char> rgb;    // width × height × 3
    std::span<const unsigned char> alpha;  // width × height, or empty
    bool has_mask = false;
    unsigned char mask[3] = {0, 0, 0};
    // What holds rgb and alpha.
    std::shared_ptr<const unsigned char[]> memory;

    std::size_t bytes() const { return rgb.size() + alpha.size(); }
    // A picture of the toolkit's own holding a copy of the pixels.
    wxImage image() const;
};

// The handlers the decoder uses; the editor asks for no other.
bool decodes(wxBitmapType type);

// What the editor's request for bytes decoded by the handler of the type begins with: the
// bytes follow it.
std::string request_head(wxBitmapType type);
// The decoder's answer and the memory it shares, read back into pixels of the editor's own: no
// value when it is no picture of at most most_pixels pixels, or the memory does not hold it.
std::optional<Pixels> answer_pixels(std::string_view answer, std::span<const unsigned char> shared,
                                    std::uint64_t most_pixels);
// The most bytes an answer takes (its pixels travel apart).
std::size_t most_answer_bytes();

// The decoder's side: the answer to a request (none when the handler refused the bytes). A
// JPEG's pixels are turned as its EXIF orientation says, so that every reader of them gets
// the picture upright.
contained::Reply answer(std::string_view request);

// In the program that starts the decoders, before the first: small pictures of each format
// made and decoded once, so that every decoder copied from it finds the handlers' code and
// tables ready, and has pictures to warm itself with.
void warm_starter();
// In each new decoder, before its first request: its shared memory made, its heap grown and
// those pictures decoded, so that its first picture costs what its next ones do; what is left
// of it is given up once a picture waits.
void warm_decoder();

// The EXIF orientation a JPEG's first Exif segment gives (1 to 8), 1 when it gives none.
int exif_orientation(std::string_view jpeg);

}  // namespace lumora::picture_decoder
