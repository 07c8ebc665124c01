/*
 * Looks the family up in Qt's font database, so a QGuiApplication must exist; a file that fails to
 * load is ignored.
 */
#include "fonts.h"

#include <QFontDatabase>
#include <QStringList>

void EnsureTahoma()
{
    if (QFontDatabase::families().contains(QStringLiteral("Tahoma")))
        return;
    for (const char* file : {"tahoma.ttf", "tahomabd.ttf"})
        QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/wine/fonts/") +
                                          QLatin1String(file));
}
