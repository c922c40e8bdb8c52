/*
 * Saves the thread's signal mask while blocking every signal, then restores that mask, so scopes
 * can nest.
 */
#include "AllSignalsBlocked.h"

#include <pthread.h>

namespace corvasel {

AllSignalsBlocked::AllSignalsBlocked()
{
    sigset_t all;
    ::sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &m_previous);
}

AllSignalsBlocked::~AllSignalsBlocked() { ::pthread_sigmask(SIG_SETMASK, &m_previous, nullptr); }

} // namespace corvasel
