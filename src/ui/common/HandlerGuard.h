#pragma once

#include <exception>
#include <functional>
#include <utility>

namespace strobilo {

// Shows an error that escaped a handler in the application's error box.
void showEscapedError(std::exception_ptr error);

// Runs one event handler. An error it does not catch ends it and is shown
// in the error box; the program goes on with the state the handler left.
void runHandler(const std::function<void()> &handler);

// Wraps a handler for a signal connection so that its errors end there
// instead of unwinding through the toolkit.
template <typename Handler>
auto guarded(Handler handler)
{
    return [handler = std::move(handler)] { runHandler(handler); };
}

}  // namespace strobilo
