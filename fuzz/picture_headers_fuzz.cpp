// Arbitrary bytes through the picture header check, and the size a JPEG or a GIF declares
// against what the decoder then makes of the same bytes: libjpeg's frame header, and every
// frame the toolkit's GIF decoder keeps. A decoder that makes more than was declared, or a GIF
// the check passes that the decoder cannot survive (it decodes in the program), is a fault.
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <jpeglib.h>
#include <wx/gifdecod.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include "services/storage/image_headers.h"

namespace {

using lumora::MAX_IMAGE_PIXELS;
using lumora::PictureFormat;

struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf back;
};

// The frame libjpeg would decode: its header read as the decoder reads it, no value when it
// refuses them.
std::optional<std::uint64_t> libjpeg_pixels(std::string_view bytes) {
    jpeg_decompress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = [](j_common_ptr c) {
        std::longjmp(reinterpret_cast<JpegError*>(c->err)->back, 1);
    };
    error.manager.output_message = [](j_common_ptr) {};
    if (setjmp(error.back)) {
        jpeg_destroy_decompress(&info);
        return std::nullopt;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    jpeg_read_header(&info, TRUE);
    const std::uint64_t pixels = std::uint64_t{info.image_width} * info.image_height;
    jpeg_destroy_decompress(&info);
    return pixels;
}

// Every frame the toolkit's GIF decoder makes and keeps.
std::uint64_t decoder_gif_pixels(std::string_view bytes) {
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    wxGIFDecoder decoder;
    const wxGIFErrorCode code = decoder.LoadGIF(stream);
    if (code != wxGIF_OK && code != wxGIF_TRUNCATED) return 0;
    std::uint64_t pixels = 0;
    for (unsigned frame = 0; frame < decoder.GetFrameCount(); ++frame) {
        const wxSize size = decoder.GetFrameSize(frame);
        pixels += std::uint64_t(size.GetWidth()) * std::uint64_t(size.GetHeight());
    }
    return pixels;
}

[[noreturn]] void finding(const char* format, std::uint64_t declared, std::uint64_t decoded) {
    std::fprintf(stderr, "%s declared %llu pixels, the decoder made %llu\n", format,
                 static_cast<unsigned long long>(declared), static_cast<unsigned long long>(decoded));
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool handlers = [] {
        wxInitAllImageHandlers();
        return true;
    }();
    (void)handlers;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    lumora::check_picture(bytes);
    if (const auto declared = lumora::declared_pixels(PictureFormat::jpeg, bytes)) {
        if (const auto decoded = libjpeg_pixels(bytes); decoded && *decoded > *declared) {
            finding("JPEG", *declared, *decoded);
        }
    }
    if (const auto declared = lumora::declared_pixels(PictureFormat::gif, bytes);
        declared && *declared <= MAX_IMAGE_PIXELS) {
        if (const std::uint64_t decoded = decoder_gif_pixels(bytes); decoded > *declared) {
            finding("GIF", *declared, decoded);
        }
    }
    for (const PictureFormat format : {PictureFormat::png, PictureFormat::bmp, PictureFormat::ico,
                                       PictureFormat::tiff, PictureFormat::tga, PictureFormat::pcx,
                                       PictureFormat::iff}) {
        lumora::declared_pixels(format, bytes);
    }
    return 0;
}
