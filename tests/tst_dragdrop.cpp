#include "listmemo.h"
#include "look.h"
#include "ownsetedit.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QTest>
#include <QTimer>

// Drag and drop within and between the program's own text fields, as a user makes it: a press on
// the selection, a drag, a release. Qt's drag runs the system's own loop, so this runs under a
// virtual X server (xvfb-run) with Qt's xcb platform, and skips elsewhere.
class TestDragDrop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void dragMovesTheSelection_data();
    void dragMovesTheSelection();
    void dragIntoAnotherFieldMovesItThere();

private:
    QWidget* m_window = nullptr;
    ListMemo* m_memo = nullptr;
    OwnSetEdit* m_edit = nullptr;
};

namespace {

using Position = TextPosition;

// Presses on `from`, drags to `to` and lets go there; the moves after the drag has begun are
// made from timers, since the drag's own loop is running by then.
void Drag(QWidget* source, QPoint from, QWidget* target, QPoint to)
{
    QTimer::singleShot(100, target, [=] {
        QTest::mouseMove(target, to - QPoint(0, 2));
        QTimer::singleShot(100, target, [=] {
            QTest::mouseMove(target, to);
            QTimer::singleShot(100, target,
                               [=] { QTest::mouseRelease(target, Qt::LeftButton, {}, to); });
        });
    });
    QTest::mousePress(source, Qt::LeftButton, {}, from);
    QTest::mouseMove(source, from + QPoint(QApplication::startDragDistance() + 4, 0));
}

QPoint Inside(const QRect& character)
{
    return QPoint(character.left() + 1, character.center().y());
}

} // namespace

void TestDragDrop::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("the system's drag loop is needed (run under xvfb-run with QT_QPA_PLATFORM=xcb)");
    ApplyClassicLook();
}

void TestDragDrop::init()
{
    m_window = new QWidget;
    auto* layout = new QHBoxLayout(m_window);
    m_memo = new ListMemo;
    m_edit = new OwnSetEdit;
    layout->addWidget(m_memo);
    layout->addWidget(m_edit);
    m_window->resize(520, 200);
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
}

void TestDragDrop::cleanup()
{
    delete m_window;
}

void TestDragDrop::dragMovesTheSelection_data()
{
    QTest::addColumn<bool>("memo");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Position>("from");
    QTest::addColumn<Position>("to");
    QTest::addColumn<Position>("dropAt");
    QTest::addColumn<QString>("after");
    QTest::addColumn<Position>("caret");
    QTest::addColumn<int>("grab"); // the selected character pressed on, counted from its start

    const QString lines = QStringLiteral("first line\nsecond line\nthird");
    QTest::newRow("to a later line")
        << true << lines << Position{0, 0} << Position{0, 6} << Position{2, 2}
        << "line\nsecond line\nthfirst ird" << Position{2, 8} << 1;
    QTest::newRow("later in its own line")
        << true << lines << Position{0, 0} << Position{0, 6} << Position{0, 8}
        << "lifirst ne\nsecond line\nthird" << Position{0, 8} << 1;
    QTest::newRow("across a line break, past lines it leaves")
        << true << lines << Position{0, 6} << Position{1, 7} << Position{2, 2}
        << "first line\nthline\nsecond ird" << Position{2, 7} << 1;
    QTest::newRow("to an earlier place")
        << true << lines << Position{1, 0} << Position{1, 7} << Position{0, 0}
        << "second first line\nline\nthird" << Position{0, 7} << 1;
    QTest::newRow("onto itself, nothing moves") << true << lines << Position{0, 0} << Position{0, 6}
                                                << Position{0, 3} << lines << Position{0, 6} << 1;
    QTest::newRow("the own set, later") << false << "abcdef" << Position{0, 0} << Position{0, 2}
                                        << Position{0, 4} << "cdabef" << Position{0, 4} << 1;
    QTest::newRow("the own set, earlier") << false << "abcdef" << Position{0, 3} << Position{0, 5}
                                          << Position{0, 1} << "adebcf" << Position{0, 3} << 1;
    // Every selected character is a handle: the first, and a lone one.
    QTest::newRow("from its first character")
        << true << lines << Position{0, 0} << Position{0, 6} << Position{2, 2}
        << "line\nsecond line\nthfirst ird" << Position{2, 8} << 0;
    QTest::newRow("a selection of one character")
        << true << QStringLiteral("xyz def ghi") << Position{0, 1} << Position{0, 2}
        << Position{0, 9} << "xz def gyhi" << Position{0, 9} << 0;
    QTest::newRow("the own set, one character")
        << false << "abcdef" << Position{0, 2} << Position{0, 3} << Position{0, 5} << "abdecf"
        << Position{0, 5} << 0;
}

void TestDragDrop::dragMovesTheSelection()
{
    QFETCH(bool, memo);
    QFETCH(QString, text);
    QFETCH(Position, from);
    QFETCH(Position, to);
    QFETCH(Position, dropAt);
    QFETCH(QString, after);
    QWidget* surface = memo ? m_memo->viewport() : static_cast<QWidget*>(m_edit);
    TextControl& control = memo ? m_memo->Control() : m_edit->Control();
    auto current = [&] {
        return memo ? m_memo->Text() : m_edit->Text();
    };
    auto rect = [&](Position p) {
        return memo ? m_memo->CharacterRect(p) : m_edit->CharacterRect(p.Column);
    };
    if (memo)
        m_memo->SetText(text);
    else
        m_edit->SetText(text);
    control.Select(from, to, true);
    QFETCH(int, grab);
    const Position inside = {from.Line, from.Column + grab};
    Drag(surface, Inside(rect(inside)), surface, Inside(rect(dropAt)));
    QTRY_COMPARE(current(), after);
    QVERIFY(!control.DropAt());
    // The caret stands after what was dropped.
    QFETCH(Position, caret);
    QVERIFY(control.Caret() == caret);
    // A move is one step of undo.
    if (after != text) {
        control.Undo();
        QCOMPARE(current(), text);
        control.Redo();
        QCOMPARE(current(), after);
    }
}

void TestDragDrop::dragIntoAnotherFieldMovesItThere()
{
    m_memo->SetText(QStringLiteral("alpha beta\ngamma"));
    m_edit->SetText(QStringLiteral("xy"));
    m_memo->Control().Select({0, 6}, {0, 10}, true);
    Drag(m_memo->viewport(), Inside(m_memo->CharacterRect({0, 7})), m_edit,
         Inside(m_edit->CharacterRect(1)));
    QTRY_COMPARE(m_edit->Text(), QStringLiteral("xbetay"));
    // Moved, not copied: it leaves the list.
    QTRY_COMPARE(m_memo->Text(), QStringLiteral("alpha \ngamma"));
}

QTEST_MAIN(TestDragDrop)
#include "tst_dragdrop.moc"
