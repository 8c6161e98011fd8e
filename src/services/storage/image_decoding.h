#pragma once
// Picture bytes decoded for a board, so that no bytes can end the program, hang it or make it
// hold more than the pixel cap. The headers' size is checked first; then the bytes go to the
// one handler their signature names, among the formats the image chooser offers (and icons,
// which the image cache names): never on to the next handler that might take them, and never
// to a handler of a format nothing offers (TGA, which has no signature, PCX, IFF). The handler
// runs in the picture decoder, a helper program of ours (platform/picture_decoder.h) started
// when the first picture is decoded and again after a picture ended it; its memory and the
// processor time of each picture are bounded. A picture that ends it, overruns a limit or
// passes the cap does not decode, and only that picture.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <wx/image.h>

#include "platform/contained_run.h"
#include "platform/picture_decoder.h"
#include "services/storage/image_headers.h"

namespace lumora {

// Room for a picture at the cap three times over at four bytes a pixel (the decoder's, its
// frames', ours to send), and for the decoder's own tables; ten seconds of processor time a
// picture, which a picture at the cap takes a fraction of; half a minute on the clock for a
// decoder that waits instead of working.
inline constexpr contained::Limits PICTURE_DECODER_LIMITS{
    12 * MAX_IMAGE_PIXELS + (std::size_t{256} << 20), 10, 30};

// The picture, or no value when it is past the cap, in no format shown, or does not decode.
std::optional<wxImage> decode_picture(std::string_view bytes);

// The same as pixels that threads may share. Pictures are kept by their digest for a while,
// so the editor's preview and the pupils' window, asking for the same bytes at once or soon
// after, share one decode.
std::shared_ptr<const picture_decoder::Pixels> decoded_pixels(std::string_view bytes);
// The same for bytes whose SHA-256 digest (raw) the caller has already taken.
std::shared_ptr<const picture_decoder::Pixels> decoded_pixels(std::string_view bytes,
                                                              const std::string& digest);

// Holds every decode back until it is let go, so that a test sees what is drawn while
// pictures are still being decoded.
class DecodingHold {
public:
    DecodingHold();
    ~DecodingHold();
    DecodingHold(const DecodingHold&) = delete;
    DecodingHold& operator=(const DecodingHold&) = delete;
};

// The running decoder's process id, 0 when none runs (tests).
int picture_decoder_pid();

}  // namespace lumora
