#pragma once

#include "textposition.h"

#include <QRect>

class QWidget;

// The field a TextControl edits in: it shows the text, scrolls, and tells where things are on
// screen. Points and rectangles are those of Surface().
class TextView
{
public:
    virtual ~TextView() = default;

    // The widget that has the focus and speaks to screen readers.
    virtual QWidget* Field() const = 0;
    // The widget the text is painted on, which takes the mouse and drops.
    virtual QWidget* Surface() const = 0;
    // Whether the text has lines and rows to move between (and Enter breaks a line).
    virtual bool MultiLine() const = 0;

    virtual TextPosition PositionAt(const QPoint& point) const = 0;
    virtual QRect CaretRect() const = 0;
    virtual QRect CharacterRect(TextPosition p) const = 0;
    // The start or end of the row a place is on.
    virtual TextPosition RowEdge(TextPosition p, bool end) const = 0;
    // The place `rows` rows away, nearest to `x` (measured first where it is negative), and the
    // rows a page holds. Only a multi-line view is asked.
    virtual TextPosition RowsAway(TextPosition p, qint64, qreal&) const { return p; }
    virtual qint64 PageRows() const { return 1; }
    virtual void ScrollRows(qint64) {}

    // Whether a point is past the edges the text scrolls across.
    virtual bool Beyond(const QPoint& point) const = 0;
    // Where a drag's selection ends with the pointer at a point, scrolling when it is Beyond().
    virtual TextPosition DragPosition(const QPoint& point) = 0;

    // The text changed; the caret moved and is to be in sight; what is painted is out of date.
    virtual void Edited() {}
    virtual void ShowCaret() = 0;
    virtual void Repaint() = 0;
};
