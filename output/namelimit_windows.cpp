#include "namelimit.h"

#include <QDir>
#include <string>
#include <windows.h>

bool NameFitsFolder(const QString& folder, const QString& name)
{
    // The limit belongs to the volume the folder is on.
    const QString root =
        QDir::toNativeSeparators(QDir(folder).absolutePath()).section(QLatin1Char('\\'), 0, 0) +
        QLatin1Char('\\');
    DWORD maximum = 0;
    if (!GetVolumeInformationW(root.toStdWString().c_str(), nullptr, 0, nullptr, &maximum, nullptr,
                               nullptr, 0))
        maximum = MAX_PATH - 1;
    return name.size() <= static_cast<qsizetype>(maximum);
}
