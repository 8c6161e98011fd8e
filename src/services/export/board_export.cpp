#include "services/export/board_export.h"

#include <string>
#include <system_error>

#include <wx/bitmap.h>
#include <wx/file.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>

#include "core/errors.h"
#include "core/pytext.h"
#include "platform/file_io.h"
#include "services/export/image_pdf.h"
#include "services/export/private_temp_file.h"

namespace lumora {

namespace {

constexpr int JPEG_QUALITY = 92;
constexpr int PDF_JPEG_QUALITY = 94;

// ConvertToImage asserts on a bitmap that was never made.
wxImage board_image(const wxBitmap& bitmap) {
    if (!bitmap.IsOk()) {
        throw ValueError(BOARD_IMAGE_FAILED);
    }
    return bitmap.ConvertToImage();
}

// The encoders do not check their own writes: a full disk would leave a cut file behind a save
// that reports success, so the stream's state counts too.
bool encode(const wxImage& image, wxOutputStream& stream, wxBitmapType type) {
    return image.SaveFile(stream, type) && stream.GetLastError() == wxSTREAM_NO_ERROR;
}

// Inside wxLogNull: a failed save would otherwise queue an error box of the toolkit's own.
// Encoded in memory and written to a new sibling that replaces the file once complete, so a
// failed export leaves the previous one whole.
void save_or_fail(const wxImage& image, std::string_view path, wxBitmapType type,
                  const char* sentence) {
    wxLogNull quiet;
    wxMemoryOutputStream memory;
    if (!encode(image, memory, type)) {
        throw OSError(sentence);
    }
    const wxStreamBuffer& buffer = *memory.GetOutputStreamBuffer();
    const std::string_view bytes(static_cast<const char*>(buffer.GetBufferStart()),
                                 memory.GetSize());
    try {
        file_io::replace_file(file_io::path_from_text(path), bytes);
    } catch (const std::system_error&) {
        throw OSError(sentence);
    }
}

// A wxFile over a descriptor someone else owns: it never closes it.
struct BorrowedFile {
    explicit BorrowedFile(int fd) : file(fd) {}
    ~BorrowedFile() { file.Detach(); }
    wxFile file;
};

// Writes through the descriptor the temporary file was created with, so the encoder never
// opens a name in the shared folder.
bool save_jpeg_to(const wxImage& image, const PrivateTempFile& temp) {
    wxLogNull quiet;
    BorrowedFile borrowed(temp.descriptor());
    wxFileOutputStream stream(borrowed.file);
    return encode(image, stream, wxBITMAP_TYPE_JPEG);
}

}  // namespace

void save_bitmap(const wxBitmap& bitmap, std::string_view path, std::string_view kind) {
    const std::string word = text::lower(kind);
    wxImage image = board_image(bitmap);
    if (word == "png") {
        save_or_fail(image, path, wxBITMAP_TYPE_PNG, "wxWidgets could not save the PNG file.");
    } else if (word == "jpg" || word == "jpeg") {
        image.SetOption(wxIMAGE_OPTION_QUALITY, JPEG_QUALITY);
        save_or_fail(image, path, wxBITMAP_TYPE_JPEG, "wxWidgets could not save the JPEG file.");
    } else {
        throw ValueError("Unsupported image export format: " + word);
    }
}

void save_bitmap_pdf(const wxBitmap& bitmap, std::string_view path) {
    wxImage image = board_image(bitmap);
    image.SetOption(wxIMAGE_OPTION_QUALITY, PDF_JPEG_QUALITY);
    const PrivateTempFile temp(".jpg");
    if (!save_jpeg_to(image, temp)) {
        throw OSError("wxWidgets could not create the temporary JPEG used for PDF export.");
    }
    write_jpeg_pdf(temp.read_all(), image.GetWidth(), image.GetHeight(), path);
}

}  // namespace lumora
