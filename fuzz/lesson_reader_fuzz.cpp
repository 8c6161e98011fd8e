// Arbitrary bytes through the whole opening road: JSON, raw checks, the dictionary form and
// the integrity gate. Any outcome but a lesson or a LessonFileError is a fault.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "services/storage/persistence.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        lumora::lesson_from_document(lumora::read_json_bytes(bytes));
    } catch (const lumora::LessonFileError&) {
    }
    return 0;
}
