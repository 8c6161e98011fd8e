#pragma once
// The large lessons the benchmarks share.
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "components/components.h"
#include "core/memory.h"

namespace lumora {

// Boards (200 unless asked) of 20 components taken in turn from mix, and images of image_bytes
// of base64 each on the first boards.
inline Lesson generated_lesson(std::span<const Fields> mix, int images, std::size_t image_bytes,
                               int board_count = 200) {
    keep_freed_memory_for_reuse();  // as the program does at start
    std::vector<BoardPtr> boards;
    for (int b = 0; b < board_count; ++b) {
        Fields comps = Fields::array();
        for (int c = 0; c < 20; ++c) {
            comps.push_back(mix[static_cast<std::size_t>(b + c) % mix.size()]);
        }
        boards.push_back(Board::from_dict(
            {{"name", "Board " + std::to_string(b + 1)}, {"components", comps}}));
    }
    static const char ALPHABET[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < images; ++i) {
        std::string data(image_bytes, 'A');
        for (std::size_t k = 0; k < data.size(); ++k) {
            data[k] = ALPHABET[(k * 7 + static_cast<std::size_t>(i) * 13 + k / 97) % 64];
        }
        boards[static_cast<std::size_t>(i)]->add(std::make_shared<ImageComponent>(std::move(data)));
    }
    return Lesson(std::move(boards), "Big");
}

// 200 boards (unless asked) of 20 mixed components and 20 images of 1.5 MB of base64 each:
// about 35 MB at 200 boards.
inline Lesson image_lesson(int board_count = 200) {
    static const Fields mix[] = {
        {{"kind", "text"}, {"text", "What did you learn today?"},
         {"spans", {{{"start", 0}, {"end", 4}, {"bold", true}}}}},
        {{"kind", "table"}, {"rows", Fields::array({Fields::array({"a", "b", "c"}),
                                                    Fields::array({"1", "2", "3"})})}},
        {{"kind", "timer"}, {"alert_seconds", {60, 30}}},
        {{"kind", "question"}},
        {{"kind", "list"}, {"items", {"one", "two", "three"}}},
        {{"kind", "clock"}},
        {{"kind", "scoreboard"}},
        {{"kind", "random_picker"}, {"names", {"Ada", "Grace", "Alan"}}},
    };
    return generated_lesson(mix, 20, 1536 * 1024, board_count);
}

}  // namespace lumora
