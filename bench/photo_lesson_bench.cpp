// Lessons of phone photos opened through the main window (run under Xvfb, one benchmark a
// process for a true peak):
// - BM_PhotoLessonMainThreadHold: 30 photos of 4000 x 3000 on the first of ten boards, opened,
//   presented (both canvases drawn) and autosaved while they decode, the window's events run
//   until every picture is drawn and the recovery copy written. Counter hold_ms is the longest
//   the main thread was held by one of those steps or one round of events (goal: at most
//   100 ms); within the open, which answers while the file is read, the longest gap between
//   ticks of a 5 ms timer (open_hold_ms). picture_hold_ms is the longest of those a picture
//   could hold (presenting and drawing, the unsaved-work check check_ms, a round of events),
//   split into present_ms (showing the pupil view), present_draw_ms (both canvases drawn right
//   after) and round_ms (the longest round of events with its drawing left out);
//   open_ms the whole open, autosave_ms the tick's own time on the window's thread,
//   idle_autosave_ms the same with no picture decoding and idle_copy_ms until that copy is
//   written, drawn_s (until every picture is drawn) and lesson_mb beside it.
// - BM_PhotoLessonPeakMemory: 200 photos (about 481 MB of lesson), one a board, opened,
//   presented, paged through once and autosaved. Counter peak_rss_mb is the process's peak
//   from just before Open (goal: at most 1.2 GB), and the peaks of each step beside it
//   (open_peak_mb, paging_peak_mb, autosave_peak_mb until the copy is written); lesson_mb the
//   file's size.
// Photos are a few real JPEGs made once, told apart by bytes after their end, which a decoder
// does not read: each is decoded, digested and cached as a picture of its own.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>
#include <wx/app.h>
#include <wx/base64.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/timer.h>

#include "bench_frame.h"
#include "process_memory.h"
#include "services/storage/persistence.h"
#include "ui/main_frame/main_frame.h"
#include "ui/presentation/board_canvas.h"
#include "ui/presentation/presentation_frame.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const fs::path& folder() {
    static const bench::Scratch scratch = [] {
        const fs::path p =
            fs::temp_directory_path() / ("lumora-bench-photos-" + std::to_string(getpid()));
        fs::create_directories(p);
        return bench::Scratch{p};
    }();
    return scratch.path;
}

struct Frame : bench::BenchFrame {
    using BenchFrame::BenchFrame;
    using MainFrame::autosave_timer;
    using MainFrame::document_state;
    using MainFrame::lesson;
    using MainFrame::on_autosave;
    using MainFrame::present_next;
    using MainFrame::presentation;
    using MainFrame::preview;
};

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A photo-like JPEG: smooth light with grain, so that it compresses as a photograph does.
std::string photo_jpeg(int width, int height, int seed) {
    bench::start_wx_once();
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG)) {
        wxInitAllImageHandlers();
    }
    wxImage image(width, height);
    unsigned char* p = image.GetData();
    unsigned state = 2463534242u + static_cast<unsigned>(seed);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            const int grain = static_cast<int>(state % 24);
            *p++ = static_cast<unsigned char>(std::min(255, x * 200 / width + grain));
            *p++ = static_cast<unsigned char>(std::min(255, y * 200 / height + grain));
            *p++ = static_cast<unsigned char>(std::min(255, (x + y + seed * 40) % 200 + grain));
        }
    }
    image.SetOption(wxIMAGE_OPTION_QUALITY, 90);
    wxMemoryOutputStream out;
    if (!image.SaveFile(out, wxBITMAP_TYPE_JPEG)) {
        std::abort();
    }
    std::string bytes(out.GetSize(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

// count photos from a few made ones, each told apart by its own trailing bytes; per_board on
// each board from the first, then blank boards up to boards.
std::string photo_lesson(const char* name, int count, int per_board, int boards, int width,
                         int height) {
    std::vector<std::string> made;
    for (int s = 0; s < 4; ++s) {
        made.push_back(photo_jpeg(width, height, s));
    }
    std::vector<BoardPtr> list;
    for (int b = 0; b < boards; ++b) {
        list.push_back(std::make_shared<Board>(std::vector<ComponentPtr>{},
                                               "Board " + std::to_string(b + 1)));
    }
    const int side = std::max(1, static_cast<int>(std::ceil(std::sqrt(per_board))));
    for (int i = 0; i < count; ++i) {
        std::string bytes = made[static_cast<std::size_t>(i) % made.size()] +
                            "photo " + std::to_string(i);
        const int slot = i % per_board;
        Fields named{{"x", (slot % side) / double(side)}, {"y", (slot / side) / double(side)},
                     {"width", 0.95 / side}, {"height", 0.95 / side},
                     {"source_name", "IMG_" + std::to_string(i) + ".jpg"}};
        list[static_cast<std::size_t>(i / per_board)]->add(std::make_shared<ImageComponent>(
            wxBase64Encode(bytes.data(), bytes.size()).utf8_string(),
            "Photo " + std::to_string(i + 1), named));
    }
    const std::string file = (folder() / name).string();
    save_lesson(Lesson(std::move(list), "Photos"), file);
    return file;
}

// The autosave runs when the benchmark says, not every 30 s in the middle of what is timed.
Frame* opening_frame(const std::string& path) {
    auto prompter = std::make_shared<bench::AnsweringPrompter>();
    prompter->path = path;
    MainFrameSeams seams;
    seams.prompter = prompter;
    auto* frame = bench::new_frame<Frame>(std::move(seams));
    frame->autosave_timer->Stop();
    return frame;
}

void draw_canvases(Frame* frame) {
    for (BoardCanvas* canvas : {frame->preview, frame->presentation->canvas}) {
        const wxSize size = canvas->GetClientSize();
        wxBitmap surface(size, 24);
        wxMemoryDC dc(surface);
        canvas->render_board(dc, size);
    }
}

bool preparing(Frame* frame) {
    return frame->preview->preparing_pictures() ||
           frame->presentation->canvas->preparing_pictures();
}

void autosave(Frame* frame) {
    wxTimerEvent tick(*frame->autosave_timer);
    frame->on_autosave(tick);
}

// The window's events run until the autosave's writer has reported its copy; the longest round.
double until_copy_written(Frame* frame) {
    double longest = 0;
    while (frame->recovery_copy_pending()) {
        const auto step = Clock::now();
        wxTheApp->ProcessPendingEvents();
        wxYield();
        longest = std::max(longest, ms_since(step));
        usleep(2000);
    }
    return longest;
}

// Ticks every few milliseconds while the window's thread answers; the longest gap between two
// ticks (or since the last) is the longest the thread was held meanwhile.
class Heartbeat : public wxTimer {
public:
    Heartbeat() : last_(Clock::now()) { Start(5); }
    void Notify() override { beat(); }
    double longest() {
        beat();
        return longest_;
    }

private:
    void beat() {
        longest_ = std::max(longest_, ms_since(last_));
        last_ = Clock::now();
    }
    Clock::time_point last_;
    double longest_ = 0;
};

void BM_PhotoLessonMainThreadHold(benchmark::State& state) {
    const std::string path = photo_lesson("thirty.json", 30, 30, 10, 4000, 3000);
    Frame* frame = opening_frame(path);
    double hold = 0, picture_hold = 0, check_ms = 0, open_ms = 0, open_hold = 0;
    double autosave_ms = 0, idle_autosave_ms = 0, idle_copy_ms = 0, drawn_s = 0;
    double present_ms = 0, present_draw_ms = 0, round_ms = 0;
    for (auto _ : state) {
        hold = 0;
        picture_hold = 0;
        round_ms = 0;
        const auto begun = Clock::now();
        auto step = Clock::now();
        wxCommandEvent event(wxEVT_MENU);
        {
            Heartbeat heartbeat;
            frame->on_open(event);
            open_ms = ms_since(step);
            open_hold = heartbeat.longest();
        }
        hold = std::max(hold, open_hold);
        step = Clock::now();
        frame->on_present(event);
        present_ms = ms_since(step);
        draw_canvases(frame);
        present_draw_ms = ms_since(step) - present_ms;
        hold = std::max(hold, ms_since(step));
        picture_hold = std::max(picture_hold, ms_since(step));
        // The teacher changes a later board; the unsaved-work check (of the autosave, New,
        // Open and Close) and the autosave come while the photos decode.
        frame->lesson->boards[5]->name = "Changed";
        step = Clock::now();
        benchmark::DoNotOptimize(frame->document_state->is_dirty(*frame->lesson));
        check_ms = ms_since(step);
        hold = std::max(hold, check_ms);
        picture_hold = std::max(picture_hold, check_ms);
        step = Clock::now();
        autosave(frame);
        autosave_ms = ms_since(step);
        hold = std::max(hold, autosave_ms);
        while (preparing(frame) || frame->recovery_copy_pending()) {
            step = Clock::now();
            wxTheApp->ProcessPendingEvents();
            wxYield();
            round_ms = std::max(round_ms, ms_since(step));
            draw_canvases(frame);
            hold = std::max(hold, ms_since(step));
            picture_hold = std::max(picture_hold, ms_since(step));
            usleep(2000);
        }
        drawn_s = ms_since(begun) / 1000;
        // The same autosave with no picture being decoded: what the copy itself costs.
        frame->lesson->boards[6]->name = "Changed again";
        step = Clock::now();
        autosave(frame);
        idle_autosave_ms = ms_since(step);
        hold = std::max(hold, until_copy_written(frame));
        idle_copy_ms = ms_since(step);
        frame->on_present(event);  // the pupil view hidden again
        wxYield();
    }
    state.counters["hold_ms"] = hold;
    state.counters["picture_hold_ms"] = picture_hold;
    state.counters["present_ms"] = present_ms;
    state.counters["present_draw_ms"] = present_draw_ms;
    state.counters["round_ms"] = round_ms;
    state.counters["check_ms"] = check_ms;
    state.counters["open_ms"] = open_ms;
    state.counters["open_hold_ms"] = open_hold;
    state.counters["autosave_ms"] = autosave_ms;
    state.counters["idle_autosave_ms"] = idle_autosave_ms;
    state.counters["idle_copy_ms"] = idle_copy_ms;
    state.counters["drawn_s"] = drawn_s;
    std::error_code ec;
    state.counters["lesson_mb"] = static_cast<double>(fs::file_size(path, ec)) / (1 << 20);
    bench::destroy(frame);
}
BENCHMARK(BM_PhotoLessonMainThreadHold)->Unit(benchmark::kSecond)->Iterations(1);

void BM_PhotoLessonPeakMemory(benchmark::State& state) {
    const std::string path = photo_lesson("two-hundred.json", 200, 1, 200, 2880, 2160);
    Frame* frame = opening_frame(path);
    double peak = 0, before = 0, open_peak = 0, paging_peak = 0, autosave_peak = 0;
    // The peak starts again from the present size, so that each step's own peak is seen.
    const auto restart_peak = [] { std::ofstream("/proc/self/clear_refs") << "5"; };
    for (auto _ : state) {
        before = bench::status_mb("VmRSS:");
        restart_peak();
        wxCommandEvent event(wxEVT_MENU);
        frame->on_open(event);
        open_peak = bench::status_mb("VmHWM:");
        peak = std::max(peak, open_peak);
        restart_peak();
        frame->on_present(event);
        for (std::size_t b = 0; b < frame->lesson->boards.size(); ++b) {
            draw_canvases(frame);
            while (preparing(frame)) {
                wxTheApp->ProcessPendingEvents();
                wxYield();
                usleep(1000);
            }
            draw_canvases(frame);
            frame->present_next();
            wxYield();
        }
        paging_peak = bench::status_mb("VmHWM:");
        peak = std::max(peak, paging_peak);
        restart_peak();
        frame->lesson->boards[5]->name = "Changed";
        autosave(frame);
        until_copy_written(frame);
        autosave_peak = bench::status_mb("VmHWM:");
        peak = std::max(peak, autosave_peak);
    }
    state.counters["peak_rss_mb"] = peak;
    state.counters["open_peak_mb"] = open_peak;
    state.counters["paging_peak_mb"] = paging_peak;
    state.counters["autosave_peak_mb"] = autosave_peak;
    state.counters["rss_before_mb"] = before;
    std::error_code ec;
    state.counters["lesson_mb"] = static_cast<double>(fs::file_size(path, ec)) / (1 << 20);
    bench::destroy(frame);
}
BENCHMARK(BM_PhotoLessonPeakMemory)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace lumora
