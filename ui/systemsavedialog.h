#pragma once

#include "savefilechoice.h"

#include <optional>
#include <QStringList>

class QWidget;

// The save dialog as this system shows it, opened where the last save went (or as near as still
// exists) with that file type; what the user confirmed, or nothing when they cancelled. It keeps
// nothing between runs: the program remembers the last save itself.
std::optional<SaveFileChoice> AskSystemSaveFile(QWidget* parent, const SaveFileChoice& start,
                                                const QStringList& filters);
