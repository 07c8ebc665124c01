/*
 * Finds where a save dialog should open by climbing from the last file's folder to the nearest
 * directory that exists.
 */
#include "savestart.h"

#include <QFileInfo>

QString NearestExistingFolder(QString folder)
{
    while (!QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).path();
        // The root is its own parent, so the climb ends here.
        if (parent == folder)
            return QString();
        folder = parent;
    }
    return folder;
}

SaveStart StartOfSave(const QString& fileName)
{
    if (fileName.isEmpty())
        return {};
    const QFileInfo info(fileName);
    const QString folder = NearestExistingFolder(info.absolutePath());
    return {folder, folder == info.absolutePath() ? fileName : info.fileName()};
}
