#include "clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

void CopySecretText(const QString& text)
{
    auto* data = new QMimeData;
    data->setText(text);
    // The hint KDE's Klipper and other history keepers read; the text itself is unchanged.
    data->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
    QGuiApplication::clipboard()->setMimeData(data);
}
