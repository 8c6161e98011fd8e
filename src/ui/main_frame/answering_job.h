#pragma once
// Work a command cannot go on without, done on a thread of its own (never queued behind the
// pictures of the boards) while the window answers: it repaints, timers tick and speech goes
// on, and keys and clicks wait for the end, so no other command starts meanwhile.
#include <chrono>
#include <future>
#include <type_traits>
#include <utility>

#include "ui/presentation/answering_wait.h"

namespace lumora {

// The job's result, or what it threw, once it has ended.
template <class Job>
std::invoke_result_t<Job> run_while_answering(Job job) {
    auto running = std::async(std::launch::async, std::move(job));
    wait_answering([&running] {
        return running.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    return running.get();
}

}  // namespace lumora
