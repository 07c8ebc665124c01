#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// What a copied password carries beside its text, so that clipboard histories and the systems'
// clipboard services keep it to themselves: a format and its bytes. One file per system.
struct SecretMark
{
    QString Format;
    QByteArray Value;
};

QList<SecretMark> SecretMarks();
