#include "linebox.h"
#include "look.h"
#include "platformfiles.h"
#include "windowfixture.h"

#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

// How the windows are drawn, read back from the pixels.
class TestLook : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void strengthBarFill_data();
    void strengthBarFill();
    void strengthBarRepaintsEveryChange_data();
    void strengthBarRepaintsEveryChange();

    void pushButtonsFillTheirRectangles_data();
    void pushButtonsFillTheirRectangles();

    void wrappedLinesAreThirteenPixelsApart();

    void boldLabelsLookBold_data();
    void boldLabelsLookBold();
};

namespace {

// Pixels of the bar's middle row in its highlight colour.
int FilledPixels(QProgressBar* bar)
{
    const QImage image = bar->grab().toImage();
    const QRgb fill = bar->palette().color(QPalette::Highlight).rgb();
    int filled = 0;
    for (int x = 0; x < image.width(); ++x)
        filled += image.pixel(x, image.height() / 2) == fill;
    return filled;
}

class PaintCounter : public QObject
{
public:
    int Paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        Paints += event->type() == QEvent::Paint;
        return false;
    }
};

// Rows holding a run of dark pixels at least `length` long: the underlines of a link's lines.
QList<int> UnderlineRows(const QImage& image, int length)
{
    QList<int> rows;
    for (int y = 0; y < image.height(); ++y) {
        int run = 0;
        int longest = 0;
        for (int x = 0; x < image.width(); ++x) {
            run = qGray(image.pixel(x, y)) < 128 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        if (longest >= length)
            rows.append(y);
    }
    return rows;
}

// Pixels at least half-way from the background to black: the strokes, without their soft edges.
int DarkPixels(const QImage& image)
{
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    return dark;
}

// The first and last columns with any ink.
std::pair<int, int> InkColumns(const QImage& image)
{
    const QRgb background = image.pixel(0, 0);
    int left = image.width();
    int right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return {left, right};
}

} // namespace

void TestLook::initTestCase()
{
    ApplyClassicLook();
}

void TestLook::strengthBarFill_data()
{
    QTest::addColumn<int>("score");
    QTest::addColumn<int>("pixels");

    // The bar's inside is 203 pixels wide; a score fills score / 96 of it, to the nearest pixel.
    QTest::newRow("no set") << 0 << 0;
    QTest::newRow("weakest") << 1 << 2;
    QTest::newRow("five") << 5 << 11;
    QTest::newRow("the defaults") << 40 << 85;
    QTest::newRow("one short of full") << 95 << 201;
    QTest::newRow("full") << 96 << 203;
}

void TestLook::strengthBarFill()
{
    QFETCH(int, score);
    QFETCH(int, pixels);
    Windows w;
    auto* bar = w.Main<QProgressBar>("ProgressBar2");
    bar->setMaximum(96);
    bar->setValue(score);
    QCOMPARE(FilledPixels(bar), pixels);
}

void TestLook::strengthBarRepaintsEveryChange_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("from nothing to the weakest") << 0 << 1;
    QTest::newRow("one up") << 40 << 41;
    QTest::newRow("one down") << 40 << 39;
    QTest::newRow("to full") << 95 << 96;
}

void TestLook::strengthBarRepaintsEveryChange()
{
    QFETCH(int, from);
    QFETCH(int, to);
    Windows w;
    auto* bar = w.Main<QProgressBar>("ProgressBar2");
    bar->setMaximum(96);
    bar->setValue(from);
    QVERIFY(w.ShowActive());
    QTest::qWait(20);
    PaintCounter counter;
    bar->installEventFilter(&counter);

    bar->setValue(to);

    QTRY_VERIFY(counter.Paints > 0);
}

void TestLook::pushButtonsFillTheirRectangles_data()
{
    QTest::addColumn<bool>("listWindow");
    QTest::addColumn<QString>("button");
    QTest::newRow("Генерировать") << false << "Button1";
    QTest::newRow("Начать") << false << "Button4";
    QTest::newRow("Стоп, disabled") << false << "Button5";
    QTest::newRow("Копировать весь текст") << true << "Button2";
    QTest::newRow("Сохранить в файл...") << true << "Button3";
    QTest::newRow("Очистить список") << true << "Button4";
    QTest::newRow("Закрыть, the default") << true << "Button5";
}

void TestLook::pushButtonsFillTheirRectangles()
{
    QFETCH(bool, listWindow);
    QFETCH(QString, button);
    Windows w;
    QWidget* window = listWindow ? static_cast<QWidget*>(&w.ListPasswordsF) : &w.Form1;
    auto* pushButton = window->findChild<QPushButton*>(button);
    QVERIFY(pushButton);
    const QImage image = window->grab().toImage();
    const QRect r(pushButton->mapTo(window, QPoint(0, 0)), pushButton->size());
    const QPalette& palette = pushButton->palette();
    const QRgb light = palette.color(QPalette::Light).rgb();
    const QRgb shadow = palette.color(QPalette::Shadow).rgb();

    // The outermost pixels are the frame: light or the default button's dark frame at the top and
    // left, dark at the bottom and right; none is the face colour around the button.
    for (int x = r.left() + 2; x < r.right() - 1; ++x) {
        const QRgb top = image.pixel(x, r.top());
        QVERIFY2(top == light || top == shadow, qPrintable(QStringLiteral("top at %1").arg(x)));
        QVERIFY2(image.pixel(x, r.bottom()) == shadow,
                 qPrintable(QStringLiteral("bottom at %1").arg(x)));
    }
    for (int y = r.top() + 2; y < r.bottom() - 1; ++y) {
        const QRgb left = image.pixel(r.left(), y);
        QVERIFY2(left == light || left == shadow, qPrintable(QStringLiteral("left at %1").arg(y)));
        QVERIFY2(image.pixel(r.right(), y) == shadow,
                 qPrintable(QStringLiteral("right at %1").arg(y)));
    }
}

void TestLook::wrappedLinesAreThirteenPixelsApart()
{
    Windows w;
    auto* label = w.Main<QLabel>("Label14");
    if (QFontInfo(label->font()).family() != QStringLiteral("Tahoma"))
        QSKIP("No Tahoma on this system (install fonts-wine)");
    QCOMPARE(DesignedLineHeight(label->font()), 13);
    QCOMPARE(DesignedAscent(label->font()), 11);

    label->setEnabled(true);
    const QImage image = w.Form1
                             .grab(label->geometry().translated(
                                 label->parentWidget()->mapTo(&w.Form1, QPoint(0, 0))))
                             .toImage();
    const QList<int> underlines = UnderlineRows(image, 20);
    QCOMPARE(underlines.size(), 2);
    // The first line's baseline 11 pixels down, its underline a pixel or two below it.
    QVERIFY2(underlines[0] >= 12 && underlines[0] <= 13,
             qPrintable(QString::number(underlines[0])));
    QCOMPARE(underlines[1] - underlines[0], 13);

    // A wrapped label sized by Qt, as in a message box, has room only for Qt's spacing, and keeps
    // it rather than lose its last line.
    QLabel sized(QStringLiteral("Скопировать файл в буфер обмена"), &w.Form1);
    sized.setFont(label->font());
    sized.setWordWrap(true);
    sized.resize(73, sized.heightForWidth(73));
    QCOMPARE(UnderlineRows(sized.grab().toImage(), 20).size(), 3);
}

void TestLook::boldLabelsLookBold_data()
{
    QTest::addColumn<QString>("label");
    for (const char* name : {"Label1", "Label2", "Label3", "Label4", "Label5", "Label6", "Label10"})
        QTest::newRow(name) << name;
}

void TestLook::boldLabelsLookBold()
{
    QFETCH(QString, label);
    Windows w;
    auto* bold = w.Form1.findChild<QLabel*>(label);
    QVERIFY(bold);
    if (QFontInfo(bold->font()).family() != QStringLiteral("Tahoma"))
        QSKIP("No Tahoma on this system (install fonts-wine)");
    // The same caption in the window's regular face, as every other label draws it.
    QLabel regular(bold->text(), &w.Form1);
    regular.setFont(w.Form1.font());
    regular.setGeometry(bold->geometry());
    regular.setAlignment(bold->alignment());

    const int boldInk = DarkPixels(bold->grab().toImage());
    const int regularInk = DarkPixels(regular.grab().toImage());
    QVERIFY2(boldInk * 10 >= regularInk * 14,
             qPrintable(QStringLiteral("bold %1, regular %2").arg(boldInk).arg(regularInk)));

    // Heavier by a pixel to the right of the bold face's own ink, and no more.
    QLabel plainBold(bold->text(), &w.Form1);
    plainBold.setFont(bold->font());
    plainBold.setGeometry(bold->geometry());
    plainBold.setAlignment(bold->alignment());
    const auto [left, right] = InkColumns(bold->grab().toImage());
    const auto [plainLeft, plainRight] = InkColumns(plainBold.grab().toImage());
    QCOMPARE(left, plainLeft);
    QCOMPARE(right, plainRight + 1);
}

QTEST_MAIN(TestLook)
#include "tst_look.moc"
