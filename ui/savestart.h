#pragma once

#include <QString>

// The folder `folder` names if it exists, else the nearest one above it that does; empty when
// none does.
QString NearestExistingFolder(QString folder);

// Where a save dialog opens for the name of the last save: in its folder with the whole name, or,
// where that folder is gone, in the nearest one that still exists with the file's name alone.
struct SaveStart
{
    QString Folder; // empty: the dialog's own choice
    QString Name;
};
SaveStart StartOfSave(const QString& fileName);
