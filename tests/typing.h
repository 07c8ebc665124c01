#pragma once

#include <QString>
#include <QTest>

// Types text that QTest's key tables do not cover, such as Cyrillic letters.
inline void TypeText(QWidget* widget, const QString& text)
{
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key(c.toUpper().unicode()), QString(c),
                            Qt::NoModifier);
}
