/*
 * Provides the real clocks and random values as a set of replaceable functions. sources() builds
 * the set on first use and hands out a reference, so an assignment through it affects every later
 * caller. Both random functions draw from one generator, seeded once.
 */
#include "core/sources.h"

#include <chrono>
#include <random>

namespace lumora {

namespace {

std::mt19937_64& engine() {
    static std::mt19937_64 gen{std::random_device{}()};
    return gen;
}

}  // namespace

Sources default_sources() {
    Sources s;
    s.monotonic = [] {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    };
    s.local_now = [] {
        const std::time_t now = std::time(nullptr);
        std::tm out{};
        localtime_r(&now, &out);
        return out;
    };
    s.uuid_hex = [] {
        static const char* hex = "0123456789abcdef";
        std::uniform_int_distribution<int> nibble(0, 15);
        std::string out(32, '0');
        for (auto& c : out) {
            c = hex[nibble(engine())];
        }
        out[12] = '4';                          // version 4
        // The remainder gives 8, 9, a or b, equally likely because 16 divides evenly by 4.
        out[16] = hex[8 + nibble(engine()) % 4];  // variant 10xx
        return out;
    };
    s.random_index = [](std::size_t n) {
        // Both bounds are inclusive; n = 0 would wrap n - 1 to the largest size.
        std::uniform_int_distribution<std::size_t> pick(0, n - 1);
        return pick(engine());
    };
    return s;
}

Sources& sources() {
    static Sources s = default_sources();
    return s;
}

}  // namespace lumora
