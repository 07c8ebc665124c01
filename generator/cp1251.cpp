#include "cp1251.h"

#include "failure.h"

#include <array>
#include <cstring>
#include <iconv.h>
#include <QHash>

namespace {

class IconvHandle
{
public:
    IconvHandle(const char* to, const char* from) : m_cd(iconv_open(to, from))
    {
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            throw Failure(std::string("Нет преобразования текста ") + from + " → " + to);
    }
    ~IconvHandle() { iconv_close(m_cd); }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;

    iconv_t get() const { return m_cd; }

private:
    iconv_t m_cd;
};

// Opening a converter costs far more than converting a password, so each thread keeps one.
iconv_t Encoder()
{
    thread_local IconvHandle handle("WINDOWS-1251", "UTF-16LE");
    return handle.get();
}

iconv_t Decoder()
{
    thread_local IconvHandle handle("UTF-16LE", "WINDOWS-1251");
    return handle.get();
}

// What each byte decodes to. The one byte Windows-1251 leaves undefined (0x98) is decoded as
// U+FFFD rather than stopping: decoding never loses the rest of a text.
const std::array<char16_t, 256>& DecodeTable()
{
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> result{};
        for (int b = 0; b < 256; ++b) {
            char byte = static_cast<char>(b);
            char16_t unit = 0;
            char* in = &byte;
            size_t inLeft = 1;
            char* out = reinterpret_cast<char*>(&unit);
            size_t outLeft = sizeof unit;
            iconv(Decoder(), nullptr, nullptr, nullptr, nullptr);
            const bool decoded =
                iconv(Decoder(), &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1) &&
                outLeft == 0;
            result[b] = decoded ? unit : u'\uFFFD';
        }
        return result;
    }();
    return table;
}

// Which UTF-16 units Windows-1251 holds.
const QHash<char16_t, bool>& EncodableSet()
{
    static const QHash<char16_t, bool> set = [] {
        QHash<char16_t, bool> result;
        for (const char16_t unit : DecodeTable())
            if (unit != u'\uFFFD')
                result.insert(unit, true);
        return result;
    }();
    return set;
}

} // namespace

namespace Cp1251 {

std::string Encode(QStringView text)
{
    std::string bytes(static_cast<size_t>(text.size()), '\0');
    if (text.isEmpty())
        return bytes;
    iconv_t cd = Encoder();
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in = reinterpret_cast<char*>(const_cast<QChar*>(text.data()));
    size_t inLeft = static_cast<size_t>(text.size()) * sizeof(QChar);
    char* out = bytes.data();
    size_t outLeft = bytes.size();
    if (iconv(cd, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1)) {
        const qsizetype at = text.size() - static_cast<qsizetype>(inLeft / sizeof(QChar));
        throw Failure(QStringLiteral("Символ %1 в позиции %2 нельзя записать в кодировке "
                                     "Windows-1251")
                          .arg(Describe(text, at))
                          .arg(at + 1)
                          .toStdString());
    }
    bytes.resize(bytes.size() - outLeft);
    return bytes;
}

QString Decode(std::string_view bytes)
{
    // Byte by byte through a table that iconv filled once: a list of megabytes decodes in about a
    // millisecond, where a call into iconv costs ten times that.
    const std::array<char16_t, 256>& table = DecodeTable();
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (const char byte : bytes)
        *out++ = table[static_cast<unsigned char>(byte)];
    return text;
}

bool CanEncode(QChar c)
{
    return EncodableSet().contains(c.unicode());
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
