#pragma once
// Work that may die — a third-party reader given hostile input — run in a child process of its
// own, so that its crash, abort, runaway memory or endless loop ends only the child.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace lumora::contained {

struct Limits {
    // Address space the child may add to what it inherits; 0 leaves it unlimited.
    std::size_t extra_address_bytes = 0;
    // Wall-clock and processor seconds before the child is ended.
    int seconds = 0;
};

// What work returned, as bytes the child sent back; no value when the child died, was ended
// at a limit or could not be started. An exception in the child is its death too, unless the
// caller catches it inside work and returns it as bytes.
std::optional<std::string> run(const std::function<std::string()>& work, const Limits& limits);

}  // namespace lumora::contained
