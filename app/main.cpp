#include "ListPasswordsForm.h"
#include "Trelvix.h"
#include "dialogs.h"
#include "look.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Trelvix+"));
    QApplication::setApplicationDisplayName(QStringLiteral("Trelvix+"));
    ApplyClassicLook();

    Dialogs dialogs;
    TForm1 Form1(dialogs);
    TListPasswordsF ListPasswordsF(Form1.SaveDialog1(), dialogs);
    Form1.SetListWindow(&ListPasswordsF);

    Form1.move(Form1.screen()->availableGeometry().center() - Form1.rect().center());
    Form1.show();
    return QApplication::exec();
}
