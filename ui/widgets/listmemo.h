#pragma once

#include "memolayout.h"
#include "memotext.h"
#include "textcontrol.h"

#include <functional>
#include <QAbstractScrollArea>

// A multi-line plain-text editor made for password lists of millions of lines, and for lines of
// millions of characters: the text (MemoText) keeps each line's count of wrapped rows, the
// layout (MemoLayout) lays out only what changed and what is on screen, and this widget edits
// and paints on top of them, its editing a TextControl's. Lines wrap at the widget's width (at word
// boundaries, or anywhere in a word too long for a row); there is no horizontal scrolling.
class ListMemo : public QAbstractScrollArea, private TextModel, private TextView
{
    Q_OBJECT

public:
    using Position = TextPosition;

    explicit ListMemo(QWidget* parent = nullptr);
    ~ListMemo() override;

    // Replaces the whole text ('\n', "\r\n" and '\r' all break lines); textChanged() follows
    // only when the text differs from what was there.
    void SetText(QString text);
    QString Text() const { return m_text.Text(); }
    // The text in order, piece by piece, with '\n' between lines; no piece is copied.
    void ForEachPiece(const std::function<void(QStringView)>& visit) const;
    void Clear();
    bool IsEmpty() const { return m_text.IsEmpty(); }
    const MemoText& Content() const { return m_text; }

    // Rows the text is shown on; an empty last line after a closing line break is not counted.
    qint64 Rows() const { return m_text.Rows(); }
    qint64 LineCount() const override { return m_text.LineCount(); }
    // Characters of the text, each line break counting two (CR LF).
    qint64 CharacterCount() const { return m_text.Characters() + 2 * (LineCount() - 1); }

    // The width that lines wrap at, and the height of a row.
    qreal WrapWidth() const;
    int RowHeight() const { return m_layout.RowHeight(); }

    // The rectangle of the character at a position, in viewport coordinates.
    QRect CharacterRect(Position p) const override;
    // The position nearest to a point of the viewport.
    Position PositionAt(const QPoint& point) const override;

    TextControl& Control() { return m_control; }
    const TextControl& Control() const { return m_control; }

signals:
    // The text was edited by the user or replaced by a different one.
    void textChanged();

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

private:
    // The text, to the control.
    QStringView Line(qint64 line) const override { return m_text.Line(line); }
    QString Between(Position from, Position to) const override { return m_text.Between(from, to); }
    std::function<QString()> Excerpt(Position from, Position to) const override;
    Position EndOf(Position from, QStringView text) const override
    {
        return MemoText::EndOf(from, text);
    }
    qint64 OffsetOf(Position p) const override { return m_text.OffsetOf(p); }
    Position PositionOf(qint64 offset) const override { return m_text.PositionOf(offset); }
    QString Accepted(Position& from, QString text) const override;
    void Replace(Position from, Position to, const QString& text) override;

    // The view, to the control.
    QWidget* Field() const override { return const_cast<ListMemo*>(this); }
    QWidget* Surface() const override { return viewport(); }
    bool MultiLine() const override { return true; }
    QRect CaretRect() const override;
    Position RowEdge(Position p, bool end) const override;
    Position RowsAway(Position p, qint64 rows, qreal& x) const override;
    qint64 PageRows() const override;
    void ScrollRows(qint64 rows) override;
    bool Beyond(const QPoint& point) const override;
    Position DragPosition(const QPoint& point) override;
    void Edited() override { UpdateScrollBar(); }
    void ShowCaret() override;
    void Repaint() override { viewport()->update(); }

    // Layout.
    // Measures every line again when the width or the font has changed since the last time.
    void UpdateMetrics();
    void UpdateScrollBar();
    int RowOf(Position p) const;
    // The caret's row in the whole text, and its x within the row.
    std::pair<qint64, qreal> CaretPlace() const;
    void PaintComposition(QPainter& painter) const;

    MemoText m_text;
    MemoLayout m_layout;
    TextControl m_control{*this, *this};
};
