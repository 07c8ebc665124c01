#include "fontfiles.h"

#include <QDir>
#include <windows.h>

// After windows.h, whose types they use.
#include <knownfolders.h>
#include <shlobj.h>

namespace {

QString FontsFolder()
{
    wchar_t* path = nullptr;
    QString folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Fonts, 0, nullptr, &path)))
        folder = QString::fromWCharArray(path);
    CoTaskMemFree(path);
    return folder;
}

// Wine names the folder of its own files, fonts among them, in NT form (\??\Z:\usr\share\wine);
// Wine's Tahoma is there and not always in the system's font list.
QString WineFontsFolder()
{
    QString data = qEnvironmentVariable("WINEDATADIR");
    if (data.isEmpty())
        return {};
    if (data.startsWith(QLatin1String("\\??\\")))
        data.remove(0, 4);
    return data + QLatin1String("\\fonts");
}

} // namespace

// Windows ships Tahoma in its fonts folder. Every name is a whole one: a path without a drive
// would be read against whatever drive the program was started from.
QStringList TahomaFolders()
{
    QStringList folders;
    for (const QString& folder : {FontsFolder(), WineFontsFolder()})
        if (!folder.isEmpty())
            folders << QDir::fromNativeSeparators(folder);
    return folders;
}
