#include "app/crash_handler.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include <backtrace.h>
#include <cxxabi.h>
#include <dlfcn.h>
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
    const void* object = nullptr;  // the thrown object, when it can be had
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
            chain.push_back({type_name(typeid(e)), e.what(), dynamic_cast<const void*>(&e)});
            if (const auto* nested = dynamic_cast<const std::nested_exception*>(&e)) {
                cause = nested->nested_ptr();
            }
        } catch (...) {
            const std::type_info* type = abi::__cxa_current_exception_type();
            chain.push_back({type ? type_name(*type) : "unknown error", "", nullptr});
        }
        current = cause;
    }
    return chain;
}

std::string line_of(const Described& error) {
    return error.text.empty() ? error.type : error.type + ": " + error.text;
}

// ---- Where errors were thrown -------------------------------------------------------------
// Every throw passes through __cxa_throw (below), which keeps the calls that led to it for the
// last few thrown objects, so a report made after the stack was unwound still names the
// function that threw.

constexpr int MAX_FRAMES = 64;

struct ThrowSite {
    const void* object = nullptr;
    int count = 0;
    std::array<void*, MAX_FRAMES> frames{};
};

struct ThrowSites {
    std::atomic_flag busy;  // a spin lock: nothing here may throw or wait on a mutex
    std::array<ThrowSite, 16> sites;
    std::size_t next = 0;
};

// Held without the heap, so a throw when the memory has run out (a std::bad_alloc) is kept
// like any other; nothing to destroy at exit, where throws may still come.
static_assert(std::is_trivially_destructible_v<ThrowSites>);

ThrowSites& throw_sites() {
    static ThrowSites t;
    return t;
}

struct SpinLock {
    std::atomic_flag& flag;
    explicit SpinLock(std::atomic_flag& f) : flag(f) {
        while (flag.test_and_set(std::memory_order_acquire)) {
        }
    }
    ~SpinLock() { flag.clear(std::memory_order_release); }
};

// The calls of the stack where it is called, innermost first, less its own frame and `skip`
// more.
[[gnu::noinline]] int frames_here(void** frames, int skip) {
    void* all[MAX_FRAMES + 8];
    const int count = backtrace(all, MAX_FRAMES + 8);
    const int first = std::min(count, 1 + skip);
    const int kept = std::min(count - first, MAX_FRAMES);
    std::copy(all + first, all + first + kept, frames);
    return kept;
}

// The first backtrace loads the unwinder's library, which needs memory: loaded at start-up, it
// is there when a throw comes from memory that has run out.
[[maybe_unused]] const bool UNWINDER_LOADED = [] {
    void* frame[1];
    return backtrace(frame, 1) >= 0;
}();

[[gnu::noinline]] void remember_throw(const void* object) noexcept {
    ThrowSite site;
    site.object = object;
    site.count = frames_here(site.frames.data(), 2);  // this function and __cxa_throw
    ThrowSites& t = throw_sites();
    SpinLock lock(t.busy);
    t.sites[t.next] = site;
    t.next = (t.next + 1) % t.sites.size();
}

void forget_throw(const void* object) noexcept {
    ThrowSites& t = throw_sites();
    SpinLock lock(t.busy);
    for (ThrowSite& site : t.sites) {
        if (site.object == object) {
            site.object = nullptr;
        }
    }
}

// The calls that led to the throw of this object, innermost first; none when it was not
// thrown (made by std::make_exception_ptr, say) or too long ago.
std::vector<void*> thrown_from(const void* object) {
    ThrowSites& t = throw_sites();
    SpinLock lock(t.busy);
    // Newest first: an address may have been used by an earlier object.
    for (std::size_t k = 1; k <= t.sites.size(); ++k) {
        const ThrowSite& site = t.sites[(t.next + t.sites.size() - k) % t.sites.size()];
        if (object && site.object == object) {
            return {site.frames.begin(), site.frames.begin() + site.count};
        }
    }
    return {};
}

// ---- Naming the calls -----------------------------------------------------------------------

backtrace_state* symbols() {
    // Made once, on the first report; it reads the debug information of the program and of the
    // libraries it loaded.
    static backtrace_state* state = backtrace_create_state(
        nullptr, 1, [](void*, const char*, int) {}, nullptr);
    return state;
}

std::string module_of(const void* pc, std::uintptr_t& offset) {
    Dl_info info{};
    if (dladdr(pc, &info) == 0 || !info.dli_fname) {
        offset = reinterpret_cast<std::uintptr_t>(pc);
        return "?";
    }
    offset = reinterpret_cast<std::uintptr_t>(pc) - reinterpret_cast<std::uintptr_t>(info.dli_fbase);
    return info.dli_fname;
}

struct SourcePlace {
    std::string file;
    int line = 0;
    std::string function;
};

// A function's name without the marks of the compiler's copies of it (" [clone .cold]").
std::string without_clones(std::string name) {
    for (auto at = name.find(" [clone "); at != std::string::npos; at = name.find(" [clone ", at)) {
        const auto end = name.find(']', at);
        name.erase(at, end == std::string::npos ? std::string::npos : end - at + 1);
    }
    return name;
}

// The symbol of the function holding pc, demangled; empty when there is none.
std::string symbol_at(backtrace_state* state, std::uintptr_t pc) {
    std::string name;
    backtrace_syminfo(
        state, pc,
        [](void* data, std::uintptr_t, const char* symbol, std::uintptr_t, std::uintptr_t) {
            if (symbol) {
                *static_cast<std::string*>(data) = symbol;
            }
        },
        [](void*, const char*, int) {}, &name);
    return name.empty() ? name : without_clones(demangle(name.c_str()));
}

// One call as lines, innermost first (an inlined call before the function it was inlined in):
// "File "<source>", line <n>, in <function>" where the debug information has it, else the
// module and the function's symbol, else the module and the offset in it.
std::vector<std::string> describe_frame(void* return_address) {
    // A return address lies after its call: the call is one byte before it.
    const std::uintptr_t pc = reinterpret_cast<std::uintptr_t>(return_address) - 1;
    backtrace_state* state = symbols();
    std::vector<SourcePlace> places;
    if (state) {
        backtrace_pcinfo(
            state, pc,
            [](void* data, std::uintptr_t, const char* file, int line, const char* function) {
                if (file) {
                    static_cast<std::vector<SourcePlace>*>(data)->push_back(
                        {file, line, function ? demangle(function) : "?"});
                }
                return 0;
            },
            [](void*, const char*, int) {}, &places);
    }
    // The debug information names a function by its own name only ("operator()"); the symbol
    // table gives the whole name of the function that holds the call.
    const std::string symbol = state ? symbol_at(state, pc) : std::string();
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < places.size(); ++i) {
        const SourcePlace& p = places[i];
        const bool holder = i + 1 == places.size();
        lines.push_back("File \"" + p.file + "\", line " + std::to_string(p.line) + ", in " +
                        (holder && !symbol.empty() ? symbol : p.function));
    }
    if (!lines.empty()) {
        return lines;
    }
    std::uintptr_t offset = 0;
    const std::string module = module_of(return_address, offset);
    char at[32];
    std::snprintf(at, sizeof at, "+0x%jx", static_cast<std::uintmax_t>(offset));
    return {"File \"" + module + "\", " + (symbol.empty() ? std::string("at ") + at : "in " + symbol)};
}

// The calls, innermost first, written outermost first.
std::string stack_text(const std::vector<void*>& frames) {
    std::string text = "Traceback (most recent call last):\n";
    for (auto frame = frames.rbegin(); frame != frames.rend(); ++frame) {
        const std::vector<std::string> lines = describe_frame(*frame);
        for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
            text += "  " + *line + "\n";
        }
    }
    return text;
}

// The calls that led here, as the handler sees them (for an error whose throw was not seen).
std::string stack_here() {
    std::vector<void*> frames(MAX_FRAMES);
    frames.resize(frames_here(frames.data(), 0));
    return stack_text(frames);
}

struct Reported {
    std::string type;
    std::string text;
    std::string last_line;
    std::chrono::steady_clock::time_point at;
    long repeats = 0;
};

struct CrashState {
    std::recursive_mutex lock;
    ReportBox box;
    Clock clock;
    std::vector<Reported> recent;
    bool box_open = false;
};

CrashState& state() {
    // Never destroyed: an error may arrive while the process ends.
    static CrashState* s = new CrashState();
    return *s;
}

std::chrono::steady_clock::time_point now(CrashState& s) {
    return s.clock ? s.clock() : std::chrono::steady_clock::now();
}

const Logger& crash_log() { return get_logger("crash"); }

// True when this error was reported less than a minute ago: it is counted instead.
bool counted_as_repeat(CrashState& s, const Described& error,
                       std::chrono::steady_clock::time_point at) {
    for (Reported& r : s.recent) {
        if (r.type == error.type && r.text == error.text && at - r.at < 1min) {
            ++r.repeats;
            return true;
        }
    }
    return false;
}

// Writes the counts of the repeats so far, and forgets reports older than a minute.
void settle_repeats(CrashState& s, std::chrono::steady_clock::time_point at) {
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
    CrashState& s = state();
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

void offer_box(CrashState& s, const std::string& text) {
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
    CrashState& s = state();
    std::lock_guard guard(s.lock);
    s.box = std::move(box);
}

void set_clock(Clock clock) {
    CrashState& s = state();
    std::lock_guard guard(s.lock);
    s.clock = std::move(clock);
}

void reset() {
    CrashState& s = state();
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
    // Where the error was thrown; where it is reported when that is not known.
    const std::vector<void*> thrown = chain.empty() ? std::vector<void*>()
                                                    : thrown_from(chain.front().object);
    text += thrown.empty() ? stack_here() : stack_text(thrown);
    if (!chain.empty()) {
        text += line_of(chain.front()) + "\n";
    }
    return text;
}

void unhandled_exception(const std::exception_ptr& error) {
    CrashState& s = state();
    std::lock_guard guard(s.lock);
    const std::vector<Described> chain = chain_of(error);
    const Described outer = chain.empty() ? Described{"unknown error", "", nullptr} : chain.front();
    const auto at = now(s);
    if (counted_as_repeat(s, outer, at)) {
        return;
    }
    settle_repeats(s, at);
    const std::string trace = trace_text(error);
    s.recent.push_back({outer.type, outer.text, line_of(outer), at});
    crash_log().critical("Unhandled exception\n" + trace);
    std::fputs(trace.c_str(), stderr);
    std::string box(BOX_LEAD);
    box.append("\n\n").append(outer.text);
    offer_box(s, box);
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

// The program's own __cxa_throw comes before the C++ library's, for the library's throws too:
// it keeps the calls that led to the throw, then throws as the library does.
namespace __cxxabiv1 {
extern "C" {

void __cxa_throw(void* object, std::type_info* type, void (*destroy)(void*)) {
    using Throw = void (*)(void*, std::type_info*, void (*)(void*));
    static const Throw library = reinterpret_cast<Throw>(dlsym(RTLD_NEXT, "__cxa_throw"));
    if (!library) {
        std::abort();
    }
    lumora::crash::remember_throw(object);
    library(object, type, destroy);
    __builtin_unreachable();
}

// An exception object freed: its address may be used again, by an error that is never thrown.
void __cxa_free_exception(void* object) noexcept {
    using Free = void (*)(void*);
    static const Free library = reinterpret_cast<Free>(dlsym(RTLD_NEXT, "__cxa_free_exception"));
    lumora::crash::forget_throw(object);
    if (library) {
        library(object);
    }
}

}  // extern "C"
}  // namespace __cxxabiv1
