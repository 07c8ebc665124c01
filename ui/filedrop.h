#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// A one-file list in the DROPFILES layout that Windows file managers paste: a 20-byte header
// (offset of the list, drop point, flags, names wide) followed by the name in UTF-16 and the two
// terminators. A narrow list would be read in the reader's ANSI code page, which names another
// file wherever that is not the one the list was written in.
QByteArray FileDropBlock(const QString& fileName);

// Replaces the clipboard's contents with the file itself, so that a file manager pastes a copy of
// the file rather than its name. `window` (a native window handle, WId) owns the clipboard's new
// contents where the system asks for an owner, as Windows does. Raises Failure when the clipboard
// cannot take it.
void CopyFileToClipboard(const QString& fileName, quintptr window);
