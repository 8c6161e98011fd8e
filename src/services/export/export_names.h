#pragma once
// File names suggested for exports, made from names the teacher typed.
#include <string>
#include <string_view>

namespace lumora {

// The board name trimmed, every character other than a letter or number of any script (general
// categories L and N), a blank, "-", "_", "(" or ")" replaced by "_"; "board" when nothing is
// left. No extension and no length limit.
std::string safe_export_name(std::string_view board_name);

}  // namespace lumora
