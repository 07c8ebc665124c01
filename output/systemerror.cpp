#include "systemerror.h"

#include "failure.h"

#include <QDir>
#include <QFileInfo>

void RaiseCannotCreateFile(const QString& path, int err)
{
    const QString fullPath = QFileInfo(path).absoluteFilePath();
    throw Failure(QStringLiteral("Cannot create file \"%1\". %2")
                      .arg(QDir::toNativeSeparators(fullPath), SystemReason(err))
                      .toStdString());
}

void RaiseStreamWriteError()
{
    throw Failure("Stream write error");
}
