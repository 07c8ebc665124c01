#pragma once

#include <QString>
#include <QStringList>

// A message's pattern with %1, %2… taken from `values` in order, in one pass, so that what a
// value holds is never read as a place for another; a place with no value stays as it is.
QString FillIn(QStringView pattern, const QStringList& values);
