#include "systemerror.h"

#include <cstring>

QString SystemReason(int err)
{
    char buffer[256];
    // The GNU strerror_r: the text may be a static string rather than the buffer.
    const char* text = strerror_r(err, buffer, sizeof buffer);
    QString reason = QString::fromLocal8Bit(text);
    // The error box adds its own full stop.
    while (reason.endsWith(QLatin1Char('.')))
        reason.chop(1);
    return reason;
}
