#include "systemerror.h"

#include "failure.h"
#include "visibletext.h"

#include <QDir>
#include <QFileInfo>

void RaiseCannotCreateFile(const QString& path, int err)
{
    // A name holding a direction override would turn the rest of the sentence round.
    const QString fullPath = VisibleText(QFileInfo(path).absoluteFilePath());
    throw Failure(FailureKind::CannotCreateFile,
                  {QDir::toNativeSeparators(fullPath), SystemReason(err)});
}

void RaiseStreamWriteError()
{
    throw Failure(FailureKind::StreamWriteError);
}
