#pragma once
// One JPEG as a complete one-page PDF 1.4, written without a PDF library: five objects, a
// cross-reference table and a trailer. The page is 960 points wide and as high as the image's
// aspect ratio asks; the JPEG is embedded unchanged and decoded by the reader.
#include <cstdint>
#include <string>
#include <string_view>

namespace lumora {

// The whole PDF file as bytes. ValueError "Image dimensions must be positive." for a size of 0
// or less, then "PDF export expected JPEG image bytes." for bytes without a JPEG start marker.
std::string jpeg_pdf_bytes(std::string_view jpeg_bytes, std::int64_t pixel_width,
                           std::int64_t pixel_height);

// Writes jpeg_pdf_bytes at path in one call, creating or replacing the file. The checks come
// first, so a refused input leaves the file system as it was; a failed write is the system's
// std::system_error.
void write_jpeg_pdf(std::string_view jpeg_bytes, std::int64_t pixel_width,
                    std::int64_t pixel_height, std::string_view path);

// "N 0 obj", LF, the body, LF, "endobj", LF.
std::string pdf_object(std::int64_t number, std::string_view body);

}  // namespace lumora
