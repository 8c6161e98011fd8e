#pragma once
// Large tables as teachers bring them (a year's marks, a register): the rows, a CSV file of
// them, a lesson holding one, and the main window's two canvases drawn as they paint.
#include <cstddef>
#include <ctime>
#include <memory>
#include <string>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>

#include "bench_frame.h"
#include "components/components.h"
#include "ui/main_frame/main_frame.h"
#include "ui/presentation/board_canvas.h"
#include "ui/presentation/presentation_frame.h"

namespace lumora::bench {

// rows × columns cells, every one a text of its own, the first row a heading.
inline TableRows numbered_rows(std::size_t rows, std::size_t columns) {
    TableRows out(rows);
    for (std::size_t r = 0; r < rows; ++r) {
        out[r].reserve(columns);
        for (std::size_t c = 0; c < columns; ++c) {
            out[r].push_back(r == 0 ? "Column " + std::to_string(c + 1)
                                    : "R" + std::to_string(r) + " C" + std::to_string(c + 1));
        }
    }
    return out;
}

inline std::shared_ptr<TableComponent> board_table(TableRows rows) {
    return std::make_shared<TableComponent>(
        std::move(rows),
        Fields{{"x", 0.05}, {"y", 0.05}, {"width", 0.9}, {"height", 0.9}, {"font_size", 18}});
}

// The main window with the pupil view and the canvases in reach.
struct TableFrame : BenchFrame {
    using BenchFrame::BenchFrame;

    // Both canvases painted as the window would paint them now, at their own sizes.
    void draw_both() {
        for (BoardCanvas* canvas : {static_cast<BoardCanvas*>(preview),
                                    presentation ? presentation->canvas : nullptr}) {
            if (!canvas) continue;
            const wxSize size = canvas->GetClientSize();
            wxBitmap surface(size, 24);
            wxMemoryDC dc(surface);
            canvas->render_board(dc, size);
        }
    }
};

inline TableFrame* new_table_frame(MainFrameSeams seams = {}) {
    start_wx_once();
    fresh_data_folder();
    seams.speech_output = {};
    auto* frame = new TableFrame(std::move(seams));
    frame->Show();
    wxYield();
    return frame;
}

inline double cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

}  // namespace lumora::bench
