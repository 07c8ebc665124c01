#include "visibletext.h"

#include "passphrase.h"

#include <QList>

namespace {

void AppendVisible(QString& shown, char32_t code)
{
    if (QChar::isPrint(code) || code == U' ')
        shown += QString::fromUcs4(&code, 1);
    else
        shown += QLatin1Char('<') + CodeOf(code) + QLatin1Char('>');
}

} // namespace

QString CodeOf(char32_t code)
{
    return QStringLiteral("U+%1").arg(
        QString::number(code, 16).toUpper().rightJustified(4, QLatin1Char('0')));
}

QString VisibleText(QStringView text)
{
    QString shown;
    for (const char32_t code : text.toUcs4())
        AppendVisible(shown, code);
    return shown;
}

QString VisibleText(QByteArrayView bytes)
{
    QString shown;
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype bad = FirstInvalidUtf8(bytes.sliced(at));
        const qsizetype good = bad < 0 ? bytes.size() - at : bad;
        shown += VisibleText(QString::fromUtf8(bytes.sliced(at, good)));
        at += good;
        if (at < bytes.size()) {
            shown += QStringLiteral("<0x%1>").arg(
                QString::number(static_cast<unsigned char>(bytes[at]), 16).toUpper());
            ++at;
        }
    }
    return shown;
}

QString VisiblePath(const std::filesystem::path& path)
{
    const std::u8string bytes = path.u8string();
    return VisibleText(QByteArrayView(reinterpret_cast<const char*>(bytes.data()),
                                      static_cast<qsizetype>(bytes.size())));
}
