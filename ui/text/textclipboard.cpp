/*
 * Puts plain text on the clipboard and returns the mime data held there afterwards.
 */
#include "textclipboard.h"

#include <QGuiApplication>

const QMimeData* TextClipboard::Offer(std::function<QString()> text, QClipboard::Mode mode) const
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(text(), mode);
    return clipboard->mimeData(mode);
}
