#pragma once

#include "memolayout.h"
#include "memotext.h"
#include "textediting.h"

#include <functional>
#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <vector>

class QMenu;
class QMimeData;

// The X11 primary selection: what is selected is offered there, and a middle click pastes it.
// Reached through this class so that platforms without one can stand in for one.
class PrimarySelection
{
public:
    virtual ~PrimarySelection() = default;
    virtual bool Supported() const;
    virtual QString Text() const;
    // Offers text, marked as a secret, and takes the offer back while it is still there.
    virtual void Offer(const MemoExcerpt& text);
    virtual void Withdraw();

private:
    const QMimeData* m_offered = nullptr;
};

// A multi-line plain-text editor made for password lists of millions of lines, and for lines of
// millions of characters: the text (MemoText) keeps each line's count of wrapped rows, the
// layout (MemoLayout) lays out only what changed and what is on screen, and this widget edits
// and paints on top of them. Lines wrap at the widget's width (at word boundaries, or anywhere in
// a word too long for a row); there is no horizontal scrolling.
class ListMemo : public QAbstractScrollArea
{
    Q_OBJECT

public:
    using Position = MemoPosition;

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
    qint64 LineCount() const { return m_text.LineCount(); }
    // Characters of the text, each line break counting two (CR LF).
    qint64 CharacterCount() const { return m_text.Characters() + 2 * (LineCount() - 1); }

    // The width that lines wrap at, and the height of a row.
    qreal WrapWidth() const;
    int RowHeight() const { return m_layout.RowHeight(); }

    void SelectAll();
    bool HasSelection() const { return m_anchor != m_caret; }
    QString SelectedText() const;
    Position Caret() const { return m_caret; }
    Position Anchor() const { return m_anchor; }
    void SetCaret(Position caret, bool keepAnchor = false);
    // The selection in text order.
    std::pair<Position, Position> Selection() const;
    // The rectangle of the character at a position, in viewport coordinates.
    QRect CharacterRect(Position p) const;
    // The position nearest to a point of the viewport.
    Position PositionAt(const QPoint& point) const;
    // Stands another primary selection in for the clipboard's; the memo does not own it.
    void SetPrimarySelection(PrimarySelection* selection);

    void Copy() const;
    void Cut();
    void Paste();
    void DeleteSelection();
    // Deletes the selection, or else the character or word after (or before) the caret.
    void DeleteNext(bool forward, bool word);
    void Undo();
    void Redo();
    // Replaces the selection, or inserts at the caret, as one step of undo.
    void InsertText(const QString& text);

signals:
    // The text was edited by the user or replaced by a different one.
    void textChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void changeEvent(QEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // Layout.
    // Measures every line again when the width or the font has changed since the last time.
    void UpdateMetrics();
    void UpdateScrollBar();
    int RowOf(Position p) const;
    // The caret's row in the whole text, and its x within the row.
    std::pair<qint64, qreal> CaretPlace() const;
    QRect CaretRect() const;
    void EnsureCaretVisible();
    // Whether the selection is painted as selected: only while the memo has the focus.
    bool ShowsSelection() const;

    // Editing.
    void Replace(Position from, Position to, const QString& text);
    void EditText(Position from, Position to, const QString& text, EditRun run = EditRun::None);
    // Typed text joins the typing before it in one undo step.
    void Insert(QString text, bool typing);
    void PlaceCaret(Position caret, bool keepAnchor, bool atRowEnd);
    // Moves the end of a drag's selection to a point, scrolling when it is past the field.
    void DragTo(QPoint point);
    // Replace, telling screen readers what was removed and what put in.
    void ReplaceTelling(Position from, Position to, const QString& removed, const QString& text);
    void Replayed(std::optional<Position> caret);
    Position MoveLeft(Position p, bool word) const;
    Position MoveRight(Position p, bool word) const;
    Position MoveVertically(Position p, qint64 rows);
    Position RowEdge(Position p, bool end) const;
    void Changed();
    void SelectionMoved();
    void RestartBlink();

    MemoText m_text;
    MemoLayout m_layout;

    Position m_caret;
    Position m_anchor;
    qreal m_preferredX = -1;
    bool m_caretAtRowEnd = false;
    bool m_selecting = false;
    CaretBlink m_blink;
    QBasicTimer m_autoScroll;
    QPoint m_dragAt;
    QBasicTimer m_tripleClick; // runs after a double click, while a third click counts
    QPoint m_tripleClickAt;

    EditSteps<Position, &MemoText::EndOf> m_steps;

    PrimarySelection m_clipboardSelection;
    PrimarySelection* m_primary = &m_clipboardSelection;
};
