#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// A clipboard format, and its data, that tells this system's clipboard history keepers to leave
// what was copied alone.
struct SecretMark
{
    QString Format;
    QByteArray Data;
};

// Every mark a copied password carries here; the first one is what recognises it as a secret.
const QList<SecretMark>& SecretMarks();
