#include "secretmarks.h"

// The formats Windows documents for clipboard contents that must not be kept: monitors such as
// the clipboard history skip everything copied with the first; the other two keep it out of the
// history (Win+V) and off the cloud clipboard, each a DWORD that is 0. Qt registers each format
// by its name.
const QList<SecretMark>& SecretMarks()
{
    static const QList<SecretMark> marks = {
        {QStringLiteral("ExcludeClipboardContentFromMonitorProcessing"), QByteArray(4, '\0')},
        {QStringLiteral("CanIncludeInClipboardHistory"), QByteArray(4, '\0')},
        {QStringLiteral("CanUploadToCloudClipboard"), QByteArray(4, '\0')},
    };
    return marks;
}
