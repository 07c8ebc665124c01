// A program that saves as the window does, for the tests that end it by a signal mid-save: it
// says "saving" on standard output, saves BYTES bytes to PATH, and says "saved".
//   savehelper PATH BYTES [--watch] [--stall]
//     --watch: ends on signals as the window does
//     --stall: then says "stalled" and holds its event loop up for two minutes, as a hung
//              accessibility bus holds the window's
#include "termination.h"
#include "textfile.h"

#include <cstdio>
#include <QCoreApplication>
#include <QTimer>
#include <string>
#include <unistd.h>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    if (argc < 3)
        return 2;
    const QStringList options = QCoreApplication::arguments().mid(3);
    if (options.contains(QStringLiteral("--watch")))
        EndOnTerminationRequests();
    const bool stall = options.contains(QStringLiteral("--stall"));
    const std::string text(std::stoull(argv[2]), 'n');
    QTimer::singleShot(0, [&, stall] {
        std::puts("saving");
        std::fflush(stdout);
        SaveTextFile(QString::fromLocal8Bit(argv[1]), text);
        std::puts("saved");
        std::fflush(stdout);
        if (stall) {
            std::puts("stalled");
            std::fflush(stdout);
            // A signal cuts a sleep short; the stall goes on regardless.
            for (unsigned left = 120; left > 0;)
                left = ::sleep(left);
        }
        // Time for a signal that came during the save to be acted on.
        QTimer::singleShot(2000, [] { QCoreApplication::quit(); });
    });
    return QCoreApplication::exec();
}
