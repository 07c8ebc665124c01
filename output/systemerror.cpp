#include "systemerror.h"

#include "failure.h"
#include "visibletext.h"

#include <QDir>
#include <QFileInfo>

void RaiseCannotCreateFile(const QString& path, int err)
{
    // A name holding a direction override would turn the rest of the sentence round.
    const QString fullPath = VisibleText(QFileInfo(path).absoluteFilePath());
    throw Failure(QStringLiteral("Cannot create file \"%1\". %2")
                      .arg(QDir::toNativeSeparators(fullPath), SystemReason(err))
                      .toStdString());
}

void RaiseStreamWriteError()
{
    throw Failure("Stream write error");
}
