#include "look.h"
#include "rowbreaker.h"
#include "wholelayout.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QTest>
#include <QTextLayout>

// The fast row breaker must put every row start exactly where Qt's own layout of the whole line
// puts it, or refuse the line.
class TestRowBreaker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void rowsAreQtRows_data();
    void rowsAreQtRows();
    void widthIsCutAsQtCutsIt();
    void wordAcrossAnItemEdge_data();
    void wordAcrossAnItemEdge();
    void refusesWhatItHasNotMeasured_data();
    void refusesWhatItHasNotMeasured();
};

namespace {

QFont MemoFont()
{
    return QFont(QStringLiteral("Tahoma"), 8);
}

std::vector<int> QtRows(const QString& line, qreal width)
{
    return WholeLayoutStarts(line, MemoFont(), width);
}

QString Random(quint32 seed, qsizetype length, const QString& pool)
{
    QRandomGenerator random(seed);
    QString text;
    while (text.size() < length)
        text += pool[random.bounded(int(pool.size()))];
    return text;
}

const QString Ascii = [] {
    QString s;
    for (char16_t c = u'!'; c < 0x7f; ++c)
        s += QChar(c);
    return s;
}();

} // namespace

void TestRowBreaker::initTestCase()
{
    ApplyClassicLook();
}

void TestRowBreaker::rowsAreQtRows_data()
{
    QTest::addColumn<QString>("line");

    QString segmented;
    for (int block = 0; block < 400; ++block)
        segmented += (block ? QStringLiteral("-") : QString()) + Random(block, 32, Ascii);
    QTest::newRow("segmented password") << segmented;
    QTest::newRow("printable with runs of spaces")
        << Random(2, 9000, Ascii + QStringLiteral("      "));
    // Kerning and the ligature "fi" across the 4096-character edges Qt shapes at.
    QTest::newRow("ligatures and kerning")
        << Random(3, 9000, QStringLiteral("fiffilTAVYo.,- ") + Ascii.first(20));
    QTest::newRow("cyrillic and latin words")
        << Random(4, 9000, QStringLiteral("абвгдеёжзЁЖЩЯabcXYZ  -.,!?()0123"));
    QTest::newRow("numbers") << Random(5, 9000, QStringLiteral("0123456789$%+-/.,:()[]{}<=>~| a"));
    QTest::newRow("windows-1251 signs")
        << Random(9, 9000, QStringLiteral("‚„…†‡€‰‹›‘’“”•–—™¤¦§©«¬®°±µ¶·»№Ґґ0123456789 -.aбZ"));
    QTest::newRow("signs around numbers")
        << Random(10, 9000, QStringLiteral("€№±°‰…—–«»“”0123456789 "));
    QTest::newRow("only digits and punctuation")
        << Random(6, 9000, QStringLiteral("0123456789!#$%&()*+,-./:;<=>?@[]^_{|}~ "));
    QTest::newRow("number at the start") << QStringLiteral("1/2/3-4(5)%6 ").repeated(700);
    QTest::newRow("space at the start") << QStringLiteral(" (a) [b] {c}").repeated(800);
    QTest::newRow("one long word") << Random(7, 20000, QStringLiteral("abcdefghij"));
    QTest::newRow("word after a short one")
        << QStringLiteral("ab ") + Random(8, 12000, QStringLiteral("klmnop")) + QStringLiteral(" cd");
    QTest::newRow("spaces across an item edge")
        << QString(4090, u'x') + QString(40, u' ') + QStringLiteral("yz ").repeated(900);
    QTest::newRow("script change before spaces")
        << QString(3000, u'Ж') + QStringLiteral("a ").repeated(600) + QString(5000, u' ') +
               QStringLiteral("end");
}

void TestRowBreaker::rowsAreQtRows()
{
    QFETCH(QString, line);
    const RowBreaker breaker(MemoFont());
    // Qt cuts a width to 1/64 pixel towards zero, and bounds it.
    for (qreal width : {223.0, 1.0, 9.0, 60.0, 224.0, 700.0, 398 / 7.0, 0.0, -5.0, 1e12}) {
        std::vector<int> starts;
        QVERIFY2(breaker.RowStarts(line, width, starts), qPrintable(QString::number(width)));
        const std::vector<int> expected = QtRows(line, width);
        const auto [mine, qt] = std::mismatch(starts.begin(), starts.end(), expected.begin(),
                                              expected.end());
        QVERIFY2(mine == starts.end() && qt == expected.end(),
                 qPrintable(QStringLiteral("width %1, row %2 of %3: %4 instead of %5")
                                .arg(width)
                                .arg(mine - starts.begin())
                                .arg(expected.size())
                                .arg(mine == starts.end() ? -1 : *mine)
                                .arg(qt == expected.end() ? -1 : *qt)));
    }
}

void TestRowBreaker::widthIsCutAsQtCutsIt()
{
    // 398/7 pixels are 3638.86/64: Qt keeps 3638, and "}+222", 3639/64 wide, takes two rows.
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(20);
    const QString line = QStringLiteral("}+222");
    const qreal width = 398 / 7.0;
    const RowBreaker breaker(font);
    std::vector<int> starts;
    QVERIFY(breaker.RowStarts(line, width, starts));
    const std::vector<int> expected = WholeLayoutStarts(line, font, width);
    QCOMPARE(expected.size(), std::size_t(2));
    QVERIFY(starts == expected);
}

void TestRowBreaker::wordAcrossAnItemEdge_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("secondRow");

    auto line = [](qsizetype first, const QString& next) {
        QString text = QString(first, u'x') + u' ' + next + u' ';
        while (text.size() < 12000)
            text += QStringLiteral("xxxx ");
        text[2 * 4096 - 1] = u'x';
        return text;
    };
    // Before the word: a space, which inks nothing; the row stays whole, though the word that
    // did not fit ends in an 'x' too.
    QTest::newRow("within an item") << line(100, QStringLiteral("aaaaaaaaax")) << 101;
    // The word crosses the first item's edge: Qt reads the glyph with the first item's last
    // glyph index from the second item, the 'x' at 8191, and the row's last 'x' moves on.
    QTest::newRow("across an item edge") << line(4094, QStringLiteral("aaaaaaaaaa")) << 4093;
}

void TestRowBreaker::wordAcrossAnItemEdge()
{
    // A row of one word that fits exactly, whose last 'x' inks a pixel past its advance, and
    // after a space a word that does not fit. Qt then adds the right bearing of the glyph it took
    // to be the one before that word; when it passes the row's width, the row is broken anywhere
    // and the 'x' moves to the next row.
    QFETCH(QString, line);
    QFETCH(int, secondRow);
    QTextLayout whole(line, MemoFont());
    whole.beginLayout();
    const QTextLine one = whole.createLine();
    whole.endLayout();
    const qreal width = one.cursorToX(int(line.indexOf(u' ')));

    const RowBreaker breaker(MemoFont());
    std::vector<int> starts;
    QVERIFY(breaker.RowStarts(line, width, starts));
    const std::vector<int> expected = QtRows(line, width);
    QCOMPARE(expected[1], secondRow);
    QVERIFY(starts == expected);
}

void TestRowBreaker::refusesWhatItHasNotMeasured_data()
{
    QTest::addColumn<QString>("line");

    QTest::newRow("tab") << QStringLiteral("abc\tdef").repeated(500);
    QTest::newRow("greek") << QStringLiteral("abc αβγ ").repeated(500);
    QTest::newRow("no-break space") << QStringLiteral("abc\u00a0def ").repeated(500);
    QTest::newRow("sign beyond windows-1251") << QStringLiteral("abc ‽ def ").repeated(500);
    QTest::newRow("soft hyphen") << QStringLiteral("abc\u00addef ").repeated(500);
    QTest::newRow("emoji") << QStringLiteral("abc 😀 ").repeated(500);
    QTest::newRow("empty") << QString();
}

void TestRowBreaker::refusesWhatItHasNotMeasured()
{
    QFETCH(QString, line);
    const RowBreaker breaker(MemoFont());
    std::vector<int> starts;
    QVERIFY(!breaker.RowStarts(line, 223, starts));
}

QTEST_MAIN(TestRowBreaker)
#include "tst_rowbreaker.moc"
