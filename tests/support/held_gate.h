#pragma once
// A gate that another thread waits at until the test opens it: a worker held at a known point
// while the test looks at the program around it.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace lumora::testing {

class HeldGate {
public:
    HeldGate() = default;
    HeldGate(const HeldGate&) = delete;
    HeldGate& operator=(const HeldGate&) = delete;
    ~HeldGate() { open(); }

    // What the held thread runs: it counts its arrival, then waits until the gate is open (or
    // the limit ends a test that would wait for ever).
    std::function<void()> wait_here() {
        return [this] {
            std::unique_lock lock(mutex_);
            ++arrived_;
            changed_.notify_all();
            changed_.wait_for(lock, std::chrono::seconds(30), [this] { return open_; });
        };
    }
    // Waits until threads have come to the gate `count` times in all; false when they never
    // did (the limit only ends a test that would wait for ever).
    bool reached(int count = 1) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(30),
                                 [&] { return arrived_ >= count; });
    }
    // Lets every thread at the gate, and every later one, through.
    void open() {
        {
            const std::lock_guard lock(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int arrived_ = 0;
    bool open_ = false;
};

}  // namespace lumora::testing
