#pragma once

#include "textediting.h"
#include <functional>
#include <memory>

#include <QBasicTimer>
#include <QHash>
#include <QInputMethodEvent>
#include <QWidget>
#include <utility>

class QTextLayout;

// The one-line text field of the own set. An own set may be pasted a million characters long,
// and a QLineEdit lays out and shapes its whole text on every key; this field lays out only the
// characters in sight, so a key costs the same at any length. It scrolls by whole characters, the
// first one shown always at its left edge.
//
// What it is given is composed (NFC), and it holds only what its character filter keeps:
// whatever else is typed or pasted is dropped, the rest kept.
class OwnSetEdit : public QWidget
{
    Q_OBJECT

public:
    explicit OwnSetEdit(QWidget* parent = nullptr);
    ~OwnSetEdit() override;

    // The characters the field keeps of a composed text; by default, all of them.
    using CharacterFilter = std::function<QString(QStringView)>;
    void SetCharacterFilter(CharacterFilter keep);

    const QString& Text() const { return m_text; }
    bool IsEmpty() const { return m_text.isEmpty(); }
    // Replaces the whole text, as a step of undo, and puts the caret at its end.
    void SetText(const QString& text);
    // Puts text in place of the selection, as pasted.
    void Insert(const QString& text);
    // Appends text and selects it, so that typing on replaces it.
    void AppendSelected(const QString& text);

    qsizetype Caret() const { return m_caret; }
    qsizetype Anchor() const { return m_anchor; }
    void SetCaret(qsizetype caret, bool keepAnchor = false);
    bool HasSelection() const { return m_caret != m_anchor; }
    // The selection in text order.
    std::pair<qsizetype, qsizetype> Selection() const;
    QString SelectedText() const;
    // The user's Select All; like every selection the user makes, it goes to the X11 primary
    // selection too.
    void SelectAll();
    // Selects the whole text to be typed over, as a box does when it is tabbed into or a preset is
    // picked: a selection the program makes stays out of the primary selection.
    void SelectAllToTypeOver();
    // The first character shown.
    qsizetype FirstShown() const { return m_first; }

    // The rectangle of the character at an offset, and the offset nearest to a point.
    QRect CharacterRect(qsizetype offset) const;
    qsizetype OffsetAt(const QPoint& point) const;

    void Copy() const;
    void Cut();
    void Paste();
    void DeleteSelection();
    // Deletes the selection, or else the character or word after (or before) the caret.
    void DeleteNext(bool forward, bool word);
    void Undo();
    void Redo();

    QSize sizeHint() const override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

signals:
    // Characters were typed (a key or an input method), not pasted or set.
    void typed();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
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
    void EnsureCaretVisible();

    // False when nothing changed: all of `text` was dropped, and nothing was selected.
    bool EditText(qsizetype from, qsizetype to, QString text, EditRun run = EditRun::None);
    // Puts text in place of `length` characters at `from`, telling screen readers.
    void Replace(qsizetype from, qsizetype length, const QString& text);
    // Typed text in place of [from, to): the selection, or what an input method replaces.
    void Typed(const QString& text, qsizetype from, qsizetype to);
    void StartDrag();
    // The place of an offset, and of the caret, among the characters laid out: an input method's
    // text being composed stands at the caret.
    int Column(qsizetype offset) const;
    int CaretColumn() const;
    bool Composing() const { return !m_preedit.isEmpty(); }
    void Replayed(std::optional<qsizetype> caret);
    void Changed();
    // Tells screen readers where the caret and the selection are; `offer` puts the selection on
    // the X11 primary selection.
    void SelectionMoved(bool offer = true);
    void DragTo(QPoint point);
    void RestartBlink();
    bool ShowsSelection() const;

    QString m_text;
    CharacterFilter m_keep = [](QStringView text) {
        return text.toString();
    };
    qsizetype m_caret = 0;
    qsizetype m_anchor = 0;
    qsizetype m_first = 0;
    EditSteps<qsizetype, &EndOfInsert> m_steps;

    QFont m_font; // the widget's, without kerning, so that advances add up to a run's width
    mutable QHash<char16_t, qreal> m_advances;

    bool m_selecting = false;
    CaretBlink m_blink;
    QBasicTimer m_autoScroll;
    QPoint m_dragAt;
    QBasicTimer m_tripleClick; // runs after a double click, while a third click counts
    QPoint m_tripleClickAt;
    bool m_mayDrag = false; // pressed on the selection: a drag moves it, a click does not
    QPoint m_pressAt;
    qsizetype m_dropAt = -1; // where a drag over the field would drop its text

    // What an input method is composing, not yet part of the text.
    QString m_preedit;
    int m_preeditCursor = 0;
    QList<QInputMethodEvent::Attribute> m_preeditFormats;
};
