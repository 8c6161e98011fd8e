#pragma once
// Picture bytes decoded for a board, so that no bytes can end the program, hang it or make it
// hold more than the pixel cap. The headers' size is checked first; then the bytes go to the
// one handler their signature names, among the formats the image chooser offers (and icons,
// which the image cache names): never on to the next handler that might take them, and never
// to a handler of a format nothing offers (TGA, which has no signature, PCX, IFF). PNG, JPEG
// and TIFF are the system's libraries, given only headers read as they read them; the GIF
// decoder's faults lie in its codes, and the header reader walks every code as it does and
// refuses what would take it past its tables; the BMP decoder reads a plain header. Icons,
// a directory of pictures in two formats, are decoded in a contained child whose memory and
// time are bounded, and come back as pixels (a child costs tens of milliseconds, too much for
// the common formats on a first paint).
#include <optional>
#include <string_view>

#include <wx/image.h>

namespace lumora {

// The picture, or no value when it is past the cap, in no format shown, or does not decode.
std::optional<wxImage> decode_picture(std::string_view bytes);

}  // namespace lumora
