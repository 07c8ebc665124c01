#pragma once

#include <QStringList>

// Folders where this system may keep a Tahoma (tahoma.ttf, tahomabd.ttf) that Qt's font list does
// not show, the likeliest first: the windows are laid out in pixels for it.
QStringList TahomaFolders();
