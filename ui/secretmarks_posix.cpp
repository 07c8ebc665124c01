#include "secretmarks.h"

// The hint KDE's Klipper and the other history keepers of X11 and Wayland desktops read.
const QList<SecretMark>& SecretMarks()
{
    static const QList<SecretMark> marks = {
        {QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret")}};
    return marks;
}
