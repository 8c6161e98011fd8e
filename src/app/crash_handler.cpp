#include "app/crash_handler.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string_view>
#include <typeinfo>
#include <vector>

#include <cxxabi.h>
#include <execinfo.h>

#include <wx/app.h>
#include <wx/evtloop.h>

#include "services/storage/app_logging.h"

namespace lumora::crash {

namespace {

using namespace std::chrono_literals;

std::string demangle(const char* name) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> plain(
        abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
    return status == 0 && plain ? std::string(plain.get()) : std::string(name);
}

// An error thrown with std::throw_with_nested is a wrapper of the thrown type; name the type.
std::string type_name(const std::type_info& type) {
    std::string name = demangle(type.name());
    constexpr std::string_view wrapper = "std::_Nested_exception<";
    if (name.starts_with(wrapper) && name.ends_with('>')) {
        name = name.substr(wrapper.size(), name.size() - wrapper.size() - 1);
    }
    return name;
}

struct Described {
    std::string type;
    std::string text;
};

// The error and its causes, outermost first.
std::vector<Described> chain_of(const std::exception_ptr& error) {
    std::vector<Described> chain;
    std::exception_ptr current = error;
    while (current) {
        std::exception_ptr cause;
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            chain.push_back({type_name(typeid(e)), e.what()});
            if (const auto* nested = dynamic_cast<const std::nested_exception*>(&e)) {
                cause = nested->nested_ptr();
            }
        } catch (...) {
            const std::type_info* type = abi::__cxa_current_exception_type();
            chain.push_back({type ? type_name(*type) : "unknown error", ""});
        }
        current = cause;
    }
    return chain;
}

std::string line_of(const Described& error) {
    return error.text.empty() ? error.type : error.type + ": " + error.text;
}

// The calls that led here, outermost first, as the handler sees them.
std::string stack_here() {
    void* frames[64];
    const int count = backtrace(frames, 64);
    std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(frames, count),
                                                         &std::free);
    std::string text = "Traceback (most recent call last):\n";
    for (int i = count - 1; i >= 1; --i) {
        std::string symbol = symbols ? symbols.get()[i] : "?";
        // "binary(mangled+0x1f) [0xaddr]": show the function's own name.
        const auto open = symbol.find('(');
        const auto plus = symbol.find('+', open);
        if (open != std::string::npos && plus != std::string::npos && plus > open + 1) {
            const std::string mangled = symbol.substr(open + 1, plus - open - 1);
            symbol = symbol.substr(0, open + 1) + demangle(mangled.c_str()) + symbol.substr(plus);
        }
        text += "  " + symbol + "\n";
    }
    return text;
}

struct Reported {
    std::string type;
    std::string text;
    std::string last_line;
    std::chrono::steady_clock::time_point at;
    long repeats = 0;
};

struct State {
    std::recursive_mutex lock;
    ReportBox box;
    Clock clock;
    std::vector<Reported> recent;
    bool box_open = false;
};

State& state() {
    // Never destroyed: an error may arrive while the process ends.
    static State* s = new State();
    return *s;
}

std::chrono::steady_clock::time_point now(State& s) {
    return s.clock ? s.clock() : std::chrono::steady_clock::now();
}

const Logger& crash_log() { return get_logger("crash"); }

// True when this error was reported less than a minute ago: it is counted instead.
bool counted_as_repeat(State& s, const Described& error, std::chrono::steady_clock::time_point at) {
    for (Reported& r : s.recent) {
        if (r.type == error.type && r.text == error.text && at - r.at < 1min) {
            ++r.repeats;
            return true;
        }
    }
    return false;
}

// Writes the counts of the repeats so far, and forgets reports older than a minute.
void settle_repeats(State& s, std::chrono::steady_clock::time_point at) {
    for (Reported& r : s.recent) {
        if (r.repeats > 0) {
            crash_log().critical("Unhandled exception repeated " + std::to_string(r.repeats) +
                                 " times: " + r.last_line);
            r.repeats = 0;
        }
    }
    std::erase_if(s.recent, [at](const Reported& r) { return at - r.at >= 1min; });
}

void show_box(const std::string& text) {
    State& s = state();
    ReportBox box;
    {
        std::lock_guard guard(s.lock);
        box = s.box;
    }
    try {
        if (box) {
            box(text, BOX_CAPTION);
        }
    } catch (...) {
        // The report is in the log; a box that cannot be shown changes nothing.
    }
    std::lock_guard guard(s.lock);
    s.box_open = false;
}

void offer_box(State& s, const std::string& text) {
    if (s.box_open || !s.box) {
        return;
    }
    s.box_open = true;
    if (wxTheApp && wxEventLoopBase::GetActive()) {
        wxTheApp->CallAfter([text] { show_box(text); });
    } else {
        show_box(text);
    }
}

void on_terminate() {
    if (const std::exception_ptr error = std::current_exception()) {
        unhandled_exception(error);
    }
    std::abort();
}

}  // namespace

void set_report_box(ReportBox box) {
    State& s = state();
    std::lock_guard guard(s.lock);
    s.box = std::move(box);
}

void set_clock(Clock clock) {
    State& s = state();
    std::lock_guard guard(s.lock);
    s.clock = std::move(clock);
}

void reset() {
    State& s = state();
    std::lock_guard guard(s.lock);
    s.recent.clear();
    s.box_open = false;
}

std::string trace_text(const std::exception_ptr& error) {
    const std::vector<Described> chain = chain_of(error);
    std::string text;
    // The causes first, innermost first, as the error they led to comes last.
    for (auto cause = chain.rbegin(); cause + 1 < chain.rend(); ++cause) {
        text += line_of(*cause) + "\n\nThe above exception was the direct cause of the following exception:\n\n";
    }
    text += stack_here();
    if (!chain.empty()) {
        text += line_of(chain.front()) + "\n";
    }
    return text;
}

void unhandled_exception(const std::exception_ptr& error) {
    State& s = state();
    std::lock_guard guard(s.lock);
    const std::vector<Described> chain = chain_of(error);
    const Described outer = chain.empty() ? Described{"unknown error", ""} : chain.front();
    const auto at = now(s);
    if (counted_as_repeat(s, outer, at)) {
        return;
    }
    settle_repeats(s, at);
    const std::string trace = trace_text(error);
    s.recent.push_back({outer.type, outer.text, line_of(outer), at});
    crash_log().critical("Unhandled exception\n" + trace);
    std::fputs(trace.c_str(), stderr);
    offer_box(s, std::string(BOX_LEAD) + "\n\n" + outer.text);
}

bool report_exception_in_main_loop() {
    try {
        throw;
    } catch (...) {
        unhandled_exception(std::current_exception());
    }
    return true;
}

void install() { std::set_terminate(on_terminate); }

}  // namespace lumora::crash
