/*
 * Drives the batch part of the main window with simulated clicks and keys, and checks what it
 * leaves in files, dialogs, the clipboard, the progress bar and the focus. A test builds its own
 * windows, queues the answers the dialogs are to give, and then presses Button4, usually through
 * Start. That click returns after the run, so whatever must happen in mid-run is registered
 * beforehand with DuringRun, which waits for a bar position and acts from the event queue.
 * Afterwards the test reads what the fixture recorded, and Idle tells whether the buttons and the
 * batch flag agree that nothing runs any more.
 */
#include "batchprogressbar.h"
#include "look.h"
#include "platformfiles.h"
#include "resourcelimits.h"
#include "savedialoganswer.h"
#include "spinedit.h"
#include "windowfixture.h"

#include "listmemo.h"
#include <QAccessible>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <set>

// Qt Test calls these private slots in the order they are declared, initTestCase first. A slot
// whose name ends in _data supplies the rows for the slot of the same name without that ending, so
// the two have to be renamed together. The windows are built inside the tests, but the clipboard
// and the application's settings are common to them all.
class TestExportPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void defaultState();
    void startToFileAndCopyIt();
    void cancelLeavesTheLink();
    void listMode();
    void stopAfterK_data();
    void stopAfterK();
    void screenReadersHearTheBarBounded_data();
    void screenReadersHearTheBarBounded();
    void barPaintsWhatTheEyeSees();
    void focusFollowsStartAndStop_data();
    void focusFollowsStartAndStop();
    void duplicates_data();
    void duplicates();
    void fileCannotBeCreated_data();
    void fileCannotBeCreated();
    void failureInTheRunLeavesThePanelIdle();
    void listTooLargeIsRefusedAtOnce_data();
    void listTooLargeIsRefusedAtOnce();
    void outOfMemoryKeepsWhatWasMade();
    void listTheWindowCannotHoldIsSaved();
    void nothingToDrawFrom();
    void duringTheRun();
    void countThatIsNotANumber();
    void saveDialogIsShared();
    void deletedFileCopiesNothing();
    void theRealSaveDialog();
    void closingDuringARun_data();
    void closingDuringARun();
};

namespace {

// Returns the lines of a file without their CRLF. QVERIFY cannot be used in a function that
// returns a list, so a file that is missing or wrongly ended comes back as one marker line in
// angle brackets. An empty file gets a marker too, as it has no closing line break; tests that
// expect an empty file look at its size instead.
QList<QByteArray> FileLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {QByteArray("<missing>")};
    QByteArray bytes = file.readAll();
    if (!bytes.endsWith("\r\n"))
        return {QByteArray("<no closing line break>")};
    bytes.chop(2);
    // With the closing CRLF cut off, each remaining LF must still belong to a CRLF. "a\r\nb\nc"
    // has two LFs but one CRLF, so the counts differ and the marker is returned.
    if (bytes.count('\n') != bytes.count("\r\n"))
        return {QByteArray("<a line break without CR>")};
    bytes.replace("\r\n", "\n");
    // Splitting an empty array would give one empty element, so that case is answered with an
    // empty list.
    return bytes.isEmpty() ? QList<QByteArray>{} : bytes.split('\n');
}

// Runs an action from the event pump of a batch run, once the run has made `after` passwords.
void DuringRun(Windows& w, int after, std::function<void()> action)
{
    auto* bar = w.Main<BatchProgressBar>("ProgressBar1");
    // The lambda needs the connection to cut itself off, but connect returns it only after the
    // lambda has been made. Both therefore share this holder, which is filled in by the assignment
    // below.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(bar, &BatchProgressBar::positionChanged, bar,
                                   [=, action = std::move(action)](int value) {
                                       // The match is exact: if the bar never reports this value,
                                       // as when the run is stopped earlier, the action never
                                       // happens.
                                       if (value != after)
                                           return;
                                       QObject::disconnect(*connection);
                                       // Queued, the action runs the next time events are pumped
                                       // and not inside the bar's own signal, so it meets the run
                                       // between two passwords as a user's click would. Callers
                                       // capture their locals by reference, which works because
                                       // those outlive the call to Start.
                                       QMetaObject::invokeMethod(bar, action, Qt::QueuedConnection);
                                   });
}

// The click is delivered synchronously, so the run, its messages and its output step are over when
// this returns. Dialog answers and DuringRun actions have to be in place before the call.
void Start(Windows& w, int count)
{
    w.Main<SpinEdit>("SpinEdit2")->setValue(count);
    QTest::mouseClick(w.Main("Button4"), Qt::LeftButton);
}

// The values a bar told assistive technology of, while recording.
QObject* g_watched = nullptr;
QList<int>* g_told = nullptr;
// An accessibility update handler is a plain function pointer and carries no context, hence the
// two globals. A null g_told means nothing is being recorded. The event type is checked before the
// cast, which is valid for ValueChanged alone, and events of other widgets are dropped.
void RecordValue(QAccessibleEvent* event)
{
    if (g_told && event->type() == QAccessible::ValueChanged && event->object() == g_watched)
        g_told->append(static_cast<QAccessibleValueChangeEvent*>(event)->value().toInt());
}

// Looks at both buttons as well as the flag, since a run that ends badly could reset one and leave
// the other.
bool Idle(Windows& w)
{
    return w.Main("Button4")->isEnabled() && !w.Main("Button5")->isEnabled() &&
           !w.Form1.Batch().BatchActive;
}

} // namespace

void TestExportPanel::initTestCase()
{
    // Message box captions are compared with this same text further down.
    QApplication::setApplicationName(QStringLiteral("Trelvix+"));
    // Windows are shown and closed repeatedly in one process. With Qt's default, closing the last
    // visible one would ask the application to quit.
    QApplication::setQuitOnLastWindowClosed(false);
    ApplyClassicLook();
}

// Fixes the starting values that other tests lean on: startToFileAndCopyIt and listMode press
// Button4 without setting a count and expect 10,000 passwords.
void TestExportPanel::defaultState()
{
    Windows w;
    QCOMPARE(w.Main<SpinEdit>("SpinEdit2")->text(), QStringLiteral("10000"));
    QVERIFY(!w.Main("Label14")->isEnabled());
    QVERIFY(Idle(w));
    QVERIFY(w.Main<QRadioButton>("RadioButton1")->isChecked());
    QVERIFY(!w.Main<QRadioButton>("RadioButton2")->isChecked());
    QCOMPARE(w.Main<BatchProgressBar>("ProgressBar1")->Position(), 0);
    QVERIFY(w.Main<QLabel>("Label14")->wordWrap());
}

void TestExportPanel::startToFileAndCopyIt()
{
    QTemporaryDir dir;
    Windows w;
    // Typed without a suffix, to see that the file is saved with .txt added.
    const QString typed = dir.filePath(QStringLiteral("passwords"));
    const QString saved = typed + QStringLiteral(".txt");
    w.dialogs.AnswerSave(typed);

    QTest::mouseClick(w.Main("Button4"), Qt::LeftButton);

    QCOMPARE(w.dialogs.SaveStarts.size(), 1u);
    QCOMPARE(w.dialogs.SaveFilters, QStringList({QStringLiteral("Текстовый документ (*.txt)"),
                                                 QStringLiteral("Все файлы (*)")}));
    // 10,000 lines of 10 characters and a two-byte line break: 10,000 * 12 = 120,000.
    QCOMPARE(QFileInfo(saved).size(), 120000);
    const QList<QByteArray> lines = FileLines(saved);
    QCOMPARE(lines.size(), 10000);
    for (const QByteArray& line : lines)
        QCOMPARE(line.size(), 10);
    QCOMPARE(std::set<QByteArray>(lines.begin(), lines.end()).size(), 10000u);
    QVERIFY(w.dialogs.Messages.empty());
    QVERIFY(w.Main("Label14")->isEnabled());
    QVERIFY(Idle(w));
    QCOMPARE(w.Main<QProgressBar>("ProgressBar1")->maximum(), 10000);
    QCOMPARE(w.Main<BatchProgressBar>("ProgressBar1")->Position(), 10000);
    // A batch leaves the single password field alone.
    QCOMPARE(w.Main<QLineEdit>("Edit1")->text(), QString());
    // An expected failure applies to the next check, so nothing may come between this and the
    // QVERIFY. Continue lets the clipboard checks below still run.
    if (const char* why = FileRightsEmulated())
        QEXPECT_FAIL("", why, Continue);
    QVERIFY(!OthersMayRead(saved));

    QTest::mouseClick(w.Main("Label14"), Qt::LeftButton);
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    QVERIFY(copied->hasUrls());
    QCOMPARE(copied->urls(), QList<QUrl>{QUrl::fromLocalFile(saved)});
    QVERIFY(ClipboardOffersFileCopy(copied, saved));
}

void TestExportPanel::cancelLeavesTheLink()
{
    QTemporaryDir dir;
    Windows w;
    w.dialogs.AnswerCancel();
    Start(w, 5);
    QVERIFY(!w.Main("Label14")->isEnabled());
    QVERIFY(QDir(dir.path()).isEmpty());
    QVERIFY(Idle(w));

    const QString path = dir.filePath(QStringLiteral("a.txt"));
    // Two answers are queued for the two starts that follow and are used up in order: the first
    // run saves, the second is cancelled. The cancelled one must leave the file name, the filter
    // and the link as the first run set them.
    w.dialogs.AnswerSave(path, 1);
    w.dialogs.AnswerCancel();
    Start(w, 5);
    Start(w, 5);
    QVERIFY(w.Main("Label14")->isEnabled());
    QCOMPARE(w.Form1.SaveDialog1().FileName(), path);
    QCOMPARE(w.Form1.SaveDialog1().FilterIndex(), 1);
    QCOMPARE(FileLines(path).size(), 5);
    // The second dialog opened on the name confirmed in the first.
    QCOMPARE(w.dialogs.SaveStarts.back().FileName, path);
}

void TestExportPanel::listMode()
{
    Windows w;
    w.Main<QRadioButton>("RadioButton2")->setChecked(true);
    QString status;
    bool visible = false;
    // Runs while the list window is open and has to close it, or the click on Button4 would not
    // return. What it sees is stored and checked later, because a failing QVERIFY in here would
    // leave the lambda and not the test.
    w.dialogs.WhileModal = [&](QDialog* dialog) {
        visible = dialog->isVisible() && dialog->isModal();
        status = w.List<QLabel>("Panel1")->text();
        QTest::mouseClick(w.List("Button5"), Qt::LeftButton);
    };

    QTest::mouseClick(w.Main("Button4"), Qt::LeftButton);

    QCOMPARE(w.dialogs.ModalShowings, 1);
    QVERIFY(visible);
    // The character count includes two for each line break, 10,000 * (10 + 2), although the text
    // read from the memo below is split at a bare LF.
    QCOMPARE(status, QStringLiteral("Строк: 10000, символов: 120000"));
    QVERIFY(w.dialogs.SaveStarts.empty());
    QVERIFY(!w.ListPasswordsF.isVisible());
    QVERIFY(Idle(w));
    const QStringList lines = w.List<ListMemo>("Memo1")->Text().split(u'\n');
    // The text ends with a line break, so splitting it gives one empty piece after the 10,000
    // passwords.
    QCOMPARE(lines.size(), 10001);
    QCOMPARE(lines[0].size(), 10);
    QVERIFY(!w.Main("Label14")->isEnabled());
}

void TestExportPanel::stopAfterK_data()
{
    QTest::addColumn<int>("k");
    // The run is for 100 passwords, so 1 and 99 are the outermost points at which something has
    // been made and something is still left to make.
    QTest::newRow("after the first") << 1;
    QTest::newRow("in the middle") << 37;
    QTest::newRow("before the last") << 99;
}

void TestExportPanel::stopAfterK()
{
    QFETCH(int, k);
    QTemporaryDir dir;
    Windows w;
    const QString path = dir.filePath(QStringLiteral("stopped.txt"));
    w.dialogs.AnswerSave(path);
    bool swapped = false;
    DuringRun(w, k, [&] {
        QTest::mouseClick(w.Main("Button5"), Qt::LeftButton);
        swapped = w.Main("Button4")->isEnabled() && !w.Main("Button5")->isEnabled();
        // Start again before the stopped run has returned: nothing starts.
        QTest::mouseClick(w.Main("Button4"), Qt::LeftButton);
    });

    Start(w, 100);

    QVERIFY(swapped); // Stop gives Start back at once
    // Two clicks on Button4 but one save dialog: the click made while the stopped run was still
    // returning started nothing, and the stopped run still went on to save its k passwords.
    QCOMPARE(w.dialogs.SaveStarts.size(), 1u);
    QCOMPARE(FileLines(path).size(), k);
    QCOMPARE(w.Main<BatchProgressBar>("ProgressBar1")->Position(), k);
    QVERIFY(Idle(w));
}

void TestExportPanel::screenReadersHearTheBarBounded_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("stopAt");
    // Where the run stalls for longer than the bar waits between tellings (a slow disk, a busy
    // machine): a bar that told by the clock would tell the same percentage again.
    QTest::addColumn<QList<int>>("stalls");
    QTest::newRow("the default 10,000") << 10000 << 0 << QList<int>();
    QTest::newRow("100,000") << 100000 << 0 << QList<int>();
    QTest::newRow("stopped after 3,333") << 10000 << 3333 << QList<int>();
    // In a run of 10,000 a percent is 100 passwords, so 5,020 and 5,040 both lie in the fiftieth:
    // 5020 * 100 / 10000 = 50, and the same for 5040.
    QTest::newRow("stalled twice within a percent") << 10000 << 0 << QList<int>{5020, 5040};
}

void TestExportPanel::screenReadersHearTheBarBounded()
{
    // A screen reader that hears every password's step of the bar falls silent for minutes
    // after a batch. It hears at most one step a percent, and the bar's last position.
    QFETCH(int, count);
    QFETCH(int, stopAt);
    QFETCH(QList<int>, stalls);
    QTemporaryDir dir;
    Windows w;
    w.dialogs.AnswerSave(dir.filePath(QStringLiteral("list.txt")));
    w.Form1.show(); // a bar tells only while it can be seen
    auto* bar = w.Main<BatchProgressBar>("ProgressBar1");
    int steps = 0;
    QObject::connect(bar, &BatchProgressBar::positionChanged, bar, [&] { ++steps; });
    if (stopAt)
        DuringRun(w, stopAt, [&] { QTest::mouseClick(w.Main("Button5"), Qt::LeftButton); });
    // Each stall sleeps inside the event pump, so time passes while the bar stays where it is.
    for (const int at : stalls)
        DuringRun(w, at, [] { QThread::msleep(400); });
    QList<int> told;
    g_watched = bar;
    g_told = &told;
    QAccessible::installUpdateHandler(RecordValue);
    QAccessible::setActive(true);
    // On a platform with a bridge, it switches on once it has found the accessibility bus.
    const bool active = QGuiApplication::platformName() != QLatin1String("offscreen") &&
                        QTest::qWaitFor([] { return QAccessible::isActive(); }, 5000);
    // Without a working bridge there is nothing to record, so the run is left out and the test
    // skips itself below.
    if (active)
        Start(w, count);
    const int last = stopAt ? stopAt : count;
    if (active)
        QTRY_VERIFY2(!told.isEmpty() && told.constLast() == last,
                     qPrintable(QStringLiteral("%1 values, the last %2")
                                    .arg(told.size())
                                    .arg(told.isEmpty() ? -1 : told.constLast())));
    QAccessible::setActive(false);
    QAccessible::installUpdateHandler(nullptr);
    g_told = nullptr;
    if (!active)
        QSKIP("this platform has no accessibility bridge to switch on");

    QCOMPARE(steps, last); // the bar on screen moved with every password
    // Each value told but the last is in a percentage of its own, however long the run took.
    for (qsizetype i = 1; i + 1 < told.size(); ++i)
        QVERIFY2(told[i] * 100LL / count > told[i - 1] * 100LL / count,
                 qPrintable(QStringLiteral("%1 told after %2").arg(told[i]).arg(told[i - 1])));
    // The percentages 0 to 100 allow 101 values that each rise by at least one percent, and the
    // last position may share its percentage with the one before: 101 + 1 = 102.
    QVERIFY2(told.size() <= 102, qPrintable(QString::number(told.size())));
    QCOMPARE(bar->value(), last);
    QVERIFY(Idle(w));
}

// Counts the times a widget is painted.
class PaintCounter : public QObject
{
public:
    int Paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++Paints;
        // False passes the event on; true would swallow it and the bar would not be drawn.
        return false;
    }
};

void TestExportPanel::barPaintsWhatTheEyeSees()
{
    // The events are pumped after every password: a bar painted again at each one cost a batch
    // thirty times its own work. It is painted when it moves by a pixel, and at its ends.
    QTemporaryDir dir;
    Windows w;
    w.dialogs.AnswerSave(dir.filePath(QStringLiteral("list.txt")));
    w.Form1.show();
    // A window that is not exposed gets no paint events, and the count would stay at zero. The
    // counter is attached after this wait, so it starts from a window already on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&w.Form1));
    auto* bar = w.Main<BatchProgressBar>("ProgressBar1");
    PaintCounter counter;
    bar->installEventFilter(&counter);
    Start(w, 10000);
    QTRY_VERIFY(Idle(w));
    // Besides its moves, the window paints it now and then (Windows repaints it as the focus
    // passes to Стоп and back); painted at every password, it was painted 10,005 times.
    QVERIFY2(
        counter.Paints > 0 && counter.Paints <= 2 * bar->width(),
        qPrintable(QStringLiteral("%1 paints, %2 pixels").arg(counter.Paints).arg(bar->width())));
    QCOMPARE(bar->Position(), 10000);
}

void TestExportPanel::focusFollowsStartAndStop_data()
{
    QTest::addColumn<bool>("stop");
    QTest::newRow("run to its count") << false;
    QTest::newRow("stopped with Enter") << true;
}

void TestExportPanel::focusFollowsStartAndStop()
{
    QFETCH(bool, stop);
    Windows w;
    // QApplication::focusWidget() is null unless a window of the application is active, so merely
    // showing the window would not do.
    QVERIFY(w.ShowActive());
    auto* start = w.Main("Button4");
    auto* stopButton = w.Main("Button5");
    auto* count = w.Main<SpinEdit>("SpinEdit2");
    count->setValue(50);
    start->setFocus();
    QWidget* focusDuringRun = nullptr;
    QWidget* focusAfterStop = nullptr;
    DuringRun(w, 10, [&] {
        focusDuringRun = QApplication::focusWidget();
        if (stop) {
            // The key goes to whichever widget holds the focus, not to Button5 by name, so it
            // stops the run only if the focus really moved there.
            QTest::keyClick(focusDuringRun, Qt::Key_Enter);
            focusAfterStop = QApplication::focusWidget();
        }
    });

    QTest::keyClick(start, Qt::Key_Enter);

    QCOMPARE(focusDuringRun, stopButton);
    if (stop) {
        QCOMPARE(focusAfterStop, start);
        // The position is still 10 because the action ran before the eleventh password was made.
        QCOMPARE(w.Main<BatchProgressBar>("ProgressBar1")->Position(), 10);
    }
    QCOMPARE(QApplication::focusWidget(), start);
    QVERIFY(Idle(w));

    // What the user types next goes to Start, not into the count, and Enter starts again.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("7"));
    QCOMPARE(count->text(), QStringLiteral("50"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
    // One save dialog for the first run, even when it was stopped, and one for the run started
    // with Enter.
    QCOMPARE(w.dialogs.SaveStarts.size(), 2u);
    QCOMPARE(w.Main<QLineEdit>("Edit1")->text(), QString());
}

void TestExportPanel::duplicates_data()
{
    QTest::addColumn<bool>("remove");
    QTest::addColumn<int>("stopAt");
    QTest::newRow("removed") << true << 0;
    QTest::newRow("kept") << false << 0;
    QTest::newRow("removed after Stop") << true << 60;
}

void TestExportPanel::duplicates()
{
    QFETCH(bool, remove);
    QFETCH(int, stopAt);
    QTemporaryDir dir;
    Windows w;
    // One digit per password: a hundred of them cannot all differ.
    for (const char* name : {"CheckBox2", "CheckBox3", "CheckBox4"})
        w.Main<QCheckBox>(name)->setChecked(false);
    // With passwords of one digit at most ten distinct lines can remain, so removing duplicates
    // has at least 90 to remove out of 100, or 50 out of 60.
    w.Main<SpinEdit>("SpinEdit1")->setValue(1);
    w.Main<QCheckBox>("CheckBox8")->setChecked(remove);
    const QString path = dir.filePath(QStringLiteral("digits.txt"));
    w.dialogs.AnswerSave(path);
    if (stopAt)
        DuringRun(w, stopAt, [&] { QTest::mouseClick(w.Main("Button5"), Qt::LeftButton); });

    Start(w, 100);

    const QList<QByteArray> lines = FileLines(path);
    const std::size_t distinct = std::set<QByteArray>(lines.begin(), lines.end()).size();
    const int made = stopAt ? stopAt : 100;
    if (!remove) {
        QCOMPARE(lines.size(), made);
        QVERIFY(w.dialogs.Messages.empty());
        return;
    }
    // As many lines as distinct lines means that no line occurs twice.
    QCOMPARE(std::size_t(lines.size()), distinct);
    QCOMPARE(w.dialogs.Messages.size(), 1u);
    QCOMPARE(w.dialogs.Messages[0].Icon, QMessageBox::NoIcon);
    QCOMPARE(w.dialogs.Messages[0].Caption, QStringLiteral("Trelvix+"));
    // The number removed is counted from the passwords made, not from those asked for: stopped at
    // 60 with ten lines left, the box has to say 50 and not 90.
    QCOMPARE(w.dialogs.Messages[0].Text,
             QStringLiteral("Удалено %1 дубликатов").arg(made - lines.size()));
}

void TestExportPanel::fileCannotBeCreated_data()
{
    QTest::addColumn<QString>("name");  // in a folder that does not exist
    QTest::addColumn<QString>("shown"); // as the box names it
    QTest::newRow("plain") << "list.txt"
                           << "list.txt";
    // A direction override would turn the rest of the sentence round: it is shown by its code.
    QTest::newRow("a direction override")
        << QStringLiteral("abc\u202Eтакой.txt") << QStringLiteral("abc<U+202E>такой.txt");
}

void TestExportPanel::fileCannotBeCreated()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QTemporaryDir dir;
    Windows w;
    // The folder "missing" is never created, so creating a file in it fails on the first attempt.
    const QString path = dir.filePath(QStringLiteral("missing/") + name);
    w.dialogs.AnswerSave(path);

    Start(w, 3);

    QCOMPARE(w.dialogs.Messages.size(), 1u);
    QCOMPARE(w.dialogs.Messages[0].Icon, QMessageBox::Critical);
    QCOMPARE(w.dialogs.Messages[0].Caption, QStringLiteral("Trelvix+"));
    const QString text = w.dialogs.Messages[0].Text;
    const QString shownPath = dir.filePath(QStringLiteral("missing/") + shown);
    // The opening and the closing of the message are compared; the wording between them is left
    // open.
    QVERIFY2(
        text.startsWith(
            QStringLiteral("Cannot create file \"%1\". ").arg(QDir::toNativeSeparators(shownPath))),
        qPrintable(text));
    QVERIFY(!text.contains(QChar(0x202E)));
    // Exactly one full stop at the end, whether or not the text put in before it brought its own.
    QVERIFY2(text.endsWith(u'.') && !text.endsWith(QLatin1String("..")), qPrintable(text));
    QVERIFY(!w.Main("Label14")->isEnabled());
    QVERIFY(Idle(w));

    // The next Generate fills the password field again.
    QTest::mouseClick(w.Main("Button1"), Qt::LeftButton);
    QCOMPARE(w.Main<QLineEdit>("Edit1")->text().size(), 10);
}

void TestExportPanel::failureInTheRunLeavesThePanelIdle()
{
    Windows w;
    w.Main<QCheckBox>("CheckBoxSegm")->setChecked(true);
    // One character more than a password may have.
    w.Main<SpinEdit>("SpinEdit3")->setValue(333334);
    // Blocks are joined by one separator each: 333,334 * 2 characters and 333,333 separators make
    // 1,000,001.
    w.Main<SpinEdit>("SpinEdit4")->setValue(2);

    Start(w, 10);

    QCOMPARE(w.dialogs.Messages.size(), 1u);
    QCOMPARE(w.dialogs.Messages[0].Icon, QMessageBox::Critical);
    QVERIFY(w.dialogs.Messages[0].Text.startsWith(QStringLiteral("Слишком длинный пароль")));
    // The run failed before it had made a password, so there is nothing to ask a file name for.
    QVERIFY(w.dialogs.SaveStarts.empty());
    QVERIFY(Idle(w));
}

void TestExportPanel::listTooLargeIsRefusedAtOnce_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("blocks");
    QTest::addColumn<QString>("said");
    // 30,303 blocks of 32 characters with 30,302 separators make 969,696 + 30,302 = 999,998
    // characters, or 1,000,000 bytes with the line break.
    QTest::newRow("longest passwords, default count")
        << 10000 << 30303 << QStringLiteral("10000 паролей по 999998 символов");
    // 4,295 such lines take 4,295,000,000 bytes, just above 2^32 = 4,294,967,296; 4,294 of them
    // would still lie below it.
    QTest::newRow("just over 4 GB")
        << 4295 << 30303 << QStringLiteral("4295 паролей по 999998 символов");
    // Two blocks of 32 and a separator are 65 characters, 67 bytes with the line break. The total
    // is about 67 billion bytes, which does not fit in 32 bits.
    QTest::newRow("largest count")
        << 999999999 << 2 << QStringLiteral("999999999 паролей по 65 символов");
    // Russian takes the singular "пароль" after a number ending in 1 such as 4321, so the noun has
    // to follow the count.
    QTest::newRow("a count that ends in 1")
        << 4321 << 30303 << QStringLiteral("4321 пароль по 999998 символов");
}

void TestExportPanel::listTooLargeIsRefusedAtOnce()
{
    QFETCH(int, count);
    QFETCH(int, blocks);
    QFETCH(QString, said);
    Windows w;
    w.Main<QCheckBox>("CheckBoxSegm")->setChecked(true);
    w.Main<SpinEdit>("SpinEdit3")->setValue(blocks);
    w.Main<SpinEdit>("SpinEdit4")->setValue(32);
    // An answer is ready although no dialog should open; SaveStarts below shows that it was not
    // asked for.
    w.dialogs.AnswerSave(QStringLiteral("/nonexistent/never.txt"));

    Start(w, count);

    QCOMPARE(w.dialogs.Messages.size(), 1u);
    QCOMPARE(w.dialogs.Messages[0].Icon, QMessageBox::Critical);
    QCOMPARE(w.dialogs.Messages[0].Text,
             QStringLiteral("В список паролей (не больше 4 ГБ) не поместится %1: уменьшите "
                            "количество паролей или их длину.")
                 .arg(said));
    QVERIFY(w.dialogs.SaveStarts.empty());
    // A run sets the maximum to its count, so a maximum still at 100 shows that the refusal came
    // before the bar was touched.
    QCOMPARE(w.Main<QProgressBar>("ProgressBar1")->maximum(), 100); // no run was started
    QVERIFY(Idle(w));
}

void TestExportPanel::outOfMemoryKeepsWhatWasMade()
{
    if (const char* why = MemoryLimit::Unavailable())
        QSKIP(why);
    QTemporaryDir dir;
    Windows w;
    w.Main<QCheckBox>("CheckBoxSegm")->setChecked(true);
    w.Main<SpinEdit>("SpinEdit3")->setValue(30303);
    w.Main<SpinEdit>("SpinEdit4")->setValue(32);
    const QString path = dir.filePath(QStringLiteral("kept.txt"));
    w.dialogs.AnswerSave(path);
    // 4,000 passwords of about a megabyte need some 4,000,000,000 bytes. That is under the 4 GB
    // limit on a list, so the run is accepted, but far over these 256 MB, so it runs out on the
    // way.
    auto limit = std::make_unique<MemoryLimit>(256 << 20);
    QVERIFY(limit->Ok());
    // Room again once the user is told, for the output step.
    w.dialogs.OnMessage = [&](const ShownMessage&) {
        limit.reset();
    };

    Start(w, 4000);
    // Does nothing if the message has already lifted the limit. If no message came, the checks
    // below get their memory back here.
    limit.reset();

    QCOMPARE(w.dialogs.Messages.size(), 1u);
    QCOMPARE(w.dialogs.Messages[0].Icon, QMessageBox::Warning);
    // How many passwords fit depends on the machine, so the number is read out of the message and
    // the file is then held to it.
    const QRegularExpressionMatch said =
        QRegularExpression(
            QStringLiteral("^Генерация остановлена: не хватило памяти для "
                           "следующего пароля\\. Паролей в списке: (\\d+) из 4000\\.$"))
            .match(w.dialogs.Messages[0].Text);
    QVERIFY2(said.hasMatch(), qPrintable(w.dialogs.Messages[0].Text));
    const int kept = said.captured(1).toInt();
    QVERIFY(kept > 10);
    const QList<QByteArray> lines = FileLines(path);
    QCOMPARE(lines.size(), kept);
    // The last line has its full length: the password that ran out of memory is dropped whole and
    // not written in part.
    QCOMPARE(lines.back().size(), 999998);
    QVERIFY(w.Main("Label14")->isEnabled());
    QVERIFY(Idle(w));
}

void TestExportPanel::listTheWindowCannotHoldIsSaved()
{
    if (const char* why = MemoryLimit::Unavailable())
        QSKIP(why);
    QTemporaryDir dir;
    Windows w;
    w.Main<QRadioButton>("RadioButton2")->setChecked(true);
    w.Main<QCheckBox>("CheckBoxSegm")->setChecked(true);
    w.Main<SpinEdit>("SpinEdit3")->setValue(30303);
    w.Main<SpinEdit>("SpinEdit4")->setValue(32);
    const QString path = dir.filePath(QStringLiteral("instead.txt"));
    w.dialogs.AnswerSave(path);
    // The run keeps its 100 MB; the window, which needs twice that as text, gets no room for it.
    std::unique_ptr<MemoryLimit> limit;
    // Set at the last password, so the list is complete and only the step that shows it is short
    // of memory. 150 MB is roughly 157,000,000 bytes, while 100,000,000 characters as UTF-16 need
    // about 200,000,000.
    DuringRun(w, 100, [&] { limit = std::make_unique<MemoryLimit>(150 << 20); });
    w.dialogs.OnMessage = [&](const ShownMessage&) {
        limit.reset();
    };

    Start(w, 100);
    limit.reset();

    QCOMPARE(w.dialogs.Messages.size(), 1u);
    QCOMPARE(w.dialogs.Messages[0].Icon, QMessageBox::Warning);
    QCOMPARE(w.dialogs.Messages[0].Text,
             QStringLiteral("Список паролей (100) не помещается в окне: не хватило памяти. "
                            "Выберите файл, в который его сохранить."));
    // The list window must not open at all, nor keep part of the text, as its character count of
    // zero shows below.
    QCOMPARE(w.dialogs.ModalShowings, 0);
    const QList<QByteArray> lines = FileLines(path);
    QCOMPARE(lines.size(), 100);
    QCOMPARE(lines.back().size(), 999998);
    QVERIFY(w.Main("Label14")->isEnabled());
    QCOMPARE(w.ListPasswordsF.CharacterCount(), 0);
    QVERIFY(Idle(w));
}

void TestExportPanel::nothingToDrawFrom()
{
    QTemporaryDir dir;
    Windows w;
    // With all four boxes cleared there are no characters to build a password from.
    for (const char* name : {"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4"})
        w.Main<QCheckBox>(name)->setChecked(false);
    const QString path = dir.filePath(QStringLiteral("empty.txt"));
    w.dialogs.AnswerSave(path);

    Start(w, 50);

    QCOMPARE(w.dialogs.Messages.size(), 1u); // one warning, not fifty
    QCOMPARE(w.dialogs.Messages[0].Caption, QStringLiteral("Warning"));
    // The file is still created, but with no bytes in it, not even a line break.
    QCOMPARE(QFileInfo(path).size(), 0);
    QVERIFY(Idle(w));
}

void TestExportPanel::duringTheRun()
{
    Windows w;
    DuringRun(w, 40, [&] {
        // Takes effect from the next password on: the 40 already made keep 10 characters and the
        // other 60 get 20, which the loop at the end checks by index.
        w.Main<SpinEdit>("SpinEdit1")->setValue(20);
        QTest::mouseClick(w.Main("Button1"), Qt::LeftButton); // goes to the batch, not the field
        // The output is chosen after the run.
        w.Main<QRadioButton>("RadioButton2")->setChecked(true);
    });

    Start(w, 100);

    QVERIFY(w.dialogs.SaveStarts.empty());
    QCOMPARE(w.dialogs.ModalShowings, 1);
    QStringList lines = w.List<ListMemo>("Memo1")->Text().split(u'\n');
    // The piece after the closing line break is empty and is taken off before counting.
    QCOMPARE(lines.takeLast(), QString());
    QCOMPARE(lines.size(), 100);
    for (int i = 0; i < 100; ++i)
        QCOMPARE(lines[i].size(), i < 40 ? 10 : 20);
    QCOMPARE(w.Main<QLineEdit>("Edit1")->text(), QString());
    QVERIFY(w.dialogs.Messages.empty());
}

void TestExportPanel::countThatIsNotANumber()
{
    QTemporaryDir dir;
    Windows w;
    QVERIFY(w.ShowActive());
    const QString path = dir.filePath(QStringLiteral("one.txt"));
    w.dialogs.AnswerSave(path);
    auto* count = w.Main<SpinEdit>("SpinEdit2");
    count->setFocus();
    // Writes straight into the inner line edit, as typing would, since setValue accepts nothing
    // but numbers.
    count->findChild<QLineEdit*>()->setText(QStringLiteral("много"));

    QTest::mouseClick(w.Main("Button4"), Qt::LeftButton);

    QCOMPARE(FileLines(path).size(), 1);
    // Text that cannot be read as a number makes a batch of one.
    QCOMPARE(w.Main<QProgressBar>("ProgressBar1")->maximum(), 1);
}

void TestExportPanel::saveDialogIsShared()
{
    QTemporaryDir dir;
    Windows w;
    const QString first = dir.filePath(QStringLiteral("first.txt"));
    const QString second = dir.filePath(QStringLiteral("second.txt"));

    // A save from the list window alone never enables the link.
    w.ListPasswordsF.SetListText("x\r\n");
    w.dialogs.AnswerSave(first);
    QTest::mouseClick(w.List("Button3"), Qt::LeftButton);
    QVERIFY(!w.Main("Label14")->isEnabled());
    // Disabled, the link ignores clicks, though the dialog now names a file.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::mouseClick(w.Main("Label14"), Qt::LeftButton);
    QVERIFY(!QGuiApplication::clipboard()->mimeData()->hasUrls());

    w.dialogs.AnswerSave(first, 1);
    Start(w, 2);
    QVERIFY(w.Main("Label14")->isEnabled());
    // The batch's dialog opens on the name confirmed from the list window, so both windows work
    // with one dialog and its memory.
    QCOMPARE(w.dialogs.SaveStarts[1].FileName, first);

    w.ListPasswordsF.SetListText("edited\r\n");
    w.dialogs.AnswerSave(second);
    QTest::mouseClick(w.List("Button3"), Qt::LeftButton);
    QCOMPARE(w.dialogs.SaveStarts[2].FileName, first);
    QCOMPARE(w.dialogs.SaveStarts[2].FilterIndex, 1);
    // The link was enabled by the batch, and a later save from the list window does not disable
    // it.
    QVERIFY(w.Main("Label14")->isEnabled());

    // The link follows the last confirmed name, whichever window it was confirmed in, so the
    // second file is copied and not the batch's own.
    QTest::mouseClick(w.Main("Label14"), Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->mimeData()->urls(),
             QList<QUrl>{QUrl::fromLocalFile(second)});
}

void TestExportPanel::deletedFileCopiesNothing()
{
    QTemporaryDir dir;
    Windows w;
    const QString path = dir.filePath(QStringLiteral("gone.txt"));
    w.dialogs.AnswerSave(path);
    Start(w, 2);
    QVERIFY(QFile::remove(path));
    // A known text on the clipboard makes it visible that the click neither replaced nor cleared
    // it.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));

    QTest::mouseClick(w.Main("Label14"), Qt::LeftButton);

    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    QVERIFY(!QGuiApplication::clipboard()->mimeData()->hasUrls());
    // The missing file is passed over silently, without a message box.
    QVERIFY(w.dialogs.Messages.empty());
}

void TestExportPanel::theRealSaveDialog()
{
    QTemporaryDir dir;
    // Uses the real dialogs instead of the recording ones of the fixture. SaveText does not return
    // until its dialog is answered, so AnswerSaveDialog has to be called before each SaveText; it
    // also notes what the dialog showed.
    Dialogs real;
    SaveDialog saveDialog(real);
    ShownSaveDialog shown;

    AnswerSaveDialog(dir.filePath(QStringLiteral("plain")), 1, &shown);
    QVERIFY(saveDialog.SaveText(nullptr, "abc"));
    QCOMPARE(shown.Filters, QStringList({QStringLiteral("Текстовый документ (*.txt)"),
                                         QStringLiteral("Все файлы (*)")}));
    QCOMPARE(shown.Filter, 0);
    // "All files" shows files whatever their names, also those without a dot.
    const QString all = shown.Filters[1].section(u'(', 1).chopped(1);
    // The text between the brackets is cut out of the filter, "*" for "Все файлы (*)". A pattern
    // such as "*.*" would fail here, because README has no dot.
    for (const QString& pattern : all.split(u' '))
        QVERIFY(
            QRegularExpression::fromWildcard(pattern).match(QStringLiteral("README")).hasMatch());
    QCOMPARE(saveDialog.FileName(), dir.filePath(QStringLiteral("plain.txt")));
    QCOMPARE(saveDialog.FilterIndex(), 1);
    QCOMPARE(QFileInfo(saveDialog.FileName()).size(), 3);

    // The next showing starts from the last confirmed name and type.
    AnswerSaveDialog(dir.filePath(QStringLiteral("second.txt")), 0, &shown);
    QVERIFY(saveDialog.SaveText(nullptr, "de"));
    QCOMPARE(shown.Filter, 1);
    // The dialog shows the last name without its folder, though FileName() holds the full path.
    QCOMPARE(shown.Name, QStringLiteral("plain.txt"));
    QCOMPARE(saveDialog.FilterIndex(), 0);

    // Cancelled, nothing changes.
    AnswerSaveDialog(QString());
    QVERIFY(!saveDialog.SaveText(nullptr, "x"));
    QCOMPARE(saveDialog.FileName(), dir.filePath(QStringLiteral("second.txt")));
}

void TestExportPanel::closingDuringARun_data()
{
    QTest::addColumn<bool>("listMode");
    QTest::addColumn<bool>("stop");
    QTest::newRow("to a file") << false << false;
    QTest::newRow("to a file, stopped") << false << true;
    QTest::newRow("to the list") << true << false;
}

void TestExportPanel::closingDuringARun()
{
    QFETCH(bool, listMode);
    QFETCH(bool, stop);
    QTemporaryDir dir;
    Windows w;
    QVERIFY(w.ShowActive());
    w.Main<QRadioButton>(listMode ? "RadioButton2" : "RadioButton1")->setChecked(true);
    // Duplicates would be reported; closing silences the box.
    for (const char* name : {"CheckBox2", "CheckBox3", "CheckBox4"})
        w.Main<QCheckBox>(name)->setChecked(false);
    w.Main<SpinEdit>("SpinEdit1")->setValue(1);
    w.Main<QCheckBox>("CheckBox8")->setChecked(true);
    const QString path = dir.filePath(QStringLiteral("kept.txt"));
    w.dialogs.AnswerSave(path);
    bool stillShown = false;
    DuringRun(w, 10, [&] {
        QTest::mouseClick(w.Main("Label16"), Qt::LeftButton); // "Выйти"
        // Noted right after the click, because the window does close once the run has ended and a
        // later look could not tell the two apart.
        stillShown = w.Form1.isVisible();
    });
    // A second, independent action: the close is asked for at 10 and Button5 is pressed at 50, so
    // stopping is tried while a close is already waiting.
    if (stop)
        DuringRun(w, 50, [&] { QTest::mouseClick(w.Main("Button5"), Qt::LeftButton); });

    Start(w, 100);

    QVERIFY(stillShown); // the run went on
    // A hundred one-digit passwords must contain duplicates, so without the pending close there
    // would be a message here.
    QVERIFY(w.dialogs.Messages.empty());
    QCOMPARE(w.dialogs.ModalShowings, 0);
    if (listMode) {
        QVERIFY(w.dialogs.SaveStarts.empty());
    } else {
        QCOMPARE(w.dialogs.SaveStarts.size(), 1u); // the save dialog still opened
        QVERIFY(!FileLines(path).isEmpty());
    }
    // Asking to close does not shorten the run: it still reaches 100, or 50 where Button5 was
    // pressed.
    QCOMPARE(w.Main<BatchProgressBar>("ProgressBar1")->Position(), stop ? 50 : 100);
    QVERIFY(!w.Form1.isVisible()); // and then the window closed
    QVERIFY(!w.Form1.Batch().BatchActive);
}

// The test class is declared in a source file and not in a header, so its meta-object code has to
// be included after it.
QTEST_MAIN(TestExportPanel)
#include "tst_exportpanel.moc"
