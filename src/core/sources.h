#pragma once
// Time and chance, injected so tests can fix them. The defaults are the real sources.
#include <cstddef>
#include <ctime>
#include <functional>
#include <string>

namespace lumora {

struct Sources {
    // Seconds on a monotonic clock (only differences matter).
    std::function<double()> monotonic;
    // Local wall-clock time, broken down.
    std::function<std::tm()> local_now;
    // 32 lower-case hexadecimal digits of a new random version-4 UUID.
    std::function<std::string()> uuid_hex;
    // A uniform random index below n (n > 0).
    std::function<std::size_t(std::size_t)> random_index;
};

Sources& sources();
Sources default_sources();

// Replaces some sources for the life of the object (tests).
class ScopedSources {
public:
    ScopedSources() : saved_(sources()) {}
    ~ScopedSources() { sources() = saved_; }
    ScopedSources(const ScopedSources&) = delete;
    ScopedSources& operator=(const ScopedSources&) = delete;

private:
    Sources saved_;
};

}  // namespace lumora
