#pragma once
// The picture decoder: the toolkit's image handlers run in a helper program of ours (see
// contained_run.h), never in the editor, so that no picture can end, hang or exhaust the
// editor. The editor sends the bytes and the handler to use; the decoder answers with the
// picture's pixels. Both sides of the exchange are here.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <wx/image.h>

namespace lumora::picture_decoder {

// A decoded picture, kept apart from the toolkit's image type: its pixels may be shared
// between threads, which the toolkit's counted images may not.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;    // width × height × 3
    std::vector<unsigned char> alpha;  // width × height, or empty
    bool has_mask = false;
    unsigned char mask[3] = {0, 0, 0};

    std::size_t bytes() const { return rgb.size() + alpha.size(); }
    // A picture of the toolkit's own holding a copy of the pixels.
    wxImage image() const;
};

// The handlers the decoder uses; the editor asks for no other.
bool decodes(wxBitmapType type);

// The editor's request for the bytes decoded by the handler of the type.
std::string request(wxBitmapType type, std::string_view bytes);
// The decoder's answer, read back: no value when it is no picture of at most most_pixels
// pixels.
std::optional<Pixels> answer_pixels(std::string_view answer, std::uint64_t most_pixels);
// The most bytes an answer of a picture of most_pixels pixels takes.
std::size_t most_answer_bytes(std::uint64_t most_pixels);

// The decoder's side: the answer to a request (empty when the handler refused the bytes).
std::string answer(std::string_view request);

}  // namespace lumora::picture_decoder
