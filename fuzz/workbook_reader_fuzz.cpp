// Arbitrary bytes through the workbook reader's own work, in a child process as the reader
// program would do it: our checks and rewrites of the package and the library's load. Any
// outcome but rows or a WorkbookError is a fault; so is a sanitizer's finding in our code
// inside the child.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/contained_run.h"
#include "platform/workbook.h"
#include "platform/workbook_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        // As the import does: a package declaring more than it may unpack is refused first.
        const lumora::workbook::PackageSize declared = lumora::workbook::package_size(bytes);
        if (declared.zip64 || declared.unpacked > 256ull * 1024 * 1024) {
            return 0;
        }
    } catch (const lumora::workbook::WorkbookError&) {
        return 0;
    }
    lumora::contained::run(
        [&] {
            try {
                lumora::workbook::read_active_sheet_here(bytes, {100'000, 1'000, 2'000'000});
            } catch (const lumora::workbook::WorkbookError&) {
            }
            return std::string();
        },
        lumora::workbook::READER_LIMITS);
    return 0;
}
