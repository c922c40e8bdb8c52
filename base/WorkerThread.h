#pragma once

#include "AllSignalsBlocked.h"

#include <optional>
#include <stop_token>
#include <system_error>
#include <thread>
#include <utility>

namespace corvasel {

// Gives the calling thread the name ps and debuggers show; the kernel keeps
// 15 characters of it.
void NameThisThread(const char* name) noexcept;

// Starts body(stop_token) on a thread beside the caller's, named name (a
// constant). Every signal is blocked on it, so that a stop signal reaches the
// run's own thread, the one that may be blocked in an open or a write and
// must see EINTR. The stop token is the thread's own: destroying the jthread
// asks for a stop, then waits for the body to end.
//
// Where the system has no thread to spare, nothing is started and body is
// never called: the caller does the work itself.
template<class Body> [[nodiscard]] std::optional<std::jthread> StartWorkerThread(const char* name, Body body)
{
    try {
        const AllSignalsBlocked blocked; // the new thread inherits the mask
        return std::optional<std::jthread>(std::in_place, [name, body = std::move(body)](const std::stop_token& stop) mutable {
            NameThisThread(name);
            body(stop);
        });
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

} // namespace corvasel
