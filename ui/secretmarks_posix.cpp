#include "secretmarks.h"

QList<SecretMark> SecretMarks()
{
    // KDE's Klipper, and the history keepers that follow it, leave out what carries this.
    return {{QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret")}};
}
