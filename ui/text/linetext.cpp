#include "linetext.h"

#include <algorithm>

namespace {

QString Composed(const QString& text)
{
    return text.normalized(QString::NormalizationForm_C);
}

} // namespace

void LineText::SetCharacterFilter(CharacterFilter keep)
{
    m_keep = std::move(keep);
}

QString LineText::Between(TextPosition from, TextPosition to) const
{
    return m_text.mid(from.Column, to.Column - from.Column);
}

std::function<QString()> LineText::Excerpt(TextPosition from, TextPosition to) const
{
    return [text = m_text, from = from.Column, to = to.Column] {
        return text.mid(from, to - from);
    };
}

TextPosition LineText::EndOf(TextPosition from, QStringView text) const
{
    return {0, from.Column + text.size()};
}

TextPosition LineText::PositionOf(qint64 offset) const
{
    return {0, std::clamp<qsizetype>(offset, 0, m_text.size())};
}

QString LineText::Accepted(TextPosition& from, QString text) const
{
    auto keep = [this](QStringView kept) {
        return m_keep ? m_keep(kept) : kept.toString();
    };
    if (from.Column == 0 || text.isEmpty())
        return keep(Composed(text));
    // Only the new characters are looked at, with the one before them: a combining mark typed or
    // pasted after a letter makes one letter with it, as "е" + U+0308 makes "ё". A mark that
    // makes a letter the filter drops ("x" + U+0308 in Windows-1251) is dropped, the letter kept.
    const QChar before = m_text[from.Column - 1];
    const QString composed = Composed(QString(before) + text);
    if (composed[0] != before && !keep(composed.first(1)).isEmpty()) {
        --from.Column;
        return keep(composed);
    }
    return keep(QStringView(composed).sliced(1));
}

void LineText::Replace(TextPosition from, TextPosition to, const QString& text)
{
    m_text.replace(from.Column, to.Column - from.Column, text);
}
