#include "clipboard.h"

#include "secretmarks.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>

namespace {

const QString PlainText = QStringLiteral("text/plain");

// Plain text, made the first time it is asked for, and the marks this system's clipboard history
// keepers read.
class SecretText : public QMimeData
{
public:
    explicit SecretText(std::function<QString()> text) : m_make(std::move(text))
    {
        for (const SecretMark& mark : SecretMarks()) {
            setData(mark.Format, mark.Data);
            m_formats << mark.Format;
        }
    }

    QStringList formats() const override { return m_formats; }
    bool hasFormat(const QString& type) const override { return m_formats.contains(type); }

protected:
    QVariant retrieveData(const QString& type, QMetaType wanted) const override
    {
        if (type != PlainText)
            return QMimeData::retrieveData(type, wanted);
        if (m_make) {
            m_text = m_make();
            m_make = nullptr; // and what it kept of the text it was made from
        }
        return m_text;
    }

private:
    mutable std::function<QString()> m_make;
    mutable QString m_text;
    QStringList m_formats{PlainText};
};

bool IsSecret(const QMimeData* data)
{
    const SecretMark& mark = SecretMarks().constFirst();
    return data && data->data(mark.Format) == mark.Data;
}

} // namespace

const QMimeData* OfferSecretText(std::function<QString()> text, QClipboard::Mode mode)
{
    auto* data = new SecretText(std::move(text));
    QGuiApplication::clipboard()->setMimeData(data, mode);
    return data;
}

const TextClipboard& SecretClipboard()
{
    class Secret : public TextClipboard
    {
    public:
        const QMimeData* Offer(std::function<QString()> text, QClipboard::Mode mode) const override
        {
            return OfferSecretText(std::move(text), mode);
        }
    };
    static const Secret secret;
    return secret;
}

void CopySecretText(const QString& text)
{
    OfferSecretText([text] { return text; }, QClipboard::Clipboard);
}

void MarkSelectionSecret(QLineEdit* edit)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection())
        return;
    // Qt has just offered the edit's selection as plain text: it is offered again, marked, before
    // any other program can have asked for it.
    QObject::connect(clipboard, &QClipboard::selectionChanged, edit, [clipboard, edit] {
        if (!clipboard->ownsSelection() || !edit->hasSelectedText())
            return;
        const QMimeData* offered = clipboard->mimeData(QClipboard::Selection);
        if (IsSecret(offered) || !offered || offered->text() != edit->selectedText())
            return;
        const QString text = edit->selectedText();
        OfferSecretText([text] { return text; }, QClipboard::Selection);
    });
}
