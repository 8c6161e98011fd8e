#pragma once
// Waiting on the window's thread for work of other threads without freezing the window.
#include <functional>

namespace lumora {

// Runs the toolkit's events other than the teacher's input until done() holds: the windows
// repaint, timers tick and speech goes on, while keys and clicks are kept for the end, so no
// command starts meanwhile. done() is asked on the window's thread.
void wait_answering(const std::function<bool()>& done);

}  // namespace lumora
