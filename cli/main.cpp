// trelvix-gen: the password engine of Trelvix+ for scripts and terminals.
#include "clitext.h"
#include "console.h"
#include "failuretext.h"
#include "options.h"
#include "passwordstream.h"
#include "plural.h"
#include "randomsource.h"
#include "textfile.h"
#include "visibletext.h"
#include "wordlist.h"

#include <chrono>
#include <clocale>
#include <cstdio>
#include <memory>
#include <new>
#include <string>

namespace {

constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

// The reader of standard output went away: not an error, the output simply ends.
struct OutputClosed
{
};

// Ends the run from the progress hook, so that a file being written is thrown away whole.
struct Interrupted
{
};

void Complain(const QString& message)
{
    Print(stderr, QStringLiteral("trelvix-gen: %1\n").arg(message));
}

void WriteToStandardOutput(std::string_view bytes)
{
    switch (WriteStandardOutput(bytes)) {
    case WriteOutcome::Written:
        return;
    case WriteOutcome::Interrupted:
        throw Interrupted();
    case WriteOutcome::Closed:
        throw OutputClosed();
    case WriteOutcome::Failed:
        break;
    }
    throw Failure(FailureKind::StreamWriteError);
}

// A line on the terminal that a long run rewrites in place. It waits a second before it shows, so
// that short runs print nothing, and stays away when the passwords themselves go to the terminal.
class ProgressLine
{
public:
    ProgressLine(std::int64_t count, bool toTerminal)
        : m_count(count), m_enabled(toTerminal), m_start(Clock::now())
    {
    }

    void operator()(std::int64_t made)
    {
        if (PendingSignal() != 0)
            throw Interrupted();
        if (!m_enabled)
            return;
        const auto now = Clock::now();
        if (now - m_start < std::chrono::seconds(1) ||
            (m_shown && now - m_last < std::chrono::milliseconds(200)))
            return;
        m_last = now;
        m_shown = true;
        const QString line = Words(CliText::Progress)
                                 .arg(made)
                                 .arg(m_count)
                                 .arg(static_cast<int>(100.0 * static_cast<double>(made) /
                                                       static_cast<double>(m_count)));
        m_width = std::max(m_width, line.size());
        Print(stderr, QLatin1Char('\r') + line);
    }

    // Leaves the terminal's line as it was before the run: written over with spaces, which every
    // console takes, where an escape sequence would show raw in one that does not read them.
    void Finish()
    {
        if (m_shown)
            Print(stderr,
                  QLatin1Char('\r') + QString(m_width, QLatin1Char(' ')) + QLatin1Char('\r'));
        m_shown = false;
    }

private:
    using Clock = std::chrono::steady_clock;
    std::int64_t m_count;
    bool m_enabled;
    bool m_shown = false;
    qsizetype m_width = 0; // of the longest line shown
    Clock::time_point m_start;
    Clock::time_point m_last;
};

int Generate(const GeneratorOptions& options)
{
    const bool toFile = !options.OutputPath.empty();
    ProgressLine progress(options.Count, IsTerminal(stderr) && (toFile || !IsTerminal(stdout)));
    const ProgressHook hook = [&progress](std::int64_t made) {
        progress(made);
    };
    const RandomFactory sources = [] {
        return std::make_unique<SystemRandom>();
    };
    try {
        SystemRandom random;
        std::int64_t removed = 0;
        if (toFile && IsNullDevice(options.OutputPath)) {
            // Made in full, as for /dev/null on Linux: a run timed or checked this way does the
            // same work.
            const TextSink nowhere = [](std::string_view) {
            };
            removed = WritePasswords(options, random, nowhere, hook, sources);
        } else if (toFile) {
            SaveTextFile(options.OutputPath, [&](const TextSink& sink) {
                removed = WritePasswords(options, random, sink, hook, sources);
            });
        } else {
            removed = WritePasswords(options, random, WriteToStandardOutput, hook, sources);
        }
        progress.Finish();
        // A signal that came once the text was made let the save finish; the caller still hears
        // that the run was asked to stop.
        if (const int signal = PendingSignal(); signal != 0)
            EndBySignal(signal);
        if (removed > 0 && IsTerminal(stderr))
            Print(stderr, QStringLiteral("%1 %2\n").arg(removed % 10 == 1 && removed % 100 != 11
                                                            ? Words(CliText::RemovedOne)
                                                            : Words(CliText::RemovedMany),
                                                        Counted(removed, CliText::DuplicateForms)));
        return 0;
    } catch (const OutputClosed&) {
        progress.Finish();
        return 0;
    } catch (const Interrupted&) {
        progress.Finish();
        EndBySignal(PendingSignal());
    } catch (const Failure& failure) {
        progress.Finish();
        // A file name in the message may hold what a terminal would act on.
        Complain(VisibleText(FailureText(failure)));
    } catch (const std::bad_alloc&) {
        progress.Finish();
        Complain(FailureText(FailureKind::OutOfMemory));
    }
    return ExitFailure;
}

} // namespace

int main(int argc, char** argv)
{
    // The system's reasons for a failure in the user's language, as the window gives them.
    std::setlocale(LC_ALL, "");
    const QList<QByteArray> arguments = StartConsole(argc, argv);

    CommandLine command = ParseCommandLine(arguments);
    switch (command.What) {
    case CommandLine::Action::Help:
    case CommandLine::Action::Version:
        // Help that did not reach its reader is a failed write like any other.
        if (Print(stdout, command.What == CommandLine::Action::Help ? HelpText() : VersionText()))
            return 0;
        Complain(FailureText(FailureKind::StreamWriteError));
        return ExitFailure;
    case CommandLine::Action::UsageError:
        Complain(command.Error);
        return ExitUsage;
    case CommandLine::Action::Generate:
        break;
    }
    // A word list, its checks and its entropy take memory in proportion to the list: a list
    // larger than the memory allowed ends the run as a failure, not as an abort.
    try {
        if (const QString refused = LoadWordList(command.Options); !refused.isEmpty()) {
            // A file name in the message may hold what a terminal would act on.
            Complain(VisibleText(refused));
            return ExitUsage;
        }
        if (const QString warning = WordListWarning(command.Options); !warning.isEmpty())
            Complain(warning);
        // The entropy line is output asked for: losing it is a failed write.
        if (command.Options.ShowEntropy && !Print(stderr, EntropyText(command.Options))) {
            Complain(FailureText(FailureKind::StreamWriteError));
            return ExitFailure;
        }
    } catch (const std::bad_alloc&) {
        Complain(FailureText(FailureKind::OutOfMemory));
        return ExitFailure;
    }
    CatchSignals();
    // Another program saving the same file in place: say what the run waits for, and let a
    // signal end the wait.
    SetSaveWait({[](const QString& path) { Complain(VisibleText(WaitingForFileText(path))); },
                 [] {
                     if (PendingSignal() != 0)
                         throw Interrupted();
                 }});
    return Generate(command.Options);
}
