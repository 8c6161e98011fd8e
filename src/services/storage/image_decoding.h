#pragma once
// Picture bytes decoded for a board, so that no bytes can end the program, hang it or make it
// hold more than the pixel cap. The headers' size is checked first; then the bytes go to the
// one handler their signature names, among the formats the image chooser offers (and icons,
// which the image cache names): never on to the next handler that might take them, and never
// to a handler of a format nothing offers (TGA, which has no signature, PCX, IFF). The handler
// runs in a picture decoder, a helper program of ours (platform/picture_decoder.h): as many
// decoders as the program has workers decode side by side, and a spare waits beside them; one
// that a picture ended is replaced at once. Their memory, the processor time of each picture
// and the wall-clock time of each exchange are bounded. A picture that ends a decoder, overruns
// a limit or passes the cap does not decode, and only that picture.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
// The pixels kept (or being decoded) for bytes of that digest, without their bytes: none when
// they are not kept, and the caller must decode them.
std::shared_ptr<const picture_decoder::Pixels> kept_pixels(const std::string& digest);

// The pixels scaled to the size as the toolkit's high-quality scale scales them, pixel for
// pixel: a picture made smaller in both directions, without alpha, is averaged here in whole
// numbers, several times faster than the toolkit's sums in floating point; any other goes to
// the toolkit. No image on failure.
wxImage scaled_pixels(const picture_decoder::Pixels& pixels, const wxSize& size);
// The pixels as a toolkit image, not copied: to be read only, while the pixels live.
wxImage read_only_image(const picture_decoder::Pixels& pixels);

// Holds every decode back until it is let go, so that a test sees what is drawn while
// pictures are still being decoded.
class DecodingHold {
public:
    DecodingHold();
    ~DecodingHold();
    DecodingHold(const DecodingHold&) = delete;
    DecodingHold& operator=(const DecodingHold&) = delete;
};

// While it lives, each decode this thread asks for runs the work once the picture's bytes are
// with a decoder, before the thread waits for the decoder's answer: the thread's own work done
// beside the decoder's rather than after it. The work must not throw nor decode.
class DecodingMeanwhile {
public:
    explicit DecodingMeanwhile(std::function<void()> work);
    ~DecodingMeanwhile();
    DecodingMeanwhile(const DecodingMeanwhile&) = delete;
    DecodingMeanwhile& operator=(const DecodingMeanwhile&) = delete;

private:
    std::function<void()> work_;
    const std::function<void()>* before_;
};

// From within a DecodingMeanwhile's work: the bytes (of that SHA-256 digest, raw) sent to the
// decoder decoding this thread's picture now, which decodes them as soon as it is done, without
// waiting for the thread to read its answer and ask. Whoever else asks for them meanwhile waits
// for this thread, which collects them with its next decode (these bytes asked for, or others,
// after these) or with finish_decoding_ahead, before its loop of pictures ends. False when they
// were not sent ahead (they are kept, known not to decode or being decoded, too large to wait
// beside another picture, of more than a million pixels, MOST_PICTURES_AHEAD are sent ahead
// already, or one sent ahead before is no longer with the decoder): they are decoded as usual
// when asked for.
bool decode_ahead(std::string_view bytes, const std::string& digest);
// How many pictures a thread may have sent ahead at once.
inline constexpr std::size_t MOST_PICTURES_AHEAD = contained::HelperPool::MOST_AHEAD_REQUESTS;
// Whether the bytes are few enough to be sent ahead, and their picture small enough.
bool fits_ahead(std::string_view bytes);
// The pictures this thread sent ahead, if any, decoded and kept for whoever asks for them.
void finish_decoding_ahead();

// Bounds the wall-clock time of each decode begun while it lives, instead of
// PICTURE_DECODER_LIMITS's watchdog, so that a test of a decoder that stops sees it ended soon.
class DecoderWatchdog {
public:
    explicit DecoderWatchdog(std::chrono::milliseconds bound);
    ~DecoderWatchdog();
    DecoderWatchdog(const DecoderWatchdog&) = delete;
    DecoderWatchdog& operator=(const DecoderWatchdog&) = delete;

private:
    long long before_;
};

// Starts the picture decoders ahead of the first picture, without waiting for them. The
// sentence that tells the teacher why no picture can be shown when the decoder program is
// missing or may not be run; no value when it started.
std::optional<std::string> picture_decoder_problem();

// The process id of the decoder that decoded the last picture, 0 when it has been ended since;
// the ids of every decoder running (tests).
int picture_decoder_pid();
std::vector<int> picture_decoder_pids();

}  // namespace lumora
