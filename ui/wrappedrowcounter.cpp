/*
 * Keeps count of the rows a QPlainTextEdit's text takes when wrapped, as a table with one entry
 * per paragraph and a running total. Rebuild fills both from the whole document, at construction
 * and when the viewport's width changes. Between rebuilds, OnContentsChange measures only the
 * paragraphs an edit touched and splices their counts in. The total must stay the sum of the
 * table, and the table's size must match the block count before each edit, because the old
 * paragraph range is worked out from it.
 */
#include "wrappedrowcounter.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <numeric>

WrappedRowCounter::WrappedRowCounter(QPlainTextEdit* edit) : QObject(edit), m_edit(edit)
{
    connect(edit->document(), &QTextDocument::contentsChange, this,
            &WrappedRowCounter::OnContentsChange);
    edit->viewport()->installEventFilter(this);
    Rebuild();
}

qint64 WrappedRowCounter::Rows() const
{
    const QTextBlock last = m_edit->document()->lastBlock();
    // A block's length includes its separator, so 1 means an empty last paragraph, which is not
    // counted: "a" followed by a line break gives 1 row, an empty document 0.
    return m_total - (last.length() <= 1 ? 1 : 0);
}

bool WrappedRowCounter::eventFilter(QObject* watched, QEvent* event)
{
    // Wrapping depends on width alone, so a change of height costs nothing. Returning false lets
    // the viewport handle the event as usual.
    if (watched == m_edit->viewport() && event->type() == QEvent::Resize &&
        m_edit->viewport()->width() != m_viewportWidth)
        Rebuild();
    return false;
}

qreal WrappedRowCounter::LineWidth() const
{
    // As the editor's own layout does it: the viewport less the document's margins.
    return m_edit->viewport()->width() - 2 * m_edit->document()->documentMargin();
}

int WrappedRowCounter::RowsOf(const QTextBlock& block) const
{
    const QString text = block.text();
    const qreal width = LineWidth();
    // Most lines are short passwords of Latin and Cyrillic letters, digits and symbols: when even
    // the font's widest glyph repeated would fit, the line is one row, with no layout needed.
    static constexpr char16_t FastRangeEnd = 0x500;
    // Control characters are kept out because a tab can be wider than any glyph, which would break
    // the bound below.
    const bool simple = std::all_of(text.begin(), text.end(),
                                    [](QChar c) { return c >= u' ' && c < FastRangeEnd; });
    const QFont font = m_edit->document()->defaultFont();
    // An upper bound: 10 characters at a maximum width of 12 need at most 120, so they fit a width
    // of 300.
    if (simple && text.size() * QFontMetricsF(font).maxWidth() <= width)
        return 1;

    QTextLayout layout(text, font);
    layout.setTextOption(m_edit->document()->defaultTextOption());
    layout.beginLayout();
    int rows = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++rows;
    }
    layout.endLayout();
    return std::max(rows, 1);
}

void WrappedRowCounter::Rebuild()
{
    m_viewportWidth = m_edit->viewport()->width();
    const QTextDocument* document = m_edit->document();
    m_rows.clear();
    m_rows.reserve(static_cast<std::size_t>(document->blockCount()));
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        m_rows.push_back(RowsOf(block));
    m_total = std::accumulate(m_rows.begin(), m_rows.end(), qint64{0});
}

void WrappedRowCounter::OnContentsChange(int position, int, int added)
{
    const QTextDocument* document = m_edit->document();
    const int blocks = document->blockCount();
    const int first = document->findBlock(position).blockNumber();
    QTextBlock lastBlock = document->findBlock(position + added);
    if (!lastBlock.isValid())
        lastBlock = document->lastBlock();
    const int last = lastBlock.blockNumber();
    // The edit replaced paragraphs [first, oldLast] with [first, last].
    const int oldLast = last - (blocks - static_cast<int>(m_rows.size()));
    // With 10 entries in the table, 12 blocks now and last = 6, oldLast is 6 - 2 = 4. An oldLast
    // of first - 1 is valid and means that no old entry is replaced; a range that does not fit the
    // table is counted anew.
    if (first < 0 || oldLast < first - 1 || oldLast >= static_cast<int>(m_rows.size())) {
        Rebuild();
        return;
    }
    // The old counts must leave the total before the table is overwritten below.
    for (int i = first; i <= oldLast; ++i)
        m_total -= m_rows[static_cast<std::size_t>(i)];
    std::vector<int> fresh;
    for (QTextBlock block = document->findBlockByNumber(first); block.isValid() && block.blockNumber() <= last;
         block = block.next())
        fresh.push_back(RowsOf(block));
    for (int rows : fresh)
        m_total += rows;
    const auto begin = m_rows.begin() + first;
    // The part both ranges share is overwritten, and only the difference shifts the table: 2 old
    // and 4 fresh entries copy 2 and insert 2, while 4 old and 1 fresh copy 1 and erase 3.
    const auto keep = std::min<std::ptrdiff_t>(oldLast - first + 1, static_cast<std::ptrdiff_t>(fresh.size()));
    std::copy(fresh.begin(), fresh.begin() + keep, begin);
    if (static_cast<std::ptrdiff_t>(fresh.size()) > keep)
        m_rows.insert(begin + keep, fresh.begin() + keep, fresh.end());
    else
        m_rows.erase(begin + keep, m_rows.begin() + oldLast + 1);
}
