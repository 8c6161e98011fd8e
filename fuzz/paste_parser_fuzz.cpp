// Arbitrary clipboard text through the pasted-table parser: a rectangle within the caps, or
// the spoken refusal. Anything else is a fault.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/errors.h"
#include "services/tables/table_files.h"
#include "services/tables/tabular_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const lumora::Matrix matrix = lumora::parse_tabular_text(text);
        const std::size_t width = matrix.empty() ? 0 : matrix.front().size();
        for (const auto& row : matrix) {
            if (row.size() != width) __builtin_trap();
        }
        if (matrix.size() > lumora::MAX_IMPORT_ROWS || width > lumora::MAX_IMPORT_COLUMNS ||
            matrix.size() * width > lumora::MAX_IMPORT_CELLS) {
            __builtin_trap();
        }
    } catch (const lumora::ValueError&) {
    }
    return 0;
}
