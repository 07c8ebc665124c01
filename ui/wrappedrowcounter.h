#pragma once

#include <QObject>
#include <vector>

class QPlainTextEdit;
class QTextBlock;

// Counts the rows a plain-text editor shows its text on, a wrapped line counting once per row,
// without laying out the whole document: the editor itself lays out only what is on screen.
// Each paragraph's row count is kept, and only paragraphs that an edit touches are measured again,
// so a keystroke costs the same in a ten-line text as in a million-line one.
class WrappedRowCounter : public QObject
{
    Q_OBJECT

public:
    explicit WrappedRowCounter(QPlainTextEdit* edit);

    // Rows of the whole text; an empty last paragraph (after a closing line break) is not counted.
    qint64 Rows() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnContentsChange(int position, int removed, int added);
    void Rebuild();
    int RowsOf(const QTextBlock& block) const;
    qreal LineWidth() const;

    QPlainTextEdit* m_edit;
    std::vector<int> m_rows; // per paragraph
    qint64 m_total = 0;
    int m_viewportWidth = -1;
};
