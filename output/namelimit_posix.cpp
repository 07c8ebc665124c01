#include "namelimit.h"

#include <QFile>
#include <unistd.h>

bool NameFitsFolder(const QString& folder, const QString& name)
{
    const long maximum = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    return maximum <= 0 || QFile::encodeName(name).size() <= maximum;
}
