#include "look.h"
#include "memolayout.h"
#include "memotext.h"
#include "wholelayout.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QTest>
#include <QTextLayout>

using Position = MemoPosition;

// The memo's text and layout without a widget: the bookkeeping of lines, offsets and what an
// edit leaves unchanged, and long lines wrapped exactly where Qt's own layout of the whole line
// wraps them.
class TestMemoText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void offsets();
    void longLineAmongShortOnes();
    void editsTellWhatTheyKept_data();
    void editsTellWhatTheyKept();
    void longLinesWrapAsAWholeLayout_data();
    void longLinesWrapAsAWholeLayout();
    void editedLongLinesWrapAsAWholeLayout_data();
    void editedLongLinesWrapAsAWholeLayout();
    void rowsOfALongLine();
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

std::vector<int> StartsOf(const LineRows& rows)
{
    return rows.Starts ? *rows.Starts : std::vector<int>{0};
}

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

void TestMemoText::longLinesWrapAsAWholeLayout_data()
{
    QTest::addColumn<QString>("line");

    QTest::newRow("segmented 32") << Segmented(3000, 32, Ascii, 1);
    QTest::newRow("segmented 4 of digits") << Segmented(20000, 4, QStringLiteral("0123456789"), 2);
    QTest::newRow("one word") << QString(60000, u'W');
    QTest::newRow("words and cyrillic") << Segmented(1500, 40, Mixed, 3);
    QTest::newRow("spaces") << QStringLiteral("a ").repeated(3000) + QString(5000, u' ') +
                                   QStringLiteral("end");
    QTest::newRow("spaces after another script") << QString(1000, u'Ж') +
                                                        QStringLiteral("a ").repeated(3000) +
                                                        QString(9000, u' ') + QStringLiteral("end");
    QTest::newRow("tabs") << QStringLiteral("ab\tcd efgh\t").repeated(1000) + QString(6000, u' ') +
                                 u'x';
    QTest::newRow("just over the limit") << Segmented(1, MemoLayout::LongLine + 1, Ascii, 4);
}

void TestMemoText::longLinesWrapAsAWholeLayout()
{
    QFETCH(QString, line);

    for (const qreal width : {Width, qreal(61)}) {
        MemoLayout layout;
        layout.Update(QApplication::font(), width);
        const LineRows rows = layout.Measure(line);
        const std::vector<int> whole = WholeLayoutStarts(line, QApplication::font(), width);
        QCOMPARE(rows.Rows, static_cast<int>(whole.size()));
        QVERIFY(rows.Starts);
        QVERIFY(*rows.Starts == whole);
    }
}

void TestMemoText::editedLongLinesWrapAsAWholeLayout_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<Position>("from");
    QTest::addColumn<Position>("to");
    QTest::addColumn<QString>("inserted");

    const QString blocks = Segmented(2000, 32, Ascii, 5);
    const QString word = QString(40000, u'm');
    // A row's first word cut short now fits on the row above.
    const QString words = QStringLiteral("wwwwwwwwww ").repeated(1000);
    const std::vector<int> rows = WholeLayoutStarts(words, QApplication::font(), Width);
    QTest::newRow("row's first word shortened")
        << words << Position{0, rows[300] + 1} << Position{0, rows[300] + 10} << "";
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

void TestMemoText::editedLongLinesWrapAsAWholeLayout()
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
        const std::vector<int> whole = WholeLayoutStarts(edited, QApplication::font(), Width);
        QCOMPARE(text.RowsOf(i).Rows, static_cast<int>(whole.size()));
        if (edited.size() > MemoLayout::LongLine)
            QVERIFY(StartsOf(text.RowsOf(i)) == whole);
        rows += whole.size();
    }
    QCOMPARE(text.RowTotal(), rows);
}

void TestMemoText::rowsOfALongLine()
{
    // A few rows laid out alone hold what they hold in the whole line, and sit where it puts
    // them.
    const QString line = Segmented(1000, 32, Mixed, 6);
    MemoLayout layout;
    layout.Update(QApplication::font(), Width);
    const LineRows rows = layout.Measure(line);
    QTextLayout whole(line, QApplication::font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    whole.setTextOption(option);
    whole.beginLayout();
    for (QTextLine row = whole.createLine(); row.isValid(); row = whole.createLine())
        row.setLineWidth(Width);
    whole.endLayout();

    for (const int first : {0, 500, rows.Rows - 3}) {
        const LaidRows laid = layout.LayOut(line, rows, first, 3);
        QCOMPARE(laid.First(), first);
        QCOMPARE(laid.Count(), 3);
        for (int row = first; row < first + 3; ++row) {
            const QTextLine there = whole.lineAt(row);
            const auto [start, end] = layout.RowSpan(line, rows, row);
            QCOMPARE(start, there.textStart());
            QCOMPARE(end, there.textStart() + there.textLength());
            const int middle = there.textStart() + there.textLength() / 2;
            QCOMPARE(laid.X(row, middle) - laid.X(row, start),
                     there.cursorToX(middle) - there.cursorToX(there.textStart()));
            QCOMPARE(laid.ColumnAt(row, laid.X(row, middle)), middle);
            QCOMPARE(laid.ColumnAt(row, 1e6), end);
            QCOMPARE(layout.RowAt(line, rows, middle, false), row);
            QCOMPARE(layout.RowAt(line, rows, there.textStart(), false), row);
            if (row > 0)
                QCOMPARE(layout.RowAt(line, rows, there.textStart(), true), row - 1);
        }
    }
}

QTEST_MAIN(TestMemoText)
#include "tst_memotext.moc"
