/*
 * Decodes outside text into code points and writes each one as itself or as its code in angle
 * brackets. The byte overload cuts its input into valid UTF-8 runs and single stray bytes, asking
 * FirstInvalidUtf8 for each cut, and passes the runs to the text overload; paths take the byte
 * route. The functions share no state.
 */
#include "visibletext.h"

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
    // Padding only widens: 0x9 gives U+0009, while 0x1F600 keeps its five digits.
    return QStringLiteral("U+%1").arg(
        QString::number(code, 16).toUpper().rightJustified(4, QLatin1Char('0')));
}

QString VisibleText(QStringView text)
{
    QString shown;
    // Decoding first joins surrogate pairs, so a character past U+FFFF is judged whole.
    for (const char32_t code : text.toUcs4())
        AppendVisible(shown, code);
    return shown;
}

QString VisibleText(QByteArrayView bytes)
{
    QString shown;
    for (qsizetype at = 0; at < bytes.size();) {
        // The offset counts from `at`, not from the start of bytes.
        const qsizetype bad = FirstInvalidUtf8(bytes.sliced(at));
        const qsizetype good = bad < 0 ? bytes.size() - at : bad;
        shown += VisibleText(QString::fromUtf8(bytes.sliced(at, good)));
        at += good;
        if (at < bytes.size()) {
            shown += QStringLiteral("<0x%1>").arg(
                QString::number(static_cast<unsigned char>(bytes[at]), 16).toUpper());
            // One byte at a time: a cut-off E2 82 at the end shows as <0xE2><0x82>.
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

bool IsHiddenControl(QChar c)
{
    // A lone surrogate half is in none of the categories tested, so characters past U+FFFF need
    // the char32_t overload.
    return IsHiddenControl(char32_t{c.unicode()});
}

bool IsHiddenControl(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    return category == QChar::Other_Control || category == QChar::Other_Format ||
           category == QChar::Separator_Line || category == QChar::Separator_Paragraph;
}

qsizetype FirstInvalidUtf8(QByteArrayView text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const qsizetype size = text.size();
    for (qsizetype at = 0; at < size;) {
        const unsigned char lead = bytes[at];
        int more = 0;
        char32_t code = 0;
        // The smallest code that needs this many bytes: E0 80 AF decodes to 0x2F, below 0x800, and
        // is refused as overlong.
        char32_t least = 0;
        if (lead < 0x80) {
            ++at;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1, code = lead & 0x1F, least = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2, code = lead & 0x0F, least = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3, code = lead & 0x07, least = 0x10000;
        } else {
            return at;
        }
        for (int i = 1; i <= more; ++i) {
            // The bound is tested before the byte is read; a sequence cut short is reported at its
            // lead byte.
            if (at + i >= size || (bytes[at + i] & 0xC0) != 0x80)
                return at;
            code = code << 6 | (bytes[at + i] & 0x3F);
        }
        // Overlong forms, surrogates and codes past U+10FFFF are not UTF-8 either.
        if (code < least || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
            return at;
        at += more + 1;
    }
    return -1;
}
