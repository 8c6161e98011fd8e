/*
 * Feeds exceptions to the crash handler, both by direct calls and through a wxWidgets event loop,
 * and checks what comes out: the log file, the report box and the trace text. The handler's box,
 * clock and remembered reports are shared by the whole process, so the fixture resets them around
 * each test and swaps the box for a recorder. Tests that look for a record call
 * configure_logging() on the fixture's folder before they report. The trace tests need functions
 * that keep their own stack frames, and part of what they expect depends on how the program was
 * built.
 */
#include "app/crash_handler.h"

#include <elf.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include "core/errors.h"
#include "services/storage/app_logging.h"
#include "support/test_env.h"

namespace lumora::testing {
namespace {

struct Box {
    std::string text;
    std::string caption;
};

// The recorder installed in SetUp() holds a pointer to this fixture, so it must not outlive it.
// TearDown() runs before the fixture is destroyed and removes the recorder there.
struct CrashHandlerTest : ::testing::Test {
    std::vector<Box> boxes;
    std::filesystem::path logs = make_temp_dir("crashlogs");

    void SetUp() override {
        // Two tests report ValueError("paint fault"), so a report remembered from one could turn
        // the other's first report into a mere repeat.
        crash::reset();
        crash::set_report_box(
            [this](const std::string& text, const std::string& caption) { boxes.push_back({text, caption}); });
    }
    void TearDown() override {
        crash::set_report_box({});
        // A test's clock refers to a local of the test body, which is gone by now, so the clock is
        // dropped before crash::reset() is called.
        crash::set_clock({});
        crash::reset();
        // Only the paint test sets this hook. It is emptied here so that an assertion ending that
        // test early cannot leave it set for the next one.
        main_loop_exception_handler = {};
    }
    std::string log_text() const { return read_file(logs / "lumora.log"); }
    // The search resumes one character after each hit, so overlapping matches count: "aa" occurs
    // twice in "aaa".
    static std::size_t count(const std::string& text, const std::string& part) {
        std::size_t n = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
            ++n;
        }
        return n;
    }
};

TEST_F(CrashHandlerTest, ReportsTheErrorInTheLogAndInABox) {
    configure_logging(logs.string());
    crash::unhandled_exception(std::make_exception_ptr(ValueError("boom")));

    // The file is read as soon as the call returns, so the record must have reached the disk by
    // then.
    const std::string log = log_text();
    // The line feed in the pattern matters: it keeps out the "Unhandled exception repeated N
    // times" line, which has the same start.
    EXPECT_EQ(count(log, "CRITICAL crash: Unhandled exception\n"), 1u) << log;
    EXPECT_NE(log.find("Traceback (most recent call last):\n"), std::string::npos);
    // The record's last line is the error's type and text.
    EXPECT_TRUE(log.ends_with("lumora::ValueError: boom\n\n")) << log;
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "Lumora hit an unexpected error. The traceback has been written to the application "
              "log.\n\nboom");
    EXPECT_EQ(boxes[0].caption, "Unexpected error");
}

TEST_F(CrashHandlerTest, AnErrorWithoutTextEndsTheBoxInTheTwoLineFeeds) {
    configure_logging(logs.string());
    crash::unhandled_exception(std::make_exception_ptr(ValueError("")));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.ends_with("application log.\n\n"));
    // With no text the type stands alone, without the ": " that otherwise joins the two.
    EXPECT_TRUE(log_text().ends_with("lumora::ValueError\n\n"));
}

TEST_F(CrashHandlerTest, BeforeLoggingIsSetUpTheBoxStillShowsAndNoRecordIsWritten) {
    crash::unhandled_exception(std::make_exception_ptr(ValueError("early")));
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(logs / "lumora.log"));
}

TEST_F(CrashHandlerTest, NestedCausesComeFirstInnermostFirst) {
    configure_logging(logs.string());
    std::exception_ptr error;
    try {
        try {
            throw ValueError("disk full");
        } catch (...) {
            // This stores the ValueError being handled inside the new error, so it has to be
            // called within the catch block.
            std::throw_with_nested(LessonFileError("Could not save"));
        }
    } catch (...) {
        error = std::current_exception();
    }
    const std::string trace = crash::trace_text(error);
    // The outer error is passed in, yet the text opens with the inner one, and with its type line
    // directly: no traceback header or frames come before a cause.
    EXPECT_TRUE(trace.starts_with("lumora::ValueError: disk full\n\nThe above exception was the "
                                  "direct cause of the following exception:\n\n"))
        << trace;
    EXPECT_TRUE(trace.ends_with("lumora::LessonFileError: Could not save\n")) << trace;
}

// Whether this test program carries line tables (a .debug_line section), from which alone a
// report can name a file and line.
bool built_with_line_tables() {
    // Walks the program's own ELF file: the header locates the section table, one section of that
    // table holds the names, and each section gives its name as an offset into it. A read that
    // fails returns false, which skips the test instead of failing it.
    std::ifstream exe("/proc/self/exe", std::ios::binary);
    Elf64_Ehdr header{};
    // The table is read below as an array of Elf64_Shdr, so entries of another size, such as the
    // 40 bytes of 32-bit ELF against 64 here, would be misread.
    if (!exe.read(reinterpret_cast<char*>(&header), sizeof header) || header.e_shentsize != sizeof(Elf64_Shdr)) {
        return false;
    }
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    exe.seekg(static_cast<std::streamoff>(header.e_shoff));
    // The index of the name section is checked here because it is used unchecked just below.
    if (sections.empty() || header.e_shstrndx >= sections.size() ||
        !exe.read(reinterpret_cast<char*>(sections.data()),
                  static_cast<std::streamsize>(sections.size() * sizeof(Elf64_Shdr)))) {
        return false;
    }
    const Elf64_Shdr& names = sections[header.e_shstrndx];
    std::string table(names.sh_size, '\0');
    exe.seekg(static_cast<std::streamoff>(names.sh_offset));
    if (!exe.read(table.data(), static_cast<std::streamsize>(table.size()))) return false;
    for (const Elf64_Shdr& section : sections) {
        // The bound keeps the pointer inside the table, and c_str() guarantees a closing null even
        // if the last name in the file has none.
        if (section.sh_name < table.size() && std::string(table.c_str() + section.sh_name) == ".debug_line") {
            return true;
        }
    }
    return false;
}

// Inlined into its caller, the function would have no frame of its own for the report to name.
[[gnu::noinline]] void refuse_the_lesson() { throw LessonFileError("The lesson is damaged."); }

[[gnu::noinline]] std::string read_the_fifth_cell(const std::vector<std::string>& cells) {
    return cells.at(4);  // thrown inside the C++ library
}

TEST_F(CrashHandlerTest, TheReportNamesTheFunctionThatThrewItsFileAndLine) {
    if (!built_with_line_tables()) {
        GTEST_SKIP() << "This build has no line information (compiled without -g), so no report "
                        "can name a file and line.";
    }
    // By the time this returns, the stack of the throw is gone, so the trace must come from frames
    // recorded when the error was thrown. The null pointer is returned only if the call did not
    // throw.
    const auto caught = [](const auto& call) {
        try {
            call();
        } catch (...) {
            return std::current_exception();
        }
        return std::exception_ptr();
    };
    // Reported after the stack was unwound, as the main loop reports.
    const std::string ours = crash::trace_text(caught([] { refuse_the_lesson(); }));
    EXPECT_NE(ours.find("crash_handler_test.cpp\", line "), std::string::npos) << ours;
    EXPECT_NE(ours.find(", in lumora::testing::(anonymous namespace)::refuse_the_lesson()\n"),
              std::string::npos)
        << ours;
    EXPECT_TRUE(ours.ends_with("lumora::LessonFileError: The lesson is damaged.\n")) << ours;

    const std::string library = crash::trace_text(caught([] { read_the_fifth_cell({"a"}); }));
    EXPECT_NE(library.find("in lumora::testing::(anonymous namespace)::read_the_fifth_cell("),
              std::string::npos)
        << library;
    // The wording is that of libstdc++, so this check is tied to that standard library.
    EXPECT_TRUE(library.ends_with("std::out_of_range: vector::_M_range_check: __n (which is 4) >= "
                                  "this->size() (which is 1)\n"))
        << library;
    // The frames run outermost first: the test body before the function that threw.
    EXPECT_LT(library.find("TheReportNamesTheFunctionThatThrewItsFileAndLine"),
              library.find("read_the_fifth_cell"));
}

TEST_F(CrashHandlerTest, AnErrorNeverThrownIsReportedWithTheStackOfTheReport) {
    try {
        refuse_the_lesson();
    } catch (...) {
        // Its object is freed here: the next error may take its address.
    }
    // If recorded frames were matched by address alone, this error could inherit the stack of the
    // freed one and falsely name refuse_the_lesson().
    const std::string trace = crash::trace_text(std::make_exception_ptr(LessonFileError("x")));
    EXPECT_EQ(trace.find("refuse_the_lesson"), std::string::npos) << trace;
    EXPECT_NE(trace.find("in lumora::crash::trace_text"), std::string::npos) << trace;
}

TEST_F(CrashHandlerTest, ARepeatWithinAMinuteIsCountedAndWrittenBeforeTheNextReport) {
    configure_logging(logs.string());
    auto now = std::chrono::steady_clock::now();
    // The lambda reads the local by reference, so adding to it moves the handler's time without
    // any waiting.
    crash::set_clock([&now] { return now; });
    // Each call builds a new exception, so the repeats share type and text but are not one object.
    const auto fault = [] { return std::make_exception_ptr(ValueError("paint fault")); };

    crash::unhandled_exception(fault());
    now += std::chrono::seconds(30);
    crash::unhandled_exception(fault());
    crash::unhandled_exception(fault());
    // Without a line feed the pattern would also match a "repeated" line, so a count of one shows
    // that the repeats have left nothing in the log yet.
    EXPECT_EQ(count(log_text(), "Unhandled exception"), 1u);

    crash::unhandled_exception(std::make_exception_ptr(TypeError("other")));
    const std::string log = log_text();
    EXPECT_NE(log.find("CRITICAL crash: Unhandled exception repeated 2 times: lumora::ValueError: "
                       "paint fault\n"),
              std::string::npos)
        << log;
    // The repeats came before the next report.
    EXPECT_LT(log.find("repeated 2 times"), log.find("lumora::TypeError: other"));

    // This is 91 seconds after the first report and 61 after the last repeat, so the minute is
    // over from either point. The full records are then the first fault, the TypeError and this
    // one: three, with a box for each.
    now += std::chrono::seconds(61);
    crash::unhandled_exception(fault());
    EXPECT_EQ(count(log_text(), "CRITICAL crash: Unhandled exception\n"), 3u);
    EXPECT_EQ(boxes.size(), 3u);
}

// A window whose every paint throws, as a broken drawing routine would.
class FaultyWindow : public wxFrame {
public:
    FaultyWindow() : wxFrame(nullptr, wxID_ANY, "Faulty", wxDefaultPosition, wxSize(200, 150)) {
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxPaintDC dc(this);
            // Counted before draw() throws, so failed paints are included.
            ++paints;
            draw();
        });
    }
    [[gnu::noinline]] void draw() { throw ValueError("paint fault"); }
    int paints = 0;
};

TEST_F(CrashHandlerTest, APaintThatAlwaysThrowsGivesOneBoxAndOneFullRecord) {
    configure_logging(logs.string());
    main_loop_exception_handler = crash::report_exception_in_main_loop;
    auto* window = new FaultyWindow();
    window->Show();

    // Repaints until the box was shown and three more paints threw after it, however slowly
    // a loaded machine paints (the time limit only ends a test that would never get there).
    wxGUIEventLoop loop;
    wxTimer repaint;
    // Minus one means that no box has been seen yet. If the box is noticed when one paint has run,
    // the loop goes on until the count reaches four.
    int paints_at_box = -1;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    repaint.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (paints_at_box < 0 && !boxes.empty()) {
            paints_at_box = window->paints;
        }
        if ((paints_at_box >= 0 && window->paints >= paints_at_box + 3) ||
            std::chrono::steady_clock::now() > give_up) {
            loop.Exit();
            return;
        }
        // Refresh() only marks the window as needing a repaint; the paint itself comes from the
        // loop after this handler returns.
        window->Refresh();
    });
    repaint.Start(20);
    loop.Run();
    repaint.Stop();

    // Still minus one if the time limit ended the loop before a box was shown.
    ASSERT_GE(paints_at_box, 1);
    EXPECT_GE(window->paints, paints_at_box + 3);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(count(log_text(), "CRITICAL crash: Unhandled exception\n"), 1u);
    // The later faults are held as a count until another report is written, and none follows here.
    EXPECT_EQ(count(log_text(), "repeated"), 0u);
    // The paint handler that threw is named, though the toolkit caught the error.
    EXPECT_NE(log_text().find(", in lumora::testing::(anonymous namespace)::FaultyWindow::draw()\n"
                              "lumora::ValueError: paint fault\n"),
              std::string::npos)
        << log_text();
    window->Destroy();
}

}  // namespace
}  // namespace lumora::testing
