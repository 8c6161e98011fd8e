#pragma once
// The one handler of errors that nothing else caught: it writes the whole report to the
// application log on the "crash" logger, tells the teacher in a box that the trace is there,
// and lets the program go on where the toolkit can go on.
//
// C++ keeps no trace with an error, so every throw records the calls that led to it: the report
// carries the nested causes (innermost first), the stack where the error was thrown (where the
// handler runs, for an error never thrown), each call named with its function, source file and
// line, and last the error's type and text. A fault that
// repeats (a paint that always throws, ten times a second) is reported once a minute: the
// repeats are counted and written as one record before the next report.
#include <chrono>
#include <exception>
#include <functional>
#include <string>

namespace lumora::crash {

// The first words of the box; the error's text follows after two line feeds.
inline constexpr const char* BOX_LEAD =
    "Lumora hit an unexpected error. The traceback has been written to the application log.";
inline constexpr const char* BOX_CAPTION = "Unexpected error";

// Shows the report box (no parent, OK button, error icon). The program installs the real one;
// without one, no box is shown.
using ReportBox = std::function<void(const std::string& text, const std::string& caption)>;
void set_report_box(ReportBox box);

using Clock = std::function<std::chrono::steady_clock::time_point()>;
// Tests give the report limit a clock of their own; an empty one restores the real clock.
void set_clock(Clock clock);
// Forgets what was reported (tests).
void reset();

// The report of one error: the causes, the stack, then "type: text", each line ending in a
// line feed.
std::string trace_text(const std::exception_ptr& error);

// Reports the error. While an event loop runs the box is queued to run after the current
// event, so no modal loop starts inside a paint; at most one box is open at a time.
void unhandled_exception(const std::exception_ptr& error);

// For the application's OnExceptionInMainLoop: reports the error being handled and answers
// true, so the loop goes on.
bool report_exception_in_main_loop();

// Installs the handler for errors that leave everything, before the application object exists.
void install();

}  // namespace lumora::crash
