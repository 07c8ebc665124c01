/*
 * Works on the application clipboard's selection mode, and remembers the mime data of the last
 * offer so that only that offer is taken back.
 */
#include "primaryselection.h"

#include <QClipboard>
#include <QGuiApplication>

bool PrimarySelection::Supported() const
{
    return QGuiApplication::clipboard()->supportsSelection();
}

QString PrimarySelection::Text() const
{
    return QGuiApplication::clipboard()->text(QClipboard::Selection);
}

void PrimarySelection::Offer(const std::function<QString()>& text, const TextClipboard& clipboard)
{
    m_offered = clipboard.Offer(text, QClipboard::Selection);
}

void PrimarySelection::Withdraw()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The pointer is only compared, not followed: another owner may have replaced the offer.
    if (m_offered && clipboard->ownsSelection() &&
        clipboard->mimeData(QClipboard::Selection) == m_offered)
        clipboard->clear(QClipboard::Selection);
    m_offered = nullptr;
}
