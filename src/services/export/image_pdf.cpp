/*
 * Builds a one-page PDF around a JPEG in memory, then passes the finished bytes on to replace the
 * target file. The input is checked first, the five objects are appended in number order while
 * their byte offsets are recorded, and those offsets then fill the cross-reference table. The
 * objects refer to each other by fixed numbers, so adding or reordering one means changing the
 * references and the trailer's root as well.
 */
#include "services/export/image_pdf.h"

#include <charconv>
#include <initializer_list>
#include <vector>

#include "core/errors.h"
#include "platform/file_io.h"

namespace lumora {

namespace {

constexpr double PAGE_WIDTH = 960.0;

// Numbers through to_chars: printf would follow LC_NUMERIC, which GTK may set to a comma.
std::string whole(std::int64_t value) {
    // A 64-bit value takes at most 20 characters, sign included. to_chars writes no terminating
    // zero, so the returned end sets the length.
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

// Two decimals, correctly rounded from the double's exact value, ties to even.
std::string points(double value) {
    char buffer[400];  // room for the largest finite double in fixed notation
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2).ptr;
    return std::string(buffer, end);
}

// Pads to the ten digits a cross-reference entry needs: 15 becomes 0000000015. The length test
// keeps the unsigned subtraction from wrapping round.
std::string offset_field(std::size_t offset) {
    std::string digits = whole(static_cast<std::int64_t>(offset));
    return std::string(digits.size() < 10 ? 10 - digits.size() : 0, '0') + digits;
}

std::string concat(std::initializer_list<std::string_view> pieces) {
    std::size_t size = 0;
    for (std::string_view p : pieces) {
        size += p.size();
    }
    std::string out;
    out.reserve(size);
    for (std::string_view p : pieces) {
        out += p;
    }
    return out;
}

void check(std::string_view jpeg_bytes, std::int64_t pixel_width, std::int64_t pixel_height) {
    if (pixel_width <= 0 || pixel_height <= 0) {
        throw ValueError("Image dimensions must be positive.");
    }
    if (jpeg_bytes.size() < 2 || jpeg_bytes[0] != '\xFF' || jpeg_bytes[1] != '\xD8') {
        throw ValueError("PDF export expected JPEG image bytes.");
    }
}

}  // namespace

std::string pdf_object(std::int64_t number, std::string_view body) {
    return concat({whole(number), " 0 obj\n", body, "\nendobj\n"});
}

std::string jpeg_pdf_bytes(std::string_view jpeg_bytes, std::int64_t pixel_width,
                           std::int64_t pixel_height) {
    check(jpeg_bytes, pixel_width, pixel_height);
    // A 1920 by 1080 image gives 960 * 1080 / 1920 = 540, written as 540.00. The check above rules
    // out a zero divisor.
    const double page_height =
        PAGE_WIDTH * static_cast<double>(pixel_height) / static_cast<double>(pixel_width);
    const std::string w = points(PAGE_WIDTH);
    const std::string h = points(page_height);

    const std::string page = concat(
        {"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ", w, " ", h,
         "] /Resources << /XObject << /Im0 4 0 R >> >> /Contents 5 0 R >>"});
    const std::string image_header = concat(
        {"4 0 obj\n<< /Type /XObject /Subtype /Image /Width ", whole(pixel_width), " /Height ",
         whole(pixel_height), " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode",
         " /Length ", whole(static_cast<std::int64_t>(jpeg_bytes.size())), " >>\nstream\n"});
    // PDF draws an image into a unit square, so the matrix stretches it over the whole page; q and
    // Q confine that scaling to this drawing.
    const std::string content = concat({"q\n", w, " 0 0 ", h, " 0 0 cm\n/Im0 Do\nQ\n"});
    const std::string content_header =
        concat({"5 0 obj\n<< /Length ", whole(static_cast<std::int64_t>(content.size())),
                " >>\nstream\n"});

    std::string output;
    output.reserve(jpeg_bytes.size() + 1024);
    // The four bytes above 127 mark the file as binary for tools that would otherwise treat it as
    // text.
    output += "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::vector<std::size_t> offsets;
    // The JPEG goes straight into the file's buffer, copied once.
    auto object = [&](std::initializer_list<std::string_view> pieces) {
        // Recorded before anything is appended, so the offset points at the object's own number;
        // the first object starts at byte 15.
        offsets.push_back(output.size());
        for (std::string_view p : pieces) {
            output += p;
        }
    };
    object({pdf_object(1, "<< /Type /Catalog /Pages 2 0 R >>")});
    object({pdf_object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>")});
    object({pdf_object(3, page)});
    object({image_header, jpeg_bytes, "\nendstream\nendobj\n"});
    // The content already ends in a line feed that its Length counts, whereas the one added after
    // the JPEG lies outside the image's Length.
    object({content_header, content, "endstream\nendobj\n"});

    // Entry 0, the head of the free list, is counted too, so five objects give 6.
    const std::string count = whole(static_cast<std::int64_t>(offsets.size()) + 1);
    const std::size_t xref_offset = output.size();
    output += concat({"xref\n0 ", count, "\n0000000000 65535 f \n"});
    for (std::size_t offset : offsets) {
        // Readers find an entry by multiplying its number by 20 bytes, so the blank before the
        // line feed must stay.
        output += concat({offset_field(offset), " 00000 n \n"});
    }
    output += concat({"trailer\n<< /Size ", count, " /Root 1 0 R >>\nstartxref\n",
                      whole(static_cast<std::int64_t>(xref_offset)), "\n%%EOF\n"});
    return output;
}

void write_jpeg_pdf(std::string_view jpeg_bytes, std::int64_t pixel_width,
                    std::int64_t pixel_height, std::string_view path) {
    const std::string output = jpeg_pdf_bytes(jpeg_bytes, pixel_width, pixel_height);
    file_io::replace_file(file_io::path_from_text(path), output);
}

}  // namespace lumora
