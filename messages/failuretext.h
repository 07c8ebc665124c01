#pragma once

#include "failure.h"

#include <QString>

// The words of every failure, as both programs show them: each written here once.
QString FailureText(const Failure& failure);
QString FailureText(FailureKind kind, const QStringList& values = {});
