#include "cp1251.h"

#include "cp1251_system.h"
#include "failure.h"

#include <array>
#include <cstdint>
#include <memory>

namespace {

// What each byte decodes to, asked of the system's own converter once. The one byte Windows-1251
// leaves undefined (0x98) is decoded as U+FFFD rather than stopping: decoding never loses the rest
// of a text.
const std::array<char16_t, 256>& DecodeTable()
{
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> result{};
        for (int b = 0; b < 256; ++b)
            result[b] = Cp1251::SystemDecodeByte(static_cast<unsigned char>(b));
        return result;
    }();
    return table;
}

// The byte each UTF-16 unit encodes to, or -1: the decoding turned round, so that both ways agree
// and a character counts as encodable by one rule on every system.
const std::array<std::int16_t, 0x10000>& EncodeTable()
{
    static const auto table = [] {
        auto result = std::make_unique<std::array<std::int16_t, 0x10000>>();
        result->fill(-1);
        const std::array<char16_t, 256>& decode = DecodeTable();
        for (int b = 0; b < 256; ++b)
            if (decode[b] != u'\uFFFD')
                (*result)[decode[b]] = static_cast<std::int16_t>(b);
        return result;
    }();
    return *table;
}

} // namespace

namespace Cp1251 {

std::string Encode(QStringView text)
{
    const std::array<std::int16_t, 0x10000>& table = EncodeTable();
    std::string bytes(static_cast<size_t>(text.size()), '\0');
    for (qsizetype at = 0; at < text.size(); ++at) {
        const std::int16_t byte = table[text[at].unicode()];
        if (byte < 0)
            throw Failure(FailureKind::NotWindows1251,
                          {Describe(text, at), QString::number(at + 1)});
        bytes[static_cast<size_t>(at)] = static_cast<char>(byte);
    }
    return bytes;
}

QString Decode(std::string_view bytes)
{
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    Decode(bytes, reinterpret_cast<char16_t*>(text.data()));
    return text;
}

void Decode(std::string_view bytes, char16_t* out)
{
    // Byte by byte through a table filled once: a list of megabytes decodes in about a
    // millisecond, where a call into the system's converter costs ten times that.
    const std::array<char16_t, 256>& table = DecodeTable();
    for (const char byte : bytes)
        *out++ = table[static_cast<unsigned char>(byte)];
}

bool CanEncode(QChar c)
{
    return EncodeTable()[c.unicode()] >= 0;
}

QString Composed(QStringView text)
{
    return text.toString().normalized(QString::NormalizationForm_C);
}

bool IsControl(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7F;
}

QString Describe(QStringView text, qsizetype at)
{
    if (at < 0 || at >= text.size())
        return QStringLiteral("«?»");
    qsizetype length = 1;
    char32_t code = text[at].unicode();
    if (text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate()) {
        code = QChar::surrogateToUcs4(text[at], text[at + 1]);
        length = 2;
    }
    const QString number = QString::number(code, 16).toUpper().rightJustified(4, QLatin1Char('0'));
    // A control or a direction override would act on the terminal or the message instead of
    // showing: such a character is named by its code alone.
    if (!QChar::isPrint(code))
        return QStringLiteral("U+%1").arg(number);
    return QStringLiteral("«%1» (U+%2)").arg(text.mid(at, length).toString(), number);
}

QString KeepPasswordCharacters(QStringView text)
{
    QString kept = KeepEncodable(text);
    kept.removeIf(IsControl);
    return kept;
}

QString KeepEncodable(QStringView text)
{
    QString kept;
    kept.reserve(text.size());
    for (QChar c : text)
        if (CanEncode(c))
            kept.append(c);
    return kept;
}

} // namespace Cp1251
