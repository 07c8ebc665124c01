#pragma once

class QString;

// Puts a password (or a list of them) on the clipboard as plain text, marked as a secret so that
// clipboard managers that honour the hint keep it out of their history.
void CopySecretText(const QString& text);
