#pragma once
// The two crossings between image files and image components: embedding a chosen file's bytes
// as base64 text, and turning that text back into a file the image loader can read.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <memory>
#include <string>

#include "components/components.h"
#include "services/storage/image_headers.h"

namespace lumora {

// The largest image file, in bytes, that may be embedded (8 MB; exactly this much is accepted).
inline constexpr std::size_t MAX_IMAGE_BYTES = 8 * 1024 * 1024;

// Reads the file and builds an image component holding its bytes. Operating-system errors pass
// unchanged (std::system_error); a device or a pipe (never read), an empty or oversized file,
// or one that a handler of the toolkit would decode to more than MAX_IMAGE_PIXELS, is a
// ValueError.
std::shared_ptr<ImageComponent> component_from_file(const std::string& path,
                                                    const std::string& alt_text,
                                                    const std::string& fit_mode = "contain");

// The bytes held in data_base64, decoded as strict standard base64 (no blanks, no line breaks,
// correct padding). A ValueError "Embedded image data is damaged." on any failure, with the
// decoding error nested inside it.
std::string decoded_bytes(const ImageComponent& component);

// The path (UTF-8) of a file holding the component's decoded bytes, in a cache folder private
// to the user under the temporary folder. A file already there is used only when its content
// is right; otherwise it is written again.
std::string cached_image_path(const ImageComponent& component);
// The same for a component's image text and source name, for a worker that must not read the
// component itself while the editor may change it.
std::string cached_image_path(const SharedText& data_base64, const std::string& source_name);

// A picture's file, the digest of its bytes and the bytes. The text is decoded and digested
// once for as long as its buffer lives: later bitmaps of it read the file and check it against
// the text, which costs a fraction of decoding and digesting the text again; a file gone or
// changed is written again.
struct CachedPicture {
    std::string path;
    std::string digest;  // SHA-256 of the bytes, raw
    std::string bytes;
};
CachedPicture cached_picture(const SharedText& data_base64, const std::string& source_name);

// A picture's bytes and their digest (SHA-256, raw) for drawing it, no file written: the text
// is decoded every time (its buffer never changes), digested only the first time.
struct PictureBytes {
    std::string digest;
    std::string bytes;
};
PictureBytes picture_bytes(const SharedText& data_base64);
// The digest of the text's bytes when it has been taken for its buffer before; empty otherwise.
std::string known_digest(const SharedText& data_base64);

// What the drawing last made of a picture's text, kept for as long as its buffer lives, so
// that the analysis can say which pictures pupils cannot see without decoding any itself.
enum class PictureState {
    unknown,      // never asked for (or its text holds nothing)
    decoding,     // being decoded or scaled; its place is an empty frame meanwhile
    shown,
    unavailable,  // drawn as "Image unavailable"; the reason says why
};
struct PictureStatus {
    PictureState state = PictureState::unknown;
    // Why it is unavailable, to follow "because": "its embedded data is damaged".
    std::string reason;
};
// An empty text has no status: it holds no picture to decode or to name.
PictureStatus picture_status(const SharedText& data_base64);
// A decode starting leaves a known outcome as it is: the picture shows as it did until the
// new bitmap is made.
void note_picture_status(const SharedText& data_base64, PictureStatus status);
// Whether the text is known to hold no picture that can be shown at any size: damaged, or
// bytes that did not decode (which may have ended a decoder). It is not asked for again.
bool known_undecodable(const PictureStatus& status);
// Why a picture that did not decode cannot be shown, to follow "because".
inline constexpr const char* UNSCALED_REASON = "it could not be scaled to its box";

}  // namespace lumora
