/*
 * Masks the stop signals for the calling thread alone.
 */
#include "threadsignals.h"

#include <csignal>
#include <initializer_list>
#include <pthread.h>

void KeepStopSignalsAway()
{
    sigset_t stops;
    sigemptyset(&stops);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&stops, signal);
    // SIG_BLOCK adds to the mask, so earlier blocks stay.
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
}
