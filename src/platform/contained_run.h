#pragma once
// Work that may die — a third-party reader given hostile input — run in a process of its own,
// so that its crash, abort, runaway memory or endless loop ends only that process: a child
// forked for one piece of work, or a long-lived helper program of ours that serves one request
// after another and is started again when it died.
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace lumora::contained {

struct Limits {
    // Address space the child may add to what it holds when its work starts; 0 leaves it
    // unlimited.
    std::size_t extra_address_bytes = 0;
    // Processor seconds the work may take before its process is ended (0: no limit). A child's
    // wall clock is bounded by the same; a helper's by watchdog_seconds.
    int seconds = 0;
    // A helper that has not answered a request by then is ended (0: never), so that one that
    // waits instead of working is caught too.
    int watchdog_seconds = 0;
};

// What work returned, as bytes the child sent back; no value when the child died, was ended
// at a limit or could not be started. An exception in the child is its death too, unless the
// caller catches it inside work and returns it as bytes.
std::optional<std::string> run(const std::function<std::string()>& work, const Limits& limits);

// The helper program's side: answers each request read from the socket fd with what work
// returns, until the socket closes; then returns the exit status. Before each request the
// processor limit is set afresh, so it bounds that request alone; the address space is bounded
// once, from what the helper holds when it starts serving. An exception in work is a refusal
// of that request, and the helper serves on.
int serve(int fd, const std::function<std::string(std::string_view)>& work, const Limits& limits);

// The editor's side of a helper program: one process for all requests of its kind, started
// when the first request comes (a spawn of a small program, not a copy of the editor) and
// started again for the next request after it died. Requests from any thread are served one at
// a time. When the editor ends, the helper reads the end of its socket and ends too.
class Helper {
public:
    Helper(std::string program, Limits limits);
    ~Helper();
    Helper(const Helper&) = delete;
    Helper& operator=(const Helper&) = delete;

    // The helper's answer; no value when it refused the request, died while serving it, overran
    // a limit (it is then ended), answered more than most_reply_bytes, or could not be started.
    std::optional<std::string> call(std::string_view request, std::size_t most_reply_bytes);

    // The running helper's process id, 0 when none runs (tests).
    int pid() const;

private:
    bool start();
    void stop();

    const std::string program_;
    const Limits limits_;
    mutable std::mutex mutex_;
    int pid_ = 0;
    int fd_ = -1;
    // The process that started the helper: a forked copy of the editor has a socket that is
    // not its own to use.
    int owner_ = 0;
};

}  // namespace lumora::contained
