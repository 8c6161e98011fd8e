// Arbitrary bytes through what the workbook reader does in the editor's own process before the
// library's child starts: the zip directory, the package's checks and rewrites, the tag scanner
// and the text forms of cells. Any outcome but a package or our own refusal is a fault; so is
// an escape that does not read back as the text it kept.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/errors.h"
#include "platform/workbook.h"
#include "platform/workbook_package.h"
#include "platform/workbook_text.h"
#include "platform/xml_scan.h"
#include "platform/zip_package.h"

namespace {

// What the writer library does to a text after us: every C0 control but tab and line feed
// written as its escape.
std::string as_the_library_writes(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c > 0 && c < 0x20 && c != '\t' && c != '\n') {
            static const char HEX[] = "0123456789ABCDEF";
            out += "_x00";
            out += HEX[c >> 4];
            out += HEX[c & 0xF];
            out += '_';
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lumora;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        const zip::Directory directory = zip::read_directory(bytes);
        // As the import does: a package declaring more than it may unpack is refused first.
        if (!directory.zip64 && directory.declared_size() <= 256ull * 1024 * 1024) {
            const workbook::ValuesPackage package =
                workbook::values_package(bytes, directory, {100'000, 1'000, 2'000'000});
            zip::read_directory(package.zip);
        }
    } catch (const ValueError&) {
    } catch (const workbook::SheetTooLarge&) {
    }
    for (auto tag = lumora::xml::next_tag(bytes, 0); tag; tag = lumora::xml::next_tag(bytes, tag->end)) {
        lumora::xml::attributes(tag->attributes);
    }
    lumora::xml::decode(bytes);
    workbook::stored_number(bytes);
    if (workbook::decoded_escapes(as_the_library_writes(workbook::escaped_for_workbook(bytes))) != bytes) {
        __builtin_trap();
    }
    return 0;
}
