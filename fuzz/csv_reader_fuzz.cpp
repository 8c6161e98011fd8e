// Arbitrary bytes through the CSV reader as a table file's import reads it: the records, under
// the caps of columns, rows and cells. Any outcome but records or a refusal is a fault.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "services/tables/csv.h"
#include "services/tables/table_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t rows = 0;
    std::size_t width = 0;
    try {
        lumora::csv::read_records(
            text, ',',
            [&](lumora::csv::Record&& record) {
                if (record.size() > lumora::MAX_IMPORT_COLUMNS) __builtin_trap();
                width = std::max(width, record.size());
                if (++rows * width > lumora::MAX_IMPORT_CELLS) throw lumora::csv::TooManyFields();
            },
            lumora::MAX_IMPORT_COLUMNS);
    } catch (const lumora::csv::TooManyFields&) {
    }
    return 0;
}
