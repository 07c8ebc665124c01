#include "console.h"

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t g_signal = 0;

void OnSignal(int signal)
{
    g_signal = signal;
}

} // namespace

QList<QByteArray> StartConsole(int argc, char** argv)
{
    QList<QByteArray> arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QByteArray(argv[i]);
    return arguments;
}

void CatchSignals()
{
    // A closed pipe shows up as EPIPE from write instead of killing the process mid-line.
    std::signal(SIGPIPE, SIG_IGN);
    // Past a file size limit (ulimit -f) the write fails and the run reports it and removes its
    // temporary file, instead of being killed with a file of passwords left beside the target.
    std::signal(SIGXFSZ, SIG_IGN);
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        // A signal ignored when the program started (SIGHUP under nohup, SIGINT in a background
        // job of a shell without job control) stays ignored, as POSIX asks.
        struct sigaction was = {};
        if (sigaction(signal, nullptr, &was) == 0 && was.sa_handler == SIG_IGN)
            continue;
        sigaction(signal, &action, nullptr);
    }
}

int PendingSignal()
{
    return g_signal;
}

void EndBySignal(int signal)
{
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    _exit(128 + signal);
}

bool IsTerminal(std::FILE* stream)
{
    return isatty(fileno(stream));
}

bool Print(std::FILE* stream, const QString& text)
{
    // An unbuffered stream writes what one call hands it in one write.
    const QByteArray bytes = text.toUtf8();
    const std::size_t size = static_cast<std::size_t>(bytes.size());
    const bool written = std::fwrite(bytes.constData(), 1, size, stream) == size;
    return std::fflush(stream) == 0 && written;
}

bool IsNullDevice(const std::filesystem::path&)
{
    return false;
}

WriteOutcome WriteStandardOutput(std::string_view bytes)
{
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        // A write into a stalled pipe returns what it wrote before a signal came, without EINTR.
        if (g_signal != 0)
            return WriteOutcome::Interrupted;
        const ssize_t written = write(STDOUT_FILENO, data, left);
        if (written < 0) {
            if (errno == EINTR) {
                if (g_signal != 0)
                    return WriteOutcome::Interrupted;
                continue;
            }
            if (errno == EPIPE)
                return WriteOutcome::Closed;
            // A pipe left non-blocking by whoever set it up: wait until it drains.
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                pollfd out{STDOUT_FILENO, POLLOUT, 0};
                poll(&out, 1, -1);
                continue;
            }
            return WriteOutcome::Failed;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return WriteOutcome::Written;
}
