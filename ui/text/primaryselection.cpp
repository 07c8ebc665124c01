#include "primaryselection.h"

#include "clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

const QMimeData* OfferText(const std::function<QString()>& text, bool secret, bool selection)
{
    const QClipboard::Mode mode = selection ? QClipboard::Selection : QClipboard::Clipboard;
    if (secret)
        return OfferSecretText(text, mode);
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(text(), mode);
    return clipboard->mimeData(mode);
}

bool PrimarySelection::Supported() const
{
    return QGuiApplication::clipboard()->supportsSelection();
}

QString PrimarySelection::Text() const
{
    return QGuiApplication::clipboard()->text(QClipboard::Selection);
}

void PrimarySelection::Offer(const std::function<QString()>& text, bool secret)
{
    m_offered = OfferText(text, secret, true);
}

void PrimarySelection::Withdraw()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (m_offered && clipboard->ownsSelection() &&
        clipboard->mimeData(QClipboard::Selection) == m_offered)
        clipboard->clear(QClipboard::Selection);
    m_offered = nullptr;
}
