#pragma once

#include <functional>
#include <memory>
#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <vector>

class QMenu;
class QTextLayout;
class QTextLine;

// A multi-line plain-text editor made for password lists of millions of lines: the text is kept
// in chunks of lines with each line's count of wrapped rows, so that filling it, typing in it and
// counting its rows cost time in proportion to what changes and to what is on screen, never to
// the whole text. Lines wrap at the widget's width (at word boundaries, or anywhere in a word too
// long for a row); there is no horizontal scrolling.
class ListMemo : public QAbstractScrollArea
{
    Q_OBJECT

public:
    // A place in the text: a line and a character offset within it.
    struct Position
    {
        qint64 Line = 0;
        qsizetype Column = 0;
        friend auto operator<=>(const Position&, const Position&) = default;
    };

    explicit ListMemo(QWidget* parent = nullptr);
    ~ListMemo() override;

    // Replaces the whole text ('\n', "\r\n" and '\r' all break lines); textChanged() follows
    // only when the text differs from what was there.
    void SetText(const QString& text);
    QString Text() const;
    // The text in order, piece by piece, with '\n' between lines; no piece is copied.
    void ForEachPiece(const std::function<void(QStringView)>& visit) const;
    void Clear();
    bool IsEmpty() const { return m_lineCount == 1 && m_charCount == 0; }

    // Rows the text is shown on; an empty last line after a closing line break is not counted.
    qint64 Rows() const;
    qint64 LineCount() const { return m_lineCount; }
    // Characters of the text, each line break counting two (CR LF).
    qint64 CharacterCount() const { return m_charCount + 2 * (m_lineCount - 1); }

    // The width that lines wrap at.
    qreal WrapWidth() const;

    void SelectAll();
    QString SelectedText() const;
    Position Caret() const { return m_caret; }
    void SetCaret(Position caret, bool keepAnchor = false);

    void Copy() const;
    void Cut();
    void Paste();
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
    void timerEvent(QTimerEvent* event) override;
    void changeEvent(QEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Chunk;
    struct Edit;

    // Text model.
    std::pair<std::size_t, int> Locate(qint64 line) const;
    QStringView Line(qint64 line) const;
    qint64 RowsBefore(qint64 line) const;
    std::pair<qint64, int> LineAtRow(qint64 row) const;
    QString TextBetween(Position from, Position to) const;
    Position EndOf(Position from, QStringView inserted) const;
    void Replace(Position from, Position to, QStringView text);
    // Replaces `count` lines from `first` with the lines of text.
    void ReplaceLines(qint64 first, qint64 count, QStringView text);
    void Rechunk(std::size_t first, std::size_t last, std::vector<Chunk>& fresh);
    bool SameLines(const std::vector<Chunk>& other) const;

    // Layout.
    int RowsOf(QStringView line) const;
    void LayOut(QTextLayout& layout) const;
    int RowHeight() const;
    // Measures the font's characters again, and every line's rows, when the width or the font
    // has changed since the last time.
    void UpdateMetrics();
    void UpdateScrollBar();
    // The caret's row in the whole text, and its x within the row.
    std::pair<qint64, qreal> CaretPlace() const;
    qint64 CaretRow() const;
    Position PositionAt(const QPoint& point) const;
    QRect CaretRect() const;
    void EnsureCaretVisible();

    // Editing.
    void EditText(Position from, Position to, const QString& text, bool mergeTyping = false);
    // Typed text joins the typing before it in one undo step.
    void Insert(QString text, bool typing);
    void PlaceCaret(Position caret, bool keepAnchor, bool atRowEnd);
    QTextLine RowOf(const QTextLayout& layout, Position p) const;
    void DeleteSelection();
    // Deletes the selection, or else the character or word after (or before) the caret.
    void DeleteNext(bool forward, bool word);
    // Takes the last edit of one history back (or forward) and moves it to the other.
    void Replay(std::vector<Edit>& from, std::vector<Edit>& to, bool backwards);
    bool HasSelection() const { return m_anchor != m_caret; }
    std::pair<Position, Position> Selection() const;
    Position MoveLeft(Position p, bool word) const;
    Position MoveRight(Position p, bool word) const;
    Position MoveVertically(Position p, qint64 rows);
    Position RowEdge(Position p, bool end) const;
    void Changed();
    void RestartBlink();
    QMenu* CreateContextMenu();

    std::vector<Chunk> m_chunks;
    qint64 m_lineCount = 1;
    qint64 m_rowTotal = 1;
    qint64 m_charCount = 0;
    qreal m_wrapWidth = -1;
    QFont m_metricsFont;
    std::vector<qreal> m_advances; // per character below U+0500
    qreal m_slack = 0;

    Position m_caret;
    Position m_anchor;
    qreal m_preferredX = -1;
    bool m_caretAtRowEnd = false;
    bool m_caretShown = false;
    bool m_selecting = false;
    QBasicTimer m_blink;

    std::vector<Edit> m_undo;
    std::vector<Edit> m_redo;
};
