#pragma once
// The current board, already drawn into a bitmap, written as a PNG or JPEG image or as a
// one-page PDF. Every error is a sentence the teacher reads unchanged.
#include <string_view>

class wxBitmap;

namespace lumora {

inline constexpr int EXPORT_WIDTH = 1600;
inline constexpr int EXPORT_HEIGHT = 900;

// What the teacher hears when no image of the board can be had: too large a surface, a bitmap
// the toolkit could not make.
inline constexpr const char* BOARD_IMAGE_FAILED = "The board image could not be created.";

// kind is matched lower-cased: "png", "jpg" or "jpeg" (quality 92); any other is the
// ValueError "Unsupported image export format: " + the lower-cased kind, and nothing is
// written. A failed save is an OSError; the file is written in place, replacing one there.
void save_bitmap(const wxBitmap& bitmap, std::string_view path, std::string_view kind);

// A one-page PDF embedding the bitmap as a quality-94 JPEG. The JPEG passes through a private
// temporary file, removed on every outcome. File-system failures are std::system_error.
void save_bitmap_pdf(const wxBitmap& bitmap, std::string_view path);

}  // namespace lumora
