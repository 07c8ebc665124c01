#include "fillin.h"

QString FillIn(QStringView pattern, const QStringList& values)
{
    QString filled;
    filled.reserve(pattern.size());
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const qsizetype n = i + 1 < pattern.size() ? pattern[i + 1].digitValue() : -1;
        if (pattern[i] == u'%' && n >= 1 && n <= values.size()) {
            filled += values[n - 1];
            ++i;
        } else {
            filled += pattern[i];
        }
    }
    return filled;
}
