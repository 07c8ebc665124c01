#pragma once

#include "textclipboard.h"

#include <functional>
#include <QClipboard>

class QLineEdit;
class QMimeData;
class QString;

// Puts a password (or a list of them) on the clipboard as plain text, marked as a secret so that
// clipboard managers that honour the hint keep it out of their history.
void CopySecretText(const QString& text);

// The same for text that is made only when a program asks for it (a list of millions of lines
// is offered at once, and put together on the first request), on the clipboard or the X11
// primary selection. Returns what was offered, so that the offer can be recognised later.
const QMimeData* OfferSecretText(std::function<QString()> text, QClipboard::Mode mode);

// Where a text field holding passwords sends its copies and its primary selection: marked as
// secrets, as above.
const TextClipboard& SecretClipboard();

// Marks what a line edit offers as the X11 primary selection (Qt offers a line edit's selection
// there by itself, unmarked) as a secret too.
void MarkSelectionSecret(QLineEdit* edit);
