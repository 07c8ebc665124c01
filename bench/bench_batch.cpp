// A whole batch without windows, as the export panel runs it: generate, optionally remove
// duplicates, turn the list into text and save it. Prints each stage's time and the process's
// peak memory, so run one batch per process.
//
//   bench_batch COUNT [--dedupe] [--file PATH]
#include "batchrun.h"
#include "generationsettings.h"
#include "listtext.h"
#include "passwordgenerator.h"
#include "randomsource.h"
#include "textfile.h"

#include <cstdio>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <sys/resource.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int count = args.size() > 1 ? args[1].toInt() : 1'000'000;
    const bool dedupe = args.contains("--dedupe");
    const int fileArg = static_cast<int>(args.indexOf("--file"));
    const QString path = fileArg > 0 && fileArg + 1 < args.size()
                             ? args[fileArg + 1]
                             : QDir::temp().filePath("trelvix-bench-batch.txt");

    SystemRandom random;
    const GenerationSettings settings;
    BatchState state;
    const BatchHooks hooks{[&] {
                               GenerationResult r = GeneratePassword(settings, random);
                               state.LastBatchPassword = std::move(r.Password);
                               return true;
                           },
                           [](int) {}, [](int) {},
                           [] {
                           }};

    QElapsedTimer total, stage;
    total.start();
    stage.start();
    BatchOutcome outcome = BatchRun(state, count, false, hooks);
    const qint64 generateMs = stage.restart();
    if (dedupe)
        outcome.RemovedDuplicates = outcome.List.RemoveDuplicates();
    const qint64 dedupeMs = stage.restart();
    // As the window saves a batch: the text goes to the file piece by piece as it is made.
    std::size_t fileBytes = 0;
    SaveTextFile(path, [&](const TextSink& sink) {
        WriteListText(outcome.List, [&](std::string_view piece) {
            fileBytes += piece.size();
            sink(piece);
        });
    });
    const qint64 saveMs = stage.restart();
    const qint64 totalMs = total.elapsed();

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("count %d%s: generate %lld ms, remove duplicates %lld ms (%zu removed), "
                "list text and save %lld ms; total %lld ms; peak memory %ld MB; file %zu bytes\n",
                count, dedupe ? " with --dedupe" : "", static_cast<long long>(generateMs),
                static_cast<long long>(dedupeMs), outcome.RemovedDuplicates,
                static_cast<long long>(saveMs), static_cast<long long>(totalMs),
                usage.ru_maxrss / 1024, fileBytes);
    QFile::remove(path);
    return 0;
}
