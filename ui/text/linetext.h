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
    QString Between(MemoPosition from, MemoPosition to) const override;
    std::function<QString()> Excerpt(MemoPosition from, MemoPosition to) const override;
    MemoPosition EndOf(MemoPosition from, QStringView text) const override;
    qint64 OffsetOf(MemoPosition p) const override { return p.Column; }
    MemoPosition PositionOf(qint64 offset) const override;
    QString Accepted(MemoPosition& from, QString text) const override;
    void Replace(MemoPosition from, MemoPosition to, const QString& text) override;

private:
    QString m_text;
    CharacterFilter m_keep;
};
