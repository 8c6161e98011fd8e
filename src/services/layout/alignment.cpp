/*
 * Moves or resizes a selection of components in place to line them up, match their sizes or space
 * them evenly. Each public function first checks the number of components and then the requested
 * word, so a refusal leaves the selection unchanged and the code behind it can rely on a first
 * element. Alignment and distribution work through an Axis, a pair of member pointers, so the same
 * arithmetic serves x with width and y with height. Changed boxes are normalised once they have
 * their new values.
 */
#include "services/layout/alignment.h"

#include <algorithm>
#include <string>
#include <vector>

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "core/errors.h"
#include "services/layout/geometry.h"

namespace lumora {

namespace {

void need(std::span<const ComponentPtr> components, std::size_t count = 2) {
    if (components.size() < count) {
        throw ValueError("Select at least " + std::to_string(count) + " components.");
    }
}

// Full Unicode lower-casing, so the refusal repeats the word as it was matched.
std::string lower(std::string_view word) {
    std::string out;
    // The root locale keeps the result independent of the user's language; under Turkish rules
    // "RIGHT" would get a dotless i and match nothing.
    icu::UnicodeString::fromUTF8(icu::StringPiece(word.data(), static_cast<int32_t>(word.size())))
        .toLower(icu::Locale::getRoot())
        .toUTF8String(out);
    return out;
}

// One axis of a box, so that each mode is written once for both directions.
struct Axis {
    double BoardComponent::*position;
    double BoardComponent::*size;
};
constexpr Axis HORIZONTAL{&BoardComponent::x, &BoardComponent::width};
constexpr Axis VERTICAL{&BoardComponent::y, &BoardComponent::height};

// Start is the edge with the smaller coordinate, left or top; End is right or bottom.
enum class Mode { Start, End, Centre };

void align_on(std::span<const ComponentPtr> components, Axis axis, Mode mode) {
    // Returns a reference, so the same lambda both reads a position and assigns it.
    const auto pos = [&](const ComponentPtr& c) -> double& { return (*c).*axis.position; };
    const auto size = [&](const ComponentPtr& c) { return (*c).*axis.size; };
    // Starts at 0 for the sum of centres; the two edge modes overwrite it with the first
    // component's edge.
    double target = 0.0;
    switch (mode) {
        case Mode::Start:
            target = pos(components[0]);
            for (const auto& c : components.subspan(1)) {
                target = std::min(target, pos(c));
            }
            break;
        case Mode::End:
            // With x 0.1, width 0.2 and x 0.5, width 0.3 the right edges are 0.3 and 0.8. The
            // target is 0.8, so the first box moves to 0.6 and the second stays.
            target = pos(components[0]) + size(components[0]);
            for (const auto& c : components.subspan(1)) {
                target = std::max(target, pos(c) + size(c));
            }
            break;
        case Mode::Centre:
            for (const auto& c : components) {
                // The same two boxes have centres 0.2 and 0.65, mean 0.425, which puts them at
                // 0.325 and 0.275. Each box counts equally, whatever its size.
                target += pos(c) + size(c) / 2;
            }
            target /= static_cast<double>(components.size());
            break;
    }
    for (const auto& c : components) {
        switch (mode) {
            case Mode::Start: pos(c) = target; break;
            case Mode::End: pos(c) = target - size(c); break;
            case Mode::Centre: pos(c) = target - size(c) / 2; break;
        }
    }
    // The target is not recomputed: a box pushed back onto the board stays off the line.
    for (const auto& c : components) {
        normalise(*c);
    }
}

struct EdgeMode {
    std::string_view word;
    Axis axis;
    Mode mode;
};

// Words must be in lower case here, because the request is lower-cased before the search. "centre"
// acts on x, while the vertical counterpart is "middle" or one of the "vertical-" spellings.
constexpr EdgeMode EDGE_MODES[] = {
    {"left", HORIZONTAL, Mode::Start},
    {"right", HORIZONTAL, Mode::End},
    {"center", HORIZONTAL, Mode::Centre},
    {"centre", HORIZONTAL, Mode::Centre},
    {"top", VERTICAL, Mode::Start},
    {"bottom", VERTICAL, Mode::End},
    {"middle", VERTICAL, Mode::Centre},
    {"vertical-centre", VERTICAL, Mode::Centre},
    {"vertical-center", VERTICAL, Mode::Centre},
};

}  // namespace

void align(std::span<const ComponentPtr> components, std::string_view edge) {
    need(components);
    const std::string word = lower(edge);
    const auto found = std::find_if(std::begin(EDGE_MODES), std::end(EDGE_MODES),
                                    [&](const EdgeMode& m) { return m.word == word; });
    if (found == std::end(EDGE_MODES)) {
        throw ValueError("Unknown alignment: " + word);
    }
    align_on(components, found->axis, found->mode);
}

void same_size(std::span<const ComponentPtr> components, std::string_view dimension) {
    need(components);
    // Compared exactly as given, without the lower-casing that align does, so "Width" is refused.
    const bool width = dimension == "width" || dimension == "both";
    const bool height = dimension == "height" || dimension == "both";
    // Refused like the other two words, so a caller never reports a change that did not happen.
    if (!width && !height) {
        throw ValueError("Unknown size dimension: " + std::string(dimension));
    }
    const BoardComponent& reference = *components[0];
    for (const auto& c : components.subspan(1)) {
        if (width) {
            c->width = reference.width;
        }
        if (height) {
            c->height = reference.height;
        }
        // Runs after both sizes are set, so the box is normalised in its final shape.
        normalise(*c);
    }
}

void distribute(std::span<const ComponentPtr> components, std::string_view axis_word) {
    need(components, 3);
    Axis axis{};
    if (axis_word == "horizontal") {
        axis = HORIZONTAL;
    } else if (axis_word == "vertical") {
        axis = VERTICAL;
    } else {
        throw ValueError("Unknown distribution axis: " + std::string(axis_word));
    }
    const auto pos = [&](const ComponentPtr& c) -> double& { return (*c).*axis.position; };
    const auto size = [&](const ComponentPtr& c) { return (*c).*axis.size; };

    // Equal positions keep the order they were given in.
    std::vector<ComponentPtr> ordered(components.begin(), components.end());
    std::stable_sort(ordered.begin(), ordered.end(),
                     [&](const ComponentPtr& a, const ComponentPtr& b) { return pos(a) < pos(b); });
    const ComponentPtr& first = ordered.front();
    const ComponentPtr& last = ordered.back();
    double total = 0.0;
    for (const auto& c : components) {
        total += size(c);
    }
    // The span runs from the first start to the end of the last-starting box.
    const double gap =
        (pos(last) + size(last) - pos(first) - total) / static_cast<double>(components.size() - 1);
    double cursor = pos(first);
    for (const auto& c : ordered) {
        pos(c) = cursor;
        // Advanced before normalise, so the next start rests on the size that went into the total
        // even if normalising alters this box.
        cursor += size(c) + gap;
        normalise(*c);
    }
}

}  // namespace lumora
