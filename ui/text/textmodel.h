#pragma once

#include "textposition.h"

#include <functional>
#include <QString>

// The text a TextControl edits, as lines of characters. The list memo's text has many lines; the
// own set's has one.
class TextModel
{
public:
    virtual ~TextModel() = default;

    virtual qint64 LineCount() const = 0;
    virtual QStringView Line(qint64 line) const = 0;
    virtual QString Between(TextPosition from, TextPosition to) const = 0;
    // The text between two places, put together only when it is asked for: a copy of millions of
    // lines is offered at once.
    virtual std::function<QString()> Excerpt(TextPosition from, TextPosition to) const = 0;
    // Where text put in at `from` ends.
    virtual TextPosition EndOf(TextPosition from, QStringView text) const = 0;
    // A place as an offset into the text with '\n' between lines, as screen readers count, and
    // back.
    virtual qint64 OffsetOf(TextPosition p) const = 0;
    virtual TextPosition PositionOf(qint64 offset) const = 0;

    // What the text keeps of `text` put in at `from`. `from` may move back, to take in a
    // character that the new text composes with.
    virtual QString Accepted(TextPosition& from, QString text) const = 0;
    // Puts text in place of what is between two places; `text` is what Accepted() kept.
    virtual void Replace(TextPosition from, TextPosition to, const QString& text) = 0;

    TextPosition End() const
    {
        const qint64 last = LineCount() - 1;
        return {last, Line(last).size()};
    }
};
