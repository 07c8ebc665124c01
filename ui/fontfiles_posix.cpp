#include "fontfiles.h"

// Debian has no Tahoma for fontconfig, but Wine's fonts package carries a metric-compatible one.
QStringList TahomaFolders()
{
    return {QStringLiteral("/usr/share/wine/fonts")};
}
