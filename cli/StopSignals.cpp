#include "StopSignals.h"

#include <atomic>
#include <unistd.h>

namespace corvasel {

namespace {

constexpr int Signals[3] = {SIGINT, SIGTERM, SIGHUP};

// Atomic, since the threads that read the tree ahead ask it too; lock-free,
// so that the handler may set it.
std::atomic<int> g_requested{0};
static_assert(std::atomic<int>::is_always_lock_free);

void NoteSignal(int number) { g_requested = number; }

} // namespace

StopSignals::StopSignals()
{
    g_requested = 0;
    struct sigaction action {};
    action.sa_handler = NoteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: a blocked call must come back with EINTR
    for (int i = 0; i < 3; ++i) {
        // A signal the caller ignores (nohup, a background job) stays ignored.
        ::sigaction(Signals[i], nullptr, &m_previous[i]);
        if (m_previous[i].sa_handler != SIG_IGN)
            ::sigaction(Signals[i], &action, nullptr);
    }
}

StopSignals::~StopSignals()
{
    for (int i = 0; i < 3; ++i)
        ::sigaction(Signals[i], &m_previous[i], nullptr);
}

bool StopSignals::requested() const { return g_requested != 0; }

int StopSignals::signal() const { return g_requested; }

void StopSignals::blockFromNowOn() const
{
    sigset_t blocked;
    sigemptyset(&blocked);
    for (const int number : Signals)
        sigaddset(&blocked, number);
    ::sigprocmask(SIG_BLOCK, &blocked, nullptr);
}

void StopSignals::endProcess() const
{
    const int number = g_requested != 0 ? g_requested.load() : SIGTERM;
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(number, &action, nullptr);
    ::raise(number);
    ::_exit(128 + number);
}

} // namespace corvasel
