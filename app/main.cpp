#include "dialogs.h"
#include "ListPasswordsForm.h"
#include "look.h"
#include "Trelvix.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QScreen>
#include <QTranslator>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Trelvix+"));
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
