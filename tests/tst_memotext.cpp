#include "look.h"
#include "memolayout.h"
#include "memotext.h"

#include <cmath>
#include <QApplication>
#include <QRandomGenerator>
#include <QTest>
#include <QTextLayout>

using Position = TextPosition;

// The memo's text and layout without a widget: the bookkeeping of lines, offsets and what an
// edit leaves unchanged, and rows that are full, fit, and are drawn as wide as they were counted.
class TestMemoText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void offsets();
    void longLineAmongShortOnes();
    void editsTellWhatTheyKept_data();
    void editsTellWhatTheyKept();
    void rowsAreDrawnAsCounted_data();
    void rowsAreDrawnAsCounted();
    void editedLongLinesBreakAsFreshOnes_data();
    void editedLongLinesBreakAsFreshOnes();
    void rowsOfALongLine();
    void aWordCutAtARowStartFitsTwoRowsAbove();
    void editsOfALineOfItsOwn();
    void bigTextsAreSharedNotCopied_data();
    void bigTextsAreSharedNotCopied();
};

namespace {

constexpr qreal Width = 223; // the list window memo's wrap width

// A measure that keeps each line's characters as its "row starts", so that what an edit claims
// to have kept can be checked against the old line itself.
LineRows Remember(QStringView line, const LineReuse* reuse)
{
    auto text = [](const LineRows* rows) {
        QString s;
        for (int c : *rows->Starts)
            s += QChar(c);
        return s;
    };
    if (reuse && reuse->Prefix) {
        const QString old = text(reuse->Prefix);
        if (reuse->PrefixLength > old.size() ||
            line.first(std::min(line.size(), reuse->PrefixLength)) !=
                QStringView(old).first(reuse->PrefixLength))
            qFatal("prefix claimed wrongly");
    }
    if (reuse && reuse->Suffix) {
        const QString old = text(reuse->Suffix);
        const qsizetype oldStart = reuse->SuffixStart - reuse->Shift;
        if (reuse->SuffixStart > line.size() || oldStart < 0 || oldStart > old.size() ||
            line.sliced(reuse->SuffixStart) != QStringView(old).sliced(oldStart))
            qFatal("suffix claimed wrongly");
    }
    auto chars = std::make_shared<std::vector<int>>();
    for (QChar c : line)
        chars->push_back(c.unicode());
    return {std::max(1, static_cast<int>(line.size())), chars};
}

// Passwords as the generator makes them: blocks of random characters with hyphens between.
QString Segmented(int blocks, int length, const QString& alphabet, quint32 seed)
{
    QRandomGenerator random(seed);
    QString text;
    text.reserve(blocks * (length + 1));
    for (int b = 0; b < blocks; ++b) {
        if (b > 0)
            text += u'-';
        for (int i = 0; i < length; ++i)
            text += alphabet[random.bounded(static_cast<int>(alphabet.size()))];
    }
    return text;
}

const QString Ascii = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                     "0123456789!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~");
const QString Mixed = Ascii + QStringLiteral("абвгдеёжзийклмнопрстуфхцчшщъыьэюяЖЁЮ   ");

} // namespace

void TestMemoText::initTestCase()
{
    ApplyClassicLook();
}

void TestMemoText::offsets()
{
    // Offsets count '\n' between lines, across the seams between chunks of lines.
    QStringList lines;
    for (int i = 0; i < 2500; ++i)
        lines << QString(i % 7, u'x');
    const QString whole = lines.join(u'\n');
    MemoText text;
    QVERIFY(text.SetText(whole, Remember));
    QVERIFY(!text.SetText(whole, Remember));
    for (const Position p : {Position{0, 0}, Position{1023, 1}, Position{1024, 0},
                             Position{2047, 3}, Position{2498, 6}}) {
        const qint64 offset = text.OffsetOf(p);
        QCOMPARE(QStringView(whole).first(offset).count(u'\n'), p.Line);
        const qsizetype lineStart = offset == 0 ? 0 : whole.lastIndexOf(u'\n', offset - 1) + 1;
        QCOMPARE(offset - lineStart, p.Column);
        QVERIFY(text.PositionOf(offset) == p);
    }
    QVERIFY(text.PositionOf(whole.size() + 10) == text.End());
}

void TestMemoText::longLineAmongShortOnes()
{
    // A long line that is a small part of the text it came in is copied out of it, not shared:
    // its text must be the same either way, before and after an edit.
    QString before = QStringLiteral("short line\n").repeated(3000);
    const QString longLine = QStringLiteral("0123456789").repeated(2000);
    before += longLine + QStringLiteral("\nend");
    MemoText text;
    QVERIFY(text.SetText(before, Remember));
    QCOMPARE(text.Text(), before);
    QVERIFY(text.Line(3000) == longLine);

    text.Replace({3000, 5}, {3000, 5}, QStringLiteral("x"), Remember);
    QVERIFY(text.Line(3000) == longLine.first(5) + u'x' + longLine.sliced(5));
    QVERIFY(text.Line(3001) == QStringLiteral("end"));
    QCOMPARE(text.Characters(), before.size() - 3001 + 1);
}

void TestMemoText::editsTellWhatTheyKept_data()
{
    QTest::addColumn<Position>("from");
    QTest::addColumn<Position>("to");
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<int>("repeat");

    struct Case
    {
        const char* Name;
        Position From;
        Position To;
        const char* Inserted;
    };
    const Case cases[] = {
        {"typed in a line", {1, 3}, {1, 3}, "x"},
        {"deleted in a line", {1, 2}, {1, 6}, ""},
        {"line break", {1, 4}, {1, 4}, "\n"},
        {"lines joined", {0, 9}, {1, 0}, ""},
        {"several lines into one", {0, 2}, {2, 5}, "yy"},
        {"several lines replaced", {0, 0}, {2, 1}, "a\nbb\nccc"},
        {"at a line's end", {2, 10}, {2, 10}, "\nzz"},
        {"break at a line's start", {1, 0}, {1, 0}, "\n"},
    };
    // Lines of 10 characters share chunks; lines of 20,000 have chunks of their own that share
    // the text they were set from.
    for (int repeat : {1, 2000})
        for (const Case& edit : cases)
            QTest::addRow("%s%s", edit.Name, repeat > 1 ? " (long lines)" : "")
                << edit.From << edit.To << QString::fromUtf8(edit.Inserted) << repeat;
}

void TestMemoText::editsTellWhatTheyKept()
{
    QFETCH(Position, from);
    QFETCH(Position, to);
    QFETCH(QString, inserted);
    QFETCH(int, repeat);

    const QString before = QStringLiteral("0123456789").repeated(repeat) + u'\n' +
                           QStringLiteral("abcdefghij").repeated(repeat) + u'\n' +
                           QStringLiteral("ABCDEFGHIJ").repeated(repeat);
    MemoText text;
    text.SetText(before, Remember);
    text.Replace(from, to, inserted, Remember); // Remember stops the test on a false claim

    const QStringList lines = before.split(u'\n');
    auto offset = [&](Position p) {
        qsizetype o = p.Column;
        for (qint64 i = 0; i < p.Line; ++i)
            o += lines[i].size() + 1;
        return o;
    };
    const QString expected = before.first(offset(from)) + inserted + before.sliced(offset(to));
    QCOMPARE(text.Text(), expected);
    QCOMPARE(text.LineCount(), expected.count(u'\n') + 1);
    qint64 rows = 0;
    for (const QString& line : expected.split(u'\n'))
        rows += std::max<qsizetype>(1, line.size());
    QCOMPARE(text.RowTotal(), rows);
    QVERIFY(text.Line(0) == expected.first(expected.indexOf(u'\n') < 0 ? expected.size()
                                                                       : expected.indexOf(u'\n')));
}

void TestMemoText::rowsAreDrawnAsCounted_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<qreal>("width");

    // Every printable character Windows-1251 holds, the no-break space and soft hyphen too.
    const QString cp1251 =
        Ascii +
        QStringLiteral("ЂЃ‚ѓ„…†‡€‰Љ‹ЊЌЋЏђ‘’“”•–—™љ›њќћџ\u00a0ЎўЈ¤Ґ¦§Ё©Є«¬\u00ad®Ї°±Ііґµ¶·ё№є»јЅѕї"
                       "абвгдеёжзийклмнопрстуфхцчшщъыьэюяАБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ");
    const struct
    {
        const char* Name;
        QString Line;
    } lines[] = {
        {"segmented passwords", Segmented(300, 32, Ascii, 1)},
        {"windows-1251", Segmented(200, 40, cp1251, 2)},
        {"cyrillic words",
         Segmented(300, 9, QStringLiteral("абвгдеёжзийклмнопрстуфхцчшщъыьэюя "), 3)},
        {"one long word", QString(5000, u'W')},
        {"runs of spaces", QStringLiteral("a ").repeated(300) + QString(3000, u' ') +
                               QStringLiteral("end  of   it    ").repeated(50)},
        {"tabs", QStringLiteral("ab\tcd efgh\t").repeated(100) + u'x'},
        {"characters the font lacks", Segmented(200, 12, QStringLiteral("αβγδ中文字ab\u0301"), 4) +
                                          QStringLiteral("😀𝄞 😀").repeated(100)},
        // A character the font lacks is drawn in the fallback font of the script of the run it
        // is in: an accent after Han text (or after punctuation after it, or before it at a
        // row's start) in a CJK font, wider than after Latin text.
        {"marks in runs of other scripts",
         QStringLiteral("中-\u0301 1\u0301中 a\u0301\u0301 ж\u0301α\u0301 中😀\u0301 𝄞\u0301")
             .repeated(100)},
        {"line separators", QStringLiteral("ab\u2028cd\u2029ef\fgh ").repeated(200)},
    };
    for (const auto& line : lines)
        for (const qreal width : {qreal(223), qreal(61), qreal(3)})
            QTest::addRow("%s at %g px", line.Name, width) << line.Line << width;
}

void TestMemoText::rowsAreDrawnAsCounted()
{
    QFETCH(QString, line);
    QFETCH(qreal, width);

    MemoLayout layout;
    layout.Update(QApplication::font(), width);
    const LineRows rows = layout.Measure(line);
    const std::vector<int> starts = layout.Starts(line, rows);
    QCOMPARE(static_cast<int>(starts.size()), rows.Rows);
    QCOMPARE(starts.front(), 0);
    const qint64 limit = static_cast<qint64>(std::floor(width * 64));
    auto isSpace = [](QChar c) {
        return c == u' ' || c == u'\t';
    };
    const LaidRows laid = layout.LayOut(line, rows, 0, rows.Rows);
    QCOMPARE(laid.Count(), rows.Rows);
    for (int row = 0; row < rows.Rows; ++row) {
        const qsizetype start = starts[row];
        const qsizetype end = row + 1 < rows.Rows ? starts[row + 1] : line.size();
        QVERIFY2(end > start, "every row holds a character");
        QVERIFY2(!line[start].isLowSurrogate(), "a row starts with a whole character");
        const QStringView text = QStringView(line).sliced(start, end - start);
        qsizetype ink = text.size();
        while (ink > 0 && isSpace(text[ink - 1]))
            --ink;
        // What Qt draws for the row is as wide as the memo counted it, and fits, unless the row
        // is one character wider than the whole width.
        QString shown = text.first(ink).toString();
        for (QChar& c : shown)
            if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator || c == u'\f')
                c = u' '; // which Qt would take for the end of a line
            else if (c == QChar::SoftHyphen)
                c = u'-'; // which Qt would hide
        QTextLayout drawn(shown, layout.Font());
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        option.setTabStopDistance(80);
        drawn.setTextOption(option);
        drawn.beginLayout();
        drawn.createLine().setLineWidth(1e9);
        drawn.endLayout();
        QCOMPARE(std::llround(drawn.lineAt(0).naturalTextWidth() * 64), layout.Width(text));
        const bool oneCharacter =
            ink - std::count_if(text.begin(), text.begin() + ink,
                                [](QChar c) { return c.isMark() || c.isLowSurrogate(); }) ==
            1;
        QVERIFY2(layout.Width(text) <= limit || oneCharacter,
                 qPrintable(QStringLiteral("row %1 is too wide").arg(row)));
        QCOMPARE(laid.X(row, start), 0.0);
        QVERIFY(laid.X(row, end) <= width);
        if (row + 1 == rows.Rows)
            continue;
        // Full: the next row's first word (or character, where a word was broken) does not fit.
        const qsizetype next = end;
        if (isSpace(line[next - 1])) {
            qsizetype wordEnd = next;
            while (wordEnd < line.size() && !isSpace(line[wordEnd]))
                ++wordEnd;
            QVERIFY(layout.Width(QStringView(line).sliced(start, wordEnd - start)) > limit);
        } else {
            // with the marks that sit on it, which go with it
            qsizetype after = next + (line[next].isHighSurrogate() ? 2 : 1);
            while (after < line.size() && line[after].isMark())
                ++after;
            QVERIFY(layout.Width(QStringView(line).sliced(start, after - start)) > limit);
            // and the row had nowhere else to break
            for (qsizetype i = start + 1; i < next; ++i)
                QVERIFY(!(isSpace(line[i - 1]) && !isSpace(line[i])));
        }
    }
}

void TestMemoText::editedLongLinesBreakAsFreshOnes_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<Position>("from");
    QTest::addColumn<Position>("to");
    QTest::addColumn<QString>("inserted");

    const QString blocks = Segmented(2000, 32, Ascii, 5);
    const QString word = QString(40000, u'm');
    // A row's first word cut short now fits on the row above.
    const QString words = QStringLiteral("wwwwwwwwww ").repeated(1000);
    MemoLayout layout;
    layout.Update(QApplication::font(), Width);
    const std::vector<int> rows = layout.Starts(words, layout.Measure(words));
    QTest::newRow("row's first word shortened")
        << words << Position{0, rows[300] + 1} << Position{0, rows[300] + 10} << "";
    QTest::newRow("row's first character removed")
        << words << Position{0, rows[300]} << Position{0, rows[300] + 1} << "";
    QTest::newRow("space before a row's start removed")
        << words << Position{0, rows[300] - 1} << Position{0, rows[300]} << "";
    QTest::newRow("typed in the middle")
        << blocks << Position{0, 30000} << Position{0, 30000} << "x";
    QTest::newRow("hyphen removed")
        << blocks << Position{0, 32 * 500 + 499} << Position{0, 32 * 500 + 500} << "";
    QTest::newRow("space splits a word") << word << Position{0, 20000} << Position{0, 20000} << " ";
    QTest::newRow("most of a word deleted") << word << Position{0, 100} << Position{0, 39000} << "";
    QTest::newRow("wide into narrow")
        << word << Position{0, 5000} << Position{0, 5000} << QString(3000, u'W');
    QTest::newRow("at the start") << blocks << Position{0, 0} << Position{0, 0} << "1234";
    QTest::newRow("at the end") << blocks << Position{0, blocks.size()}
                                << Position{0, blocks.size()} << "-end";
    QTest::newRow("line broken") << blocks << Position{0, 25000} << Position{0, 25000} << "\n";
    QTest::newRow("lines joined") << blocks + u'\n' + blocks << Position{0, blocks.size()}
                                  << Position{1, 0} << "";
    QTest::newRow("pasted lines") << blocks << Position{0, 100} << Position{0, 200}
                                  << "ab\n" + word + "\ncd";
}

void TestMemoText::editedLongLinesBreakAsFreshOnes()
{
    QFETCH(QString, line);
    QFETCH(Position, from);
    QFETCH(Position, to);
    QFETCH(QString, inserted);

    MemoLayout layout;
    layout.Update(QApplication::font(), Width);
    MemoText text;
    text.SetText(line, layout.Measurer());
    text.Replace(from, to, inserted, layout.Measurer());

    qint64 rows = 0;
    for (qint64 i = 0; i < text.LineCount(); ++i) {
        const QString edited = text.Line(i).toString();
        const LineRows fresh = layout.Measure(edited);
        QCOMPARE(text.RowsOf(i).Rows, fresh.Rows);
        QVERIFY(layout.Starts(edited, text.RowsOf(i)) == layout.Starts(edited, fresh));
        rows += fresh.Rows;
    }
    QCOMPARE(text.RowTotal(), rows);
}

void TestMemoText::rowsOfALongLine()
{
    // A few rows laid out alone: their spans, the caret's x and the column under an x agree
    // with the rows the line was counted in.
    const QString line = Segmented(1000, 32, Mixed, 6);
    MemoLayout layout;
    layout.Update(QApplication::font(), Width);
    const LineRows rows = layout.Measure(line);
    QVERIFY(rows.Starts);
    const std::vector<int>& starts = *rows.Starts;

    for (const int first : {0, 500, rows.Rows - 3}) {
        const LaidRows laid = layout.LayOut(line, rows, first, 3);
        QCOMPARE(laid.First(), first);
        QCOMPARE(laid.Count(), 3);
        for (int row = first; row < first + 3; ++row) {
            const qsizetype start = starts[row];
            const qsizetype end = row + 1 < rows.Rows ? starts[row + 1] : line.size();
            QCOMPARE(layout.RowSpan(line, rows, row), std::make_pair(start, end));
            const qsizetype middle = (start + end) / 2;
            QVERIFY(laid.X(row, middle) > laid.X(row, middle - 1));
            QVERIFY(laid.X(row, middle) <=
                    layout.Width(QStringView(line).sliced(start, middle - start)) / 64.0);
            QCOMPARE(laid.ColumnAt(row, laid.X(row, middle)), middle);
            QCOMPARE(layout.RowAt(line, rows, middle, false), row);
            QCOMPARE(layout.RowAt(line, rows, start, false), row);
            if (row > 0)
                QCOMPARE(layout.RowAt(line, rows, start, true), row - 1);
        }
    }
}

void TestMemoText::aWordCutAtARowStartFitsTwoRowsAbove()
{
    // "i " on a row of its own, because the long word after it does not fit beside it; that
    // word fills the next row with narrow letters up to a wide one. Cut at the wide letter, the
    // word fits beside "i ": the edit two rows below changes the first row.
    MemoLayout layout;
    layout.Update(QApplication::font(), Width);
    const qint64 width = static_cast<qint64>(std::floor(Width * 64));
    QString narrow;
    while (layout.Width(QStringLiteral("i ") + narrow + u'l') <= width)
        narrow += u'l';
    if (layout.Width(narrow + u'W') <= width)
        QSKIP("the font's W is too narrow for this case");
    const QString tail = QStringLiteral(" words after it").repeated(300);
    const QString line = QStringLiteral("i ") + narrow + QString(100, u'W') + tail;
    const LineRows rows = layout.Measure(line);
    const qsizetype cut = 2 + narrow.size();
    const std::vector<int> before = layout.Starts(line, rows);
    QVERIFY((std::vector<int>(before.begin(), before.begin() + 3)) ==
            (std::vector<int>{0, 2, int(cut)}));

    MemoText text;
    text.SetText(line, layout.Measurer());
    text.Replace({0, cut}, {0, cut + 100}, QString(), layout.Measurer());
    const QString edited = text.Line(0).toString();
    QCOMPARE(edited, QStringLiteral("i ") + narrow + tail);
    const std::vector<int> fresh = layout.Starts(edited, layout.Measure(edited));
    QVERIFY(fresh[1] > 2); // the first row took the word in
    QVERIFY(layout.Starts(edited, text.RowsOf(0)) == fresh);
}

void TestMemoText::editsOfALineOfItsOwn()
{
    // The first edit copies the line out of the text it shares; the ones after edit it where it
    // lies. Text and rows stay those of the same edits made on a plain string.
    MemoLayout layout;
    layout.Update(QApplication::font(), Width);
    QString expected = Segmented(3000, 32, Mixed, 9);
    MemoText text;
    text.SetText(expected + QStringLiteral("\nnext"), layout.Measurer());
    const struct
    {
        qsizetype From;
        qsizetype To;
        const char* Inserted;
    } edits[] = {{100, 100, "x"},  {50000, 50000, "a b c"},
                 {10, 2000, ""},   {60000, 60010, "ёж"},
                 {0, 0, "start "}, {expected.size() - 5, expected.size(), "!"}};
    for (const auto& edit : edits) {
        const qsizetype to = std::min(edit.To, expected.size());
        const qsizetype from = std::min(edit.From, to);
        const QString inserted = QString::fromUtf8(edit.Inserted);
        text.Replace({0, from}, {0, to}, inserted, layout.Measurer());
        expected.replace(from, to - from, inserted);
        QVERIFY(text.Line(0) == expected);
        QVERIFY(text.Line(1) == QStringLiteral("next"));
        QCOMPARE(text.Characters(), expected.size() + 4);
        QVERIFY(layout.Starts(expected, text.RowsOf(0)) ==
                layout.Starts(expected, layout.Measure(expected)));
        QCOMPARE(text.RowTotal(), layout.Measure(expected).Rows + 1);
    }
}

void TestMemoText::bigTextsAreSharedNotCopied_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("lines");

    QTest::newRow("a list with CR LF") << QStringLiteral("password1\r\n").repeated(3000)
                                       << QStringLiteral("password1\n").repeated(3000);
    QTest::newRow("lone CRs and LFs") << QStringLiteral("a\rbb\nccc\r\n").repeated(2000)
                                      << QStringLiteral("a\nbb\nccc\n").repeated(2000);
    QTest::newRow("one long line") << QStringLiteral("0123456789").repeated(5000) + u'\r'
                                   << QStringLiteral("0123456789").repeated(5000) + u'\n';
}

void TestMemoText::bigTextsAreSharedNotCopied()
{
    // A list of millions of lines lives in the memory it was decoded into: its line breaks are
    // made '\n' where they lie, and a copy of it all would double what the list costs.
    QFETCH(QString, text);
    QFETCH(QString, lines);
    QString own(text.constData(), text.size()); // held by nothing else, as a decoded list is
    const QChar* decoded = own.constData();
    const qsizetype size = own.size();
    MemoText memo;
    QVERIFY(memo.SetText(std::move(own), Remember));
    QCOMPARE(memo.Text(), lines);
    const QStringView first = memo.Line(0);
    QVERIFY(first.data() >= decoded && first.data() + first.size() <= decoded + size);

    // A whole long line of a text of its own, typed over, is kept for undo without a copy.
    if (memo.LineCount() == 2) {
        memo.Replace({0, 1}, {0, 1}, QStringLiteral("x"), Remember);
        const QString whole = memo.Between({0, 0}, {0, memo.Line(0).size()});
        QCOMPARE(whole, memo.Line(0));
        QCOMPARE(whole.constData(), memo.Line(0).data());
    }
}

QTEST_MAIN(TestMemoText)
#include "tst_memotext.moc"
