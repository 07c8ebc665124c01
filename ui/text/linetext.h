#pragma once

#include "textmodel.h"

#include <functional>
#include <QString>

// The text of a one-line field that holds only what its character filter keeps. What it is
// given is composed (NFC) first, so that a letter and its combining mark are one character.
class LineText : public TextModel
{
public:
    // The characters the field keeps of a composed text; by default, all of them.
    using CharacterFilter = std::function<QString(QStringView)>;
    void SetCharacterFilter(CharacterFilter keep);

    const QString& Text() const { return m_text; }

    qint64 LineCount() const override { return 1; }
    QStringView Line(qint64) const override { return m_text; }
    QString Between(TextPosition from, TextPosition to) const override;
    std::function<QString()> Excerpt(TextPosition from, TextPosition to) const override;
    TextPosition EndOf(TextPosition from, QStringView text) const override;
    qint64 OffsetOf(TextPosition p) const override { return p.Column; }
    TextPosition PositionOf(qint64 offset) const override;
    QString Accepted(TextPosition& from, QString text) const override;
    void Replace(TextPosition from, TextPosition to, const QString& text) override;

private:
    QString m_text;
    CharacterFilter m_keep;
};
