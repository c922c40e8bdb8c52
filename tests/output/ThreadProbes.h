#pragma once

// What the tests of the threads beside the run look at from inside a thread:
// its name, its signal mask; and a child process that may start no thread.

#include "support/ChildProcess.h"

#include <csignal>
#include <functional>
#include <pthread.h>
#include <string>
#include <sys/resource.h>
#include <thread>

namespace corvasel::test {

// The name ps and debuggers show for the calling thread.
inline std::string ThisThreadName()
{
    char name[16] = {};
    ::pthread_getname_np(::pthread_self(), name, sizeof name);
    return name;
}

// Whether the signals that stop a run are blocked on the calling thread.
inline bool StopSignalsBlockedHere()
{
    sigset_t mask;
    ::pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    return ::sigismember(&mask, SIGINT) == 1 && ::sigismember(&mask, SIGTERM) == 1 && ::sigismember(&mask, SIGHUP) == 1;
}

// Waits, without a deadline, until the condition holds.
template<class Condition> void WaitUntil(Condition condition)
{
    while (!condition())
        std::this_thread::yield();
}

// Runs body in a child that may start no thread (an ordinary user allowed no
// process), as a system with none to spare; returns what body returned.
inline std::string WithNoThreadToSpare(const std::function<std::string()>& body)
{
    return InChild([&]() -> std::string {
        if (!BecomeOrdinaryUser())
            return "cannot give up root";
        const rlimit none{0, 0};
        if (::setrlimit(RLIMIT_NPROC, &none) != 0)
            return "cannot limit the processes";
        return body();
    });
}

} // namespace corvasel::test
