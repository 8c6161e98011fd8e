// Arbitrary bytes through the workbook reader: our checks and rewrites of the package run here,
// the library's load in the child process the reader starts. Any outcome but rows or a
// WorkbookError is a fault; so is a sanitizer's finding in our code inside the child.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/workbook.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        // As the import does: a package declaring more than it may unpack is refused first.
        const lumora::workbook::PackageSize declared = lumora::workbook::package_size(bytes);
        if (declared.zip64 || declared.unpacked > 256ull * 1024 * 1024) {
            return 0;
        }
        lumora::workbook::read_active_sheet(bytes, {100'000, 1'000, 2'000'000});
    } catch (const lumora::workbook::WorkbookError&) {
    }
    return 0;
}
