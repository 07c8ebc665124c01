/*
 * Shows and edits one line of text that scrolls sideways. m_text and m_control hold the text,
 * caret, selection and text being composed, while the code here decides which characters are in
 * sight. Reveal moves m_first, the first character shown, ShownEnd works out the end from it, and
 * painting, hit testing and rectangles lay out just that slice through LayOutShown. An offset in
 * the text thus differs from a column in the layout by m_first and, from the caret on, by the
 * length of the composed text.
 */
#include "ownsetedit.h"

#include <algorithm>
#include <cmath>
#include <QEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QTextLayout>

namespace {

// Space between the field's edge and its text, as in a line edit without a frame of its own.
constexpr int Margin = 2;
// The most characters laid out at once. Characters with no width (a soft hyphen) could otherwise
// put a whole pasted text in sight.
constexpr qsizetype MostShown = 4096;

} // namespace

OwnSetEdit::OwnSetEdit(QWidget* parent) : QWidget(parent)
{
    // paintEvent fills the whole rectangle itself, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_control.SetUpField();
    m_font = font();
    // Without kerning the width of a text is the sum of its characters' advances. Width,
    // FirstFitting and ShownEnd count on that when they add up advances instead of laying the text
    // out.
    m_font.setKerning(false);
    connect(&m_control, &TextControl::typed, this, &OwnSetEdit::typed);
}

OwnSetEdit::~OwnSetEdit() = default;

void OwnSetEdit::SetCharacterFilter(LineText::CharacterFilter keep)
{
    m_text.SetCharacterFilter(std::move(keep));
}

void OwnSetEdit::SetText(const QString& text)
{
    // A text it can hold nothing of leaves it empty.
    if (!m_control.Edit({}, m_text.End(), text))
        m_control.Edit({}, m_text.End(), QString());
}

void OwnSetEdit::AppendSelected(const QString& text)
{
    // What was typed stays in sight, the added rest after it as far as there is room.
    const qsizetype first = m_first;
    // Taken before the edit, because the old end is where the added text begins; after it
    // m_text.End() is the new end.
    const TextPosition end = m_text.End();
    m_control.Edit(end, end, text);
    // Takes back any scrolling done during the edit, so that Reveal starts from the old view and
    // moves it only if the old end is out of sight.
    m_first = first;
    Reveal(end.Column);
    m_control.Select(end, m_text.End(), false, false);
}

void OwnSetEdit::SelectAllToTypeOver()
{
    m_control.Select({}, m_text.End(), false);
}

void OwnSetEdit::SetCaret(qsizetype caret, bool keepAnchor)
{
    m_control.SetCaret({0, caret}, keepAnchor);
}

TextPosition OwnSetEdit::RowEdge(TextPosition, bool end) const
{
    // The only row is the whole text, so its edges are the same for whatever position is asked
    // about.
    return end ? m_text.End() : TextPosition{};
}

bool OwnSetEdit::Beyond(const QPoint& point) const
{
    // Only the sides count: with a single row, a pointer above or below the field is still over
    // some column.
    return point.x() < 0 || point.x() >= width();
}

TextPosition OwnSetEdit::DragPosition(const QPoint& point)
{
    // Faster the farther the pointer is from the field.
    const int step = std::max(1, QFontMetrics(m_font).averageCharWidth());
    // At least one character beyond the edge is asked for. With a step of 8 pixels, a pointer 20
    // pixels to the left gives m_first - 3.
    if (point.x() < 0)
        return {0, m_first - 1 - (-point.x()) / step};
    if (point.x() >= width())
        return {0, ShownEnd() + 1 + (point.x() - width()) / step};
    return PositionAt(point);
}

// --- What is in sight --------------------------------------------------------------------------

qreal OwnSetEdit::Advance(QChar c) const
{
    // The widths kept here hold for m_font alone, so a change of font has to empty m_advances.
    auto found = m_advances.constFind(c.unicode());
    if (found == m_advances.cend())
        found = m_advances.insert(c.unicode(), QFontMetricsF(m_font).horizontalAdvance(c));
    return *found;
}

qreal OwnSetEdit::Width(qsizetype from, qsizetype to, qreal limit) const
{
    // Adding stops once `limit` is passed, so a long text costs no more than the part that
    // matters. A result above `limit` says only that the text is too wide: with a limit of 100 and
    // advances of 30 it is 120, however many characters follow.
    qreal width = 0;
    for (qsizetype i = from; i < to && width <= limit; ++i)
        width += Advance(Text()[i]);
    return width;
}

qreal OwnSetEdit::TextWidth() const
{
    // At least 1, so that a field narrower than its margins still has a positive width.
    return std::max(1, width() - 2 * Margin);
}

qreal OwnSetEdit::CaretRoom() const
{
    // The caret after the last character takes a pixel of its own, and text being composed the
    // room it needs.
    const qreal composed = m_control.Composing().Active()
                               ? QFontMetricsF(m_font).horizontalAdvance(m_control.Composing().Text)
                               : 0;
    // This goes below zero when the composed text is wider than the field. FirstFitting then takes
    // no character and returns `end`, which puts the caret at the left edge.
    return TextWidth() - 1 - composed;
}

// Walks back from `end` as long as the characters fit before the caret. With room for 100 pixels
// and advances of 30, an `end` of 10 gives 7.
qsizetype OwnSetEdit::FirstFitting(qsizetype end) const
{
    const qreal room = CaretRoom();
    qsizetype first = end;
    qreal width = 0;
    while (first > 0 && end - first < MostShown) {
        const qreal advance = Advance(Text()[first - 1]);
        if (width + advance > room)
            break;
        width += advance;
        --first;
    }
    return first;
}

void OwnSetEdit::ShowCaret()
{
    Reveal(Caret());
}

// Scrolls no more than needed: a place before the view becomes its first character, a place after
// it ends up at the right edge, and a place in sight leaves the view alone at first.
void OwnSetEdit::Reveal(qsizetype place)
{
    const qreal room = CaretRoom();
    if (place < m_first)
        m_first = place;
    else if (place - m_first > MostShown || Width(m_first, place, room) > room)
        m_first = FirstFitting(place);
    // No characters stay hidden at the start while there is room after the end.
    const qsizetype size = Text().size();
    // Everything from m_first on fits here, so m_first can only move back and `place` stays in
    // sight. With room for ten equal characters, a text cut down to 12 while m_first is 8 is shown
    // from 2.
    if (m_first > 0 && size - m_first < MostShown && Width(m_first, size, room) <= room)
        m_first = FirstFitting(size);
}

qsizetype OwnSetEdit::ShownEnd() const
{
    const qreal room = TextWidth();
    qsizetype end = m_first;
    const qsizetype last = std::min(Text().size(), m_first + MostShown);
    // The character cut by the right edge is shown in part.
    for (qreal width = 0; end < last && width < room; ++end)
        width += Advance(Text()[end]);
    return end;
}

std::unique_ptr<QTextLayout> OwnSetEdit::LayOutShown() const
{
    auto layout =
        std::make_unique<QTextLayout>(Text().mid(m_first, ShownEnd() - m_first), m_font, this);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout->setTextOption(option);
    const qsizetype shown = layout->text().size();
    // The composed text is not part of Text(); it is put into the layout at the caret, and only
    // when the caret lies within the slice.
    if (m_control.Composing().Active() && Caret() >= m_first && Caret() <= m_first + shown) {
        const int at = static_cast<int>(Caret() - m_first);
        layout->setPreeditArea(at, m_control.Composing().Text);
        QList<QTextLayout::FormatRange> formats;
        for (const QInputMethodEvent::Attribute& attribute : m_control.Composing().Formats) {
            QTextLayout::FormatRange range;
            // Attributes count from the start of the composed text, the layout's formats from the
            // start of the slice, hence `at`.
            range.start = at + attribute.start;
            range.length = attribute.length;
            range.format = attribute.value.value<QTextFormat>().toCharFormat();
            formats.append(range);
        }
        // An input method may send no formats; the underline then tells composed text from entered
        // text.
        if (formats.isEmpty()) {
            QTextLayout::FormatRange range;
            range.start = at;
            range.length = static_cast<int>(m_control.Composing().Text.size());
            range.format.setFontUnderline(true);
            formats.append(range);
        }
        layout->setFormats(formats);
    }
    layout->beginLayout();
    QTextLine line = layout->createLine();
    line.setNumColumns(static_cast<int>(
        shown + (m_control.Composing().Active() ? m_control.Composing().Text.size() : 0)));
    line.setPosition(QPointF(0, 0));
    layout->endLayout();
    return layout;
}

QPointF OwnSetEdit::TextOrigin() const
{
    // Centred as a line edit centres its text.
    const QFontMetrics metrics(m_font);
    return QPointF(Margin, (height() - metrics.height() + 1) / 2);
}

// Turns an offset in the text into a column of the layout. With m_first 4, the caret at 6 and
// three composed characters, offset 5 is column 1 and offset 6 is column 5, after the composed
// text.
int OwnSetEdit::Column(qsizetype offset) const
{
    const bool afterComposed = m_control.Composing().Active() && offset >= Caret();
    return static_cast<int>(offset - m_first +
                            (afterComposed ? m_control.Composing().Text.size() : 0));
}

// Unlike Column, which puts the caret's offset after the composed text, this gives the input
// method's own cursor within it.
int OwnSetEdit::CaretColumn() const
{
    return static_cast<int>(Caret() - m_first +
                            (m_control.Composing().Active() ? m_control.Composing().Cursor : 0));
}

QRect OwnSetEdit::CaretRect() const
{
    const auto layout = LayOutShown();
    const QTextLine line = layout->lineAt(0);
    const QPointF origin = TextOrigin();
    return QRect(static_cast<int>(origin.x() + line.cursorToX(CaretColumn())),
                 static_cast<int>(origin.y()), 1, static_cast<int>(std::ceil(line.height())));
}

QRect OwnSetEdit::CharacterRect(qsizetype offset) const
{
    const qsizetype end = ShownEnd();
    // `end` itself is allowed: it is the place after the last character shown and gets a width of
    // one pixel.
    if (offset < m_first || offset > end)
        return QRect();
    const auto layout = LayOutShown();
    const QTextLine line = layout->lineAt(0);
    const QPointF origin = TextOrigin();
    const qreal left = line.cursorToX(Column(offset));
    // Column(offset) + 1 is not the same as Column(offset + 1): for the character just before the
    // caret the latter would take in the composed text as well.
    const qreal right = offset < end ? line.cursorToX(Column(offset) + 1) : left + 1;
    return QRect(static_cast<int>(origin.x() + left), static_cast<int>(origin.y()),
                 std::max(1, static_cast<int>(std::ceil(right - left))),
                 static_cast<int>(std::ceil(line.height())));
}

// The reverse of Column. With m_first 4, the caret at 6 and three composed characters, column 4
// lies in the composed text and gives 6, while column 6 gives 7.
qsizetype OwnSetEdit::OffsetAt(const QPoint& point) const
{
    const auto layout = LayOutShown();
    const int column = layout->lineAt(0).xToCursor(point.x() - TextOrigin().x());
    const int caret = static_cast<int>(Caret() - m_first);
    // A point on the text being composed is the caret's place.
    if (m_control.Composing().Active() && column > caret)
        return std::max<qsizetype>(Caret(), m_first + column - m_control.Composing().Text.size());
    return m_first + column;
}

void OwnSetEdit::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& pal = palette();
    painter.fillRect(rect(), pal.brush(QPalette::Base));
    const auto layout = LayOutShown();
    const QPointF origin = TextOrigin();
    QList<QTextLayout::FormatRange> selections;
    const auto [from, to] =
        std::pair(m_control.Selection().first.Column, m_control.Selection().second.Column);
    const qsizetype shown =
        layout->text().size() -
        (m_control.Composing().Active() ? m_control.Composing().Text.size() : 0);
    if (HasSelection() && m_control.ShowsSelection() && to > m_first && from < m_first + shown) {
        QTextLayout::FormatRange range;
        // Both ends are cut to the slice before Column converts them, as the layout knows nothing
        // of the characters outside it.
        range.start = Column(std::max(from, m_first));
        range.length = Column(std::min(to, m_first + shown)) - range.start;
        range.format.setBackground(pal.brush(QPalette::Highlight));
        range.format.setForeground(pal.brush(QPalette::HighlightedText));
        selections.append(range);
    }
    painter.setPen(pal.color(QPalette::Text));
    layout->draw(&painter, origin, selections, rect());
    if (m_control.CaretShown() && Caret() >= m_first && Caret() <= m_first + shown)
        layout->drawCursor(&painter, origin, CaretColumn(), 1);
    const std::optional<TextPosition> drop = m_control.DropAt();
    if (drop && drop->Column >= m_first && drop->Column <= m_first + shown)
        layout->drawCursor(&painter, origin, Column(drop->Column), 1);
}

QSize OwnSetEdit::sizeHint() const
{
    const QFontMetrics metrics(m_font);
    return QSize(17 * metrics.horizontalAdvance(u'x') + 2 * Margin, metrics.height() + 2);
}

bool OwnSetEdit::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
        // Reached from the keyboard, the field offers its whole text to be typed over.
        switch (static_cast<QFocusEvent*>(event)->reason()) {
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason:
            SelectAllToTypeOver();
            break;
        default:
            break;
        }
        // The box around the field shows the focus.
        if (parentWidget())
            parentWidget()->update();
        break;
    case QEvent::FocusOut: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // The selection goes when the focus moves elsewhere in the window. It stays when the
        // window is deactivated or a popup opens, so a menu can still act on it.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            m_control.Select(m_control.Caret(), m_control.Caret(), false, false);
        if (parentWidget())
            parentWidget()->update();
        break;
    }
    case QEvent::FontChange:
        m_font = font();
        m_font.setKerning(false);
        // Must come before ShowCaret, reached by falling through, which measures with these
        // widths.
        m_advances.clear();
        update();
        [[fallthrough]];
    case QEvent::Resize:
        ShowCaret();
        break;
    default:
        break;
    }
    // The control sees each event after the steps above, and QWidget gets only those it does not
    // report as handled.
    return m_control.Handle(event) || QWidget::event(event);
}

QVariant OwnSetEdit::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // An invalid answer means the control has none for this query, so the widget's default is
    // used.
    const QVariant answer = m_control.InputMethodQuery(query);
    return answer.isValid() ? answer : QWidget::inputMethodQuery(query);
}
