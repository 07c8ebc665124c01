#pragma once

#include "linetext.h"
#include "textcontrol.h"

#include <memory>
#include <QHash>
#include <QWidget>
#include <utility>

class QTextLayout;

// The one-line text field of the own set. An own set may be pasted a million characters long,
// and a QLineEdit lays out and shapes its whole text on every key; this field lays out only the
// characters in sight, so a key costs the same at any length. It scrolls by whole characters, the
// first one shown always at its left edge. Its text is a LineText, and its editing a
// TextControl's.
class OwnSetEdit : public QWidget, private TextView
{
    Q_OBJECT

public:
    explicit OwnSetEdit(QWidget* parent = nullptr);
    ~OwnSetEdit() override;

    TextControl& Control() { return m_control; }
    const TextControl& Control() const { return m_control; }

    void SetCharacterFilter(LineText::CharacterFilter keep);
    const QString& Text() const { return m_text.Text(); }
    bool IsEmpty() const { return m_text.Text().isEmpty(); }
    // Replaces the whole text, as a step of undo, and puts the caret at its end.
    void SetText(const QString& text);
    // Puts text in place of the selection, as pasted.
    void Insert(const QString& text) { m_control.Insert(text); }
    // Appends text and selects it, so that typing on replaces it.
    void AppendSelected(const QString& text);
    // Selects the whole text to be typed over, as a box does when it is tabbed into or a preset is
    // picked: a selection the program makes stays out of the primary selection.
    void SelectAllToTypeOver();

    qsizetype Caret() const { return m_control.Caret().Column; }
    qsizetype Anchor() const { return m_control.Anchor().Column; }
    void SetCaret(qsizetype caret, bool keepAnchor = false);
    bool HasSelection() const { return m_control.HasSelection(); }
    QString SelectedText() const { return m_control.SelectedText(); }
    // The first character shown.
    qsizetype FirstShown() const { return m_first; }

    // The rectangle of the character at an offset, and the offset nearest to a point.
    QRect CharacterRect(qsizetype offset) const;
    qsizetype OffsetAt(const QPoint& point) const;

    QSize sizeHint() const override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

signals:
    // Characters were typed (a key or an input method), not pasted or set.
    void typed();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The view of the text.
    QWidget* Field() const override { return const_cast<OwnSetEdit*>(this); }
    QWidget* Surface() const override { return Field(); }
    bool MultiLine() const override { return false; }
    TextPosition PositionAt(const QPoint& point) const override { return {0, OffsetAt(point)}; }
    QRect CaretRect() const override;
    QRect CharacterRect(TextPosition p) const override { return CharacterRect(p.Column); }
    TextPosition RowEdge(TextPosition, bool end) const override;
    bool Beyond(const QPoint& point) const override;
    TextPosition DragPosition(const QPoint& point) override;
    void ShowCaret() override;
    void Repaint() override { update(); }

    // The characters in sight, from the first shown, laid out in the field's font.
    std::unique_ptr<QTextLayout> LayOutShown() const;
    qsizetype ShownEnd() const;
    // How far a character moves the pen.
    qreal Advance(QChar c) const;
    // The width of text[from, to), or a little more than `limit` once it is wider.
    qreal Width(qsizetype from, qsizetype to, qreal limit) const;
    // The first character to show so that text up to `end` fits, ending at the right edge.
    qsizetype FirstFitting(qsizetype end) const;
    qreal TextWidth() const;
    // How wide the text before the caret may be for the caret to be in sight.
    qreal CaretRoom() const;
    QPointF TextOrigin() const;
    // Scrolls so that a place is in sight, as the caret is kept.
    void Reveal(qsizetype place);
    // The place of an offset, and of the caret, among the characters laid out: an input method's
    // text being composed stands at the caret.
    int Column(qsizetype offset) const;
    int CaretColumn() const;

    LineText m_text;
    TextControl m_control{m_text, *this};
    qsizetype m_first = 0;

    QFont m_font; // the widget's, without kerning, so that advances add up to a run's width
    mutable QHash<char16_t, qreal> m_advances;
};
