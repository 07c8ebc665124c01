#include "termination.h"

#include "textfile.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};  // to the event loop
int g_watch[2] = {-1, -1}; // to the watchdog

// All a handler may do: tell the event loop, which acts once the running handler returns, and
// the watchdog, which acts if it does not.
void OnSignal(int signal)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    (void)!::write(g_pipe[1], &byte, 1);
    (void)!::write(g_watch[1], &byte, 1);
    errno = saved;
}

[[noreturn]] void EndBy(int signal)
{
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(signal);
    ::_exit(128 + signal);
}

// Deferring a signal to the event loop assumes that the loop runs. One stuck (on a hung
// accessibility bus, say) would keep the program alive for ever: a signal the loop has not acted
// on within a few seconds, or a second one, ends the program from here. A save writing at that
// moment is let finish, and the loop is given a second after it to end the program itself.
void* Watch(void*)
{
    using Clock = std::chrono::steady_clock;
    constexpr auto LoopsTurn = std::chrono::seconds(3);
    constexpr auto AfterASave = std::chrono::seconds(1);
    unsigned char signal = 0;
    while (::read(g_watch[0], &signal, 1) != 1) {
    }
    const Clock::time_point first = Clock::now();
    Clock::time_point lastWriting = Clock::time_point::min();
    bool second = false;
    for (;;) {
        pollfd more{g_watch[0], POLLIN, 0};
        unsigned char next = 0;
        if (::poll(&more, 1, 50) == 1 && ::read(g_watch[0], &next, 1) == 1)
            second = true;
        const Clock::time_point now = Clock::now();
        if (SaveWriting()) {
            lastWriting = now;
            continue;
        }
        const bool saveJustEnded =
            lastWriting != Clock::time_point::min() && now - lastWriting < AfterASave;
        if (!saveJustEnded && (second || now - first >= LoopsTurn))
            EndBy(signal);
    }
}

void StartWatchdog()
{
    if (::pipe2(g_watch, O_CLOEXEC) != 0)
        return;
    // A handler must never block on a full pipe.
    ::fcntl(g_watch[1], F_SETFL, O_NONBLOCK);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // It only waits and counts: a small stack keeps it cheap under an address-space limit.
    pthread_attr_setstacksize(&attributes, 64 * 1024);
    // The signals reach the other threads, never this one, which would be stuck in the handler.
    sigset_t all;
    sigset_t saved;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &saved);
    pthread_t thread;
    if (pthread_create(&thread, &attributes, Watch, nullptr) == 0)
        pthread_detach(thread);
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    pthread_attr_destroy(&attributes);
}

} // namespace

void EndOnTerminationRequests()
{
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    StartWatchdog();
    auto* notifier =
        new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        unsigned char signal = 0;
        if (::read(g_pipe[0], &signal, 1) != 1)
            return;
        EndBy(signal);
    });
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        // A signal ignored when the program started (SIGHUP under nohup) stays ignored.
        struct sigaction was = {};
        if (sigaction(signal, nullptr, &was) == 0 && was.sa_handler == SIG_IGN)
            continue;
        sigaction(signal, &action, nullptr);
    }
}
