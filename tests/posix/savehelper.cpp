// A program that saves as the window does, for the tests that end it by a signal mid-save: it
// says "saving" on standard output, saves BYTES bytes to PATH, and says "saved".
//   savehelper PATH BYTES [--watch]    --watch: ends on signals as the window does
#include "termination.h"
#include "textfile.h"

#include <cstdio>
#include <QCoreApplication>
#include <QTimer>
#include <string>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    if (argc < 3)
        return 2;
    if (argc > 3)
        EndOnTerminationRequests();
    const std::string text(std::stoull(argv[2]), 'n');
    QTimer::singleShot(0, [&] {
        std::puts("saving");
        std::fflush(stdout);
        SaveTextFile(QString::fromLocal8Bit(argv[1]), text);
        std::puts("saved");
        std::fflush(stdout);
        // Time for a signal that came during the save to be acted on.
        QTimer::singleShot(2000, [] { QCoreApplication::quit(); });
    });
    return QCoreApplication::exec();
}
