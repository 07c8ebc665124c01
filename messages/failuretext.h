#pragma once

#include "failure.h"

#include <QString>

// The words of every failure, as both programs show them: each written here once.
QString FailureText(const Failure& failure);
QString FailureText(FailureKind kind, const QStringList& values = {});

// Not a failure, but said by both programs beside them: a save waits for its turn on a file that
// another program is writing (%1: its full path).
QString WaitingForFileText(const QString& path);
