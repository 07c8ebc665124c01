#include "secretmarks.h"

#include <QtEndian>

namespace {

// A clipboard format that Windows registers by name, as Qt offers it.
QString Registered(const char* name)
{
    return QStringLiteral("application/x-qt-windows-mime;value=\"%1\"").arg(QLatin1String(name));
}

QByteArray Dword(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

} // namespace

QList<SecretMark> SecretMarks()
{
    // The formats Windows documents for this: clipboard monitors skip the content, and it goes
    // neither into the clipboard history (Win+V) nor to the cloud clipboard.
    return {{Registered("ExcludeClipboardContentFromMonitorProcessing"), Dword(0)},
            {Registered("CanIncludeInClipboardHistory"), Dword(0)},
            {Registered("CanUploadToCloudClipboard"), Dword(0)}};
}
