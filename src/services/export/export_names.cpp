#include "services/export/export_names.h"

#include <unicode/uchar.h>

#include "core/pytext.h"

namespace lumora {

namespace {

// Letters and numbers in the general-category sense: u_isalnum would drop letter numbers
// and other numbers ("Ⅻ", "²").
bool kept(char32_t cp) {
    if (cp == U' ' || cp == U'-' || cp == U'_' || cp == U'(' || cp == U')') {
        return true;
    }
    return (U_GET_GC_MASK(static_cast<UChar32>(cp)) & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
}

}  // namespace

std::string safe_export_name(std::string_view board_name) {
    std::u32string name = text::strip(text::to_u32(board_name.empty() ? std::string_view("board") : board_name));
    for (char32_t& cp : name) {
        if (!kept(cp)) {
            cp = U'_';
        }
    }
    return name.empty() ? "board" : text::to_utf8(name);
}

}  // namespace lumora
