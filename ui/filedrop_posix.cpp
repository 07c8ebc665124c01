#include "filedrop.h"

#include "failure.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

void CopyFileToClipboard(const QString& fileName, quintptr)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        throw Failure(FailureKind::CannotOpenClipboard);
    const QUrl url = QUrl::fromLocalFile(fileName);
    auto* data = new QMimeData;
    data->setUrls({url});
    // GNOME's and the GTK-based file managers' own format: without it they paste the name.
    data->setData(QStringLiteral("x-special/gnome-copied-files"), "copy\n" + url.toEncoded());
    clipboard->setMimeData(data);
}
