#include "memolayout.h"

#include "linebox.h"

#include <algorithm>
#include <cmath>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

namespace {

// Rows before the one an edit starts in that can have looked at the edited text: a row ends
// where a word does not fit, which it finds in the first word of the next row, or, when that
// word is longer than a row, no further than where the next row ends.
constexpr int RowsBeforeEdit = 2;
// Code units from here on may start a surrogate pair.
constexpr char16_t FirstSurrogate = 0xd800;

bool IsSpace(char16_t u)
{
    return u == u' ' || u == u'\t';
}

// What a row shows for a character that Qt's layout would treat as the end of a line, so that
// one row is one line of Qt's layout, and for the soft hyphen, which Qt hides but for at a line's
// end: in a password it is a character like any other. Every other character is shown as it is.
QChar Shown(QChar c)
{
    switch (c.unicode()) {
    case QChar::SoftHyphen:
        return QChar(u'-');
    case QChar::LineSeparator:
    case QChar::ParagraphSeparator:
    case u'\v':
    case u'\f':
        return QChar(u' ');
    default:
        return c;
    }
}

QString ShownText(QStringView text)
{
    QString shown = text.toString();
    for (QChar& c : shown)
        c = Shown(c);
    return shown;
}

char32_t CodeAt(QStringView line, qsizetype i, int& length)
{
    const QChar c = line[i];
    if (c.isHighSurrogate() && i + 1 < line.size() && line[i + 1].isLowSurrogate()) {
        length = 2;
        return QChar::surrogateToUcs4(c, line[i + 1]);
    }
    length = 1;
    return c.unicode();
}

// Spaces, digits, punctuation, emoji and combining marks have no script of their own: they are
// drawn in the run they are in.
bool HasScript(QChar::Script script)
{
    return script > QChar::Script_Common;
}

// Where the character at `i` begins its cluster: a combining mark goes with the character it
// sits on, and a row is not broken between them.
qsizetype ClusterStart(QStringView line, qsizetype from, qsizetype i)
{
    int length;
    while (i > from && QChar::isMark(CodeAt(line, i, length))) {
        --i;
        if (line[i].isLowSurrogate() && i > from && line[i - 1].isHighSurrogate())
            --i;
    }
    return i;
}

} // namespace

LaidRows::LaidRows() = default;
LaidRows::LaidRows(LaidRows&&) noexcept = default;
LaidRows::~LaidRows() = default;

qreal LaidRows::X(int row, qsizetype column) const
{
    const QTextLine line = m_layouts[row - m_first]->lineAt(0);
    return std::min(line.cursorToX(static_cast<int>(column - m_offsets[row - m_first])),
                    m_wrapWidth);
}

qsizetype LaidRows::ColumnAt(int row, qreal x) const
{
    const int i = row - m_first;
    const QTextLayout& layout = *m_layouts[i];
    qsizetype column = layout.lineAt(0).xToCursor(x);
    // Past the end of a row that ends at a space, the place is before the space: after it is
    // the next row's start.
    if (m_wrapped[i] && column == layout.text().size() && column > 0 &&
        IsSpace(layout.text().at(column - 1).unicode()))
        --column;
    return m_offsets[i] + column;
}

qreal LaidRows::Width(int row) const
{
    return m_layouts[row - m_first]->lineAt(0).naturalTextWidth();
}

void LaidRows::Draw(QPainter* painter, const QPointF& origin, qsizetype from, qsizetype to,
                    const QTextCharFormat& selected) const
{
    for (std::size_t i = 0; i < m_layouts.size(); ++i) {
        const QTextLayout& layout = *m_layouts[i];
        const qsizetype offset = m_offsets[i];
        const qsizetype start = std::max<qsizetype>(from - offset, 0);
        const qsizetype end = std::min<qsizetype>(to - offset, layout.text().size());
        QList<QTextLayout::FormatRange> selections;
        if (end > start)
            selections.append({static_cast<int>(start), static_cast<int>(end - start), selected});
        layout.draw(painter,
                    QPointF(origin.x(), origin.y() + m_baselineShift + qreal(i) * m_rowHeight),
                    selections);
    }
}

MemoLayout::MemoLayout() = default;

MemoLayout::~MemoLayout() = default;

bool MemoLayout::Update(const QFont& font, qreal wrapWidth)
{
    QFont drawn = font;
    // Unshaped, a run of text is exactly as wide as its characters' advances added up.
    drawn.setKerning(false);
    drawn.setStyleStrategy(QFont::StyleStrategy(drawn.styleStrategy() | QFont::PreferNoShaping));
    if (qFuzzyCompare(wrapWidth, m_wrapWidth) && drawn == m_font)
        return false;
    if (drawn != m_font || m_runs.empty()) {
        m_font = drawn;
        m_runs.clear();
        m_lastRun = nullptr;
        RunOf(QChar::Script_Common, {});
        m_wideAdvances.clear();
        m_rowHeight = DesignedLineHeight(m_font);
        m_baselineShift = DesignedAscent(m_font) - QFontMetrics(m_font).ascent();
        // Qt's own default for a text layout: tabs every 80 pixels.
        m_tabStop = 80 * 64;
    }
    m_wrapWidth = wrapWidth;
    m_width = std::max<qint64>(1, static_cast<qint64>(std::floor(wrapWidth * 64)));
    return true;
}

MeasureRows MemoLayout::Measurer() const
{
    return [this](QStringView line, const LineReuse* reuse) {
        return Measure(line, reuse);
    };
}

MemoLayout::Extent MemoLayout::Measured(QStringView character) const
{
    // Laid out as a text of its own, as Qt lays it out in a row: a fallback font for a character
    // the memo's font lacks, a combining mark unshaped, and the ink that passes the advance.
    QTextLayout layout(ShownText(character), m_font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e9);
    layout.endLayout();
    const qint64 advance = std::llround(line.horizontalAdvance() * 64);
    const qint64 ink = std::llround(line.naturalTextWidth() * 64);
    return {static_cast<qint32>(advance), static_cast<qint32>(std::max(advance, ink))};
}

MemoLayout::Run& MemoLayout::RunOf(QChar::Script script, QStringView carrier) const
{
    // A list is mostly of one script, and this is asked for every line.
    if (m_lastRun && m_lastRun->Script == script)
        return *m_lastRun;
    const auto [it, made] = m_runs.try_emplace(script);
    m_lastRun = &it->second;
    Run& run = it->second;
    if (made && HasScript(script)) {
        run.Script = script;
        run.Carrier = carrier.toString();
        run.CarrierAdvance = Measured(carrier).Advance;
    }
    return run;
}

QChar::Script MemoLayout::ScriptOf(char32_t code) const
{
    if (code >= FirstSurrogate)
        return QChar::script(code);
    // Asked for every line's first characters.
    if (m_scripts.empty())
        m_scripts.assign(FirstSurrogate, UnknownScript);
    quint8& script = m_scripts[code];
    if (script == UnknownScript)
        script = static_cast<quint8>(QChar::script(code));
    return QChar::Script(script);
}

MemoLayout::Run& MemoLayout::RunAt(QStringView line, qsizetype start, qsizetype& ahead) const
{
    // Most rows start with a letter of the run the row before was in.
    if (ahead < start && start < line.size() && line[start].unicode() < m_scripts.size() &&
        m_scripts[line[start].unicode()] == m_lastRun->Script) {
        ahead = start;
        return *m_lastRun;
    }
    // As Qt splits a text: what has no script of its own at the start takes the script of the
    // first character after it that has one.
    if (ahead < start) {
        ahead = start;
        for (int n; ahead < line.size() && !HasScript(ScriptOf(CodeAt(line, ahead, n)));)
            ahead += n;
    }
    if (ahead >= line.size())
        return RunOf(QChar::Script_Common, {});
    int n;
    const QChar::Script script = ScriptOf(CodeAt(line, ahead, n));
    return RunOf(script, line.sliced(ahead, n));
}

MemoLayout::Extent MemoLayout::InRun(const Run& run, QStringView character, char32_t code) const
{
    // A character of another script starts a run of its own, but for a mark, which stays in
    // the run of the character it sits on.
    const QChar::Script script = QChar::script(code);
    if (HasScript(script) && script != run.Script &&
        !(HasScript(run.Script) && QChar::isMark(code)))
        return {NewRun, 0};
    if (run.Carrier.isEmpty())
        return Measured(character);
    // Behind a character of the run's script, which puts it in such a run.
    const Extent both = Measured(run.Carrier + character.toString());
    return {both.Advance - run.CarrierAdvance, both.Ink - run.CarrierAdvance, script == run.Script};
}

MemoLayout::Extent MemoLayout::Advance(QStringView line, qsizetype i, int& length, Run*& run) const
{
    const char32_t code = CodeAt(line, i, length);
    const QStringView character = line.sliced(i, length);
    for (;;) {
        Extent extent;
        if (code < FirstSurrogate) {
            if (run->Extents.size() <= code)
                run->Extents.resize(code + 1);
            Extent& known = run->Extents[code];
            if (known.Advance == NotMeasured) {
                known = InRun(*run, character, code);
                if (known.Advance != NewRun)
                    run->MaxOverhang =
                        std::max<qint64>(run->MaxOverhang, known.Ink - known.Advance);
            }
            extent = known;
        } else {
            const quint64 key = quint64(run->Script) << 32 | code;
            auto known = m_wideAdvances.constFind(key);
            if (known == m_wideAdvances.constEnd())
                known = m_wideAdvances.insert(key, InRun(*run, character, code));
            extent = *known;
        }
        if (extent.Advance != NewRun)
            return extent;
        run = &RunOf(QChar::script(code), character);
    }
}

qint64 MemoLayout::Width(QStringView text) const
{
    qint64 x = 0;
    qint64 ink = 0;
    qsizetype ahead = -1;
    Run* run = &RunAt(text, 0, ahead);
    for (qsizetype i = 0; i < text.size();) {
        const char16_t u = text[i].unicode();
        if (u == u'\t') {
            x = (x / m_tabStop + 1) * m_tabStop;
            ++i;
            continue;
        }
        int length = 1;
        const Extent extent = Advance(text, i, length, run);
        ink = IsSpace(u) ? ink : x + extent.Ink;
        x += extent.Advance;
        i += length;
    }
    return ink;
}

bool MemoLayout::FitsOneRow(QStringView line) const
{
    // Most lines are short passwords, far narrower than a row: every character's ink ends
    // before the advances of all of them and the widest ink past an advance. Most are in the
    // run the line before was in, which they are when they hold a character of its script and
    // none of another.
    const Run& run = *m_lastRun;
    qint64 x = run.MaxOverhang;
    bool inRun = !HasScript(run.Script);
    const Extent* extents = run.Extents.data();
    const std::size_t known = run.Extents.size();
    for (const QChar c : line) {
        const char16_t u = c.unicode();
        if (u >= known || extents[u].Advance < 0 || u == u'\t')
            return false;
        x += extents[u].Advance;
        inRun |= extents[u].OwnScript;
    }
    return inRun && x <= m_width;
}

template <typename Row> void MemoLayout::Break(QStringView line, qsizetype from, Row row) const
{
    qsizetype ahead = -1;
    for (qsizetype start = from; row(start);) {
        qsizetype next = RowEnd(line, start, &RunAt(line, start, ahead));
        // Qt draws the start of a row that ends before the character it took its script from
        // in no script's run.
        if (next > 0 && ahead >= next && ahead < line.size()) {
            const qsizetype plain = RowEnd(line, start, &RunOf(QChar::Script_Common, {}));
            if (plain <= ahead)
                next = plain;
        }
        if (next < 0)
            return;
        start = next;
    }
}

qsizetype MemoLayout::RowEnd(QStringView line, qsizetype start, Run* run) const
{
    const qsizetype n = line.size();
    const QChar* text = line.data();
    // The run's table, looked at again only when a character had to be measured.
    const Extent* extents = run->Extents.data();
    std::size_t known = run->Extents.size();
    int length = 1;
    auto measure = [&](qsizetype i) {
        int measured;
        const Extent extent = Advance(line, i, measured, run);
        length = measured;
        extents = run->Extents.data();
        known = run->Extents.size();
        return extent;
    };
    const qint64 width = m_width;
    qint64 x = 0;
    qsizetype wordStart = -1; // after the last run of spaces in the row
    bool afterSpace = false;
    for (qsizetype i = start; i < n;) {
        const char16_t u = text[i].unicode();
        length = 1;
        if (IsSpace(u)) {
            // Spaces never push a row over: they hang past its edge.
            if (u == u'\t')
                x = (x / m_tabStop + 1) * m_tabStop;
            else if (u < known && extents[u].Advance >= 0)
                x += extents[u].Advance;
            else
                x += measure(i).Advance;
            afterSpace = true;
            ++i;
            continue;
        }
        if (afterSpace) {
            wordStart = i;
            afterSpace = false;
        }
        // A character fits when its ink does; what follows may cover the ink past its advance.
        Extent extent;
        if (u < known && extents[u].Advance >= 0)
            extent = extents[u];
        else
            extent = measure(i);
        if (extent.Ink > 0 && x + extent.Ink > width && i > start) {
            // A mark that does not fit takes the character it sits on along, unless that
            // character starts the row.
            const qsizetype cluster = ClusterStart(line, start, i);
            if (wordStart > start || cluster > start)
                return wordStart > start ? wordStart : cluster;
        }
        x += extent.Advance;
        i += length;
    }
    return -1;
}

void MemoLayout::BreakFrom(QStringView line, qsizetype from, std::vector<int>& starts,
                           const std::vector<int>* old, qsizetype resumeAt, qsizetype shift) const
{
    Break(line, from, [&](qsizetype start) {
        if (old && start >= resumeAt) {
            // From here on the line is the old one moved, and so are its rows.
            const auto same = std::lower_bound(old->begin(), old->end(), start - shift);
            if (same != old->end() && *same == start - shift) {
                for (auto it = same; it != old->end(); ++it)
                    starts.push_back(static_cast<int>(*it + shift));
                return false;
            }
        }
        starts.push_back(static_cast<int>(start));
        return true;
    });
}

LineRows MemoLayout::Measure(QStringView line, const LineReuse* reuse) const
{
    if (line.size() <= LongLine) {
        if (FitsOneRow(line))
            return {};
        int rows = 0;
        Break(line, 0, [&rows](qsizetype) { return ++rows; });
        return {rows, nullptr};
    }
    auto kept = std::make_shared<std::vector<int>>();
    qsizetype from = 0;
    if (reuse && reuse->Prefix && reuse->Prefix->Starts) {
        // The rows that end before the edit could see it are the old ones.
        const std::vector<int>& old = *reuse->Prefix->Starts;
        const auto editRow = std::upper_bound(old.begin(), old.end(), reuse->PrefixLength) - 1;
        const auto restart = std::max(old.begin(), editRow - RowsBeforeEdit);
        kept->assign(old.begin(), restart);
        from = *restart;
    }
    const bool resume = reuse && reuse->Suffix && reuse->Suffix->Starts;
    BreakFrom(line, from, *kept, resume ? reuse->Suffix->Starts.get() : nullptr,
              resume ? reuse->SuffixStart : 0, resume ? reuse->Shift : 0);
    const int rows = static_cast<int>(kept->size());
    return {rows, std::move(kept)};
}

std::vector<int> MemoLayout::Starts(QStringView line, const LineRows& rows) const
{
    if (rows.Starts)
        return *rows.Starts;
    std::vector<int> starts;
    if (rows.Rows > 1)
        BreakFrom(line, 0, starts);
    else
        starts.push_back(0);
    return starts;
}

LaidRows MemoLayout::LayOut(QStringView line, const LineRows& rows, int first, int count) const
{
    LaidRows laid;
    laid.m_rowHeight = RowHeight();
    laid.m_baselineShift = m_baselineShift;
    laid.m_wrapWidth = m_wrapWidth;
    std::vector<int> own;
    if (!rows.Starts)
        own = Starts(line, rows);
    const std::vector<int>& starts = rows.Starts ? *rows.Starts : own;
    const int total = static_cast<int>(starts.size());
    first = std::clamp(first, 0, total - 1);
    const int last = std::clamp(first + count, first + 1, total);
    laid.m_first = first;
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(qreal(m_tabStop) / 64);
    for (int row = first; row < last; ++row) {
        const qsizetype start = starts[row];
        const qsizetype end = row + 1 < total ? starts[row + 1] : line.size();
        auto layout =
            std::make_unique<QTextLayout>(ShownText(line.sliced(start, end - start)), m_font);
        layout->setTextOption(option);
        layout->setCacheEnabled(true);
        layout->beginLayout();
        QTextLine text = layout->createLine();
        text.setLineWidth(1e9);
        text.setPosition(QPointF(0, 0));
        layout->endLayout();
        laid.m_layouts.push_back(std::move(layout));
        laid.m_offsets.push_back(start);
        laid.m_wrapped.push_back(row + 1 < total);
    }
    return laid;
}

int MemoLayout::RowAt(QStringView line, const LineRows& rows, qsizetype column, bool previous) const
{
    if (rows.Rows <= 1)
        return 0;
    std::vector<int> own;
    if (!rows.Starts)
        own = Starts(line, rows);
    const std::vector<int>& starts = rows.Starts ? *rows.Starts : own;
    int row = static_cast<int>(std::upper_bound(starts.begin(), starts.end(), column) -
                               starts.begin() - 1);
    row = std::max(0, row);
    if (previous && row > 0 && starts[row] == column)
        --row;
    return row;
}

std::pair<qsizetype, qsizetype> MemoLayout::RowSpan(QStringView line, const LineRows& rows,
                                                    int row) const
{
    if (rows.Rows <= 1)
        return {0, line.size()};
    std::vector<int> own;
    if (!rows.Starts)
        own = Starts(line, rows);
    const std::vector<int>& starts = rows.Starts ? *rows.Starts : own;
    row = std::clamp(row, 0, static_cast<int>(starts.size()) - 1);
    return {starts[row], row + 1 < static_cast<int>(starts.size()) ? starts[row + 1] : line.size()};
}
