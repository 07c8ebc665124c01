#pragma once

#include <QFile>
#include <QMimeData>
#include <QUrl>

// What a saved file and the file on the clipboard look like to this system's other programs.

// Whether anyone but the owner may read the file.
inline bool OthersMayRead(const QString& path)
{
    return QFile(path).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup);
}

// Whether the clipboard offers the file itself in the form file managers paste as a copy (GNOME's
// and the GTK-based ones' own format, beside the URL list).
inline bool ClipboardOffersFileCopy(const QMimeData* data, const QString& path)
{
    return data->data(QStringLiteral("x-special/gnome-copied-files")) ==
           "copy\n" + QUrl::fromLocalFile(path).toEncoded();
}
