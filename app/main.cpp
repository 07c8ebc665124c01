#include "dialogs.h"
#include "ListPasswordsForm.h"
#include "look.h"
#include "startup.h"
#include "termination.h"
#include "Trelvix.h"

#include <algorithm>
#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QImageReader>
#include <QLibraryInfo>
#include <QScreen>
#include <QTranslator>

namespace {

QIcon ProgramIcon()
{
    QList<QFileInfo> files = QDir(QStringLiteral(":/icons")).entryInfoList(QDir::Files);
    // Smallest first: X11 takes the sizes in this order and drops every one after the first
    // that overflows its request limit, which the largest does.
    std::ranges::sort(files, {}, [](const QFileInfo& file) {
        return QImageReader(file.filePath()).size().width();
    });
    QIcon icon;
    for (const QFileInfo& file : files)
        icon.addFile(file.filePath());
    return icon;
}

} // namespace

int main(int argc, char* argv[])
{
    PrepareProcess();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Trelvix+"));
    EndOnTerminationRequests();
    // Ties the windows to the desktop entry, for the panel's icon and Wayland's app id.
    QGuiApplication::setDesktopFileName(QStringLiteral(TRELVIX_APP_ID));
    QApplication::setWindowIcon(ProgramIcon());
    ApplyClassicLook();
    // The interface is Russian whatever the system's language; so are Qt's own dialogs.
    QTranslator qtTranslations;
    if (qtTranslations.load(QStringLiteral("qtbase_ru"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslations);

    Dialogs dialogs;
    TForm1 Form1(dialogs);
    TListPasswordsF ListPasswordsF(Form1.SaveDialog1(), dialogs);
    Form1.SetListWindow(&ListPasswordsF);

    Form1.move(Form1.screen()->availableGeometry().center() - Form1.rect().center());
    Form1.show();
    return QApplication::exec();
}
