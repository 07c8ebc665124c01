#pragma once

#include <QString>

// What the save dialog returns: the file and the type chosen for it.
struct SaveFileChoice
{
    QString FileName;
    int FilterIndex = 0;
};
