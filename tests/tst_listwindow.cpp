/*
 * Tests the password list window by driving its real widgets: text goes in through SetListText,
 * the memo or simulated keys, and results are read from the status label, the clipboard, saved
 * files or painted pixels. The tests build their own Windows fixture, so no list carries over from
 * one to the next. The fixture's dialogs object stands in for the user: a test queues a file name
 * with AnswerSave before clicking the save button and afterwards reads the recorded Messages. Row
 * counts are checked against a layout computed independently by LayoutRows.
 */
#include "listmemo.h"
#include "look.h"
#include "memolayout.h"
#include "platformfiles.h"
#include "windowfixture.h"

#include "failuretext.h"

#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

// Qt Test runs the private slots as tests in declaration order, and a slot ending in _data fills
// the table whose rows the slot of the same name fetches. eventFilter is not a test; it serves
// reopenedWindowTellsOnlyItsCount.
class TestListWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void windowFrame();
    void statusBeforeAnyChange();
    void statusLine_data();
    void statusLine();
    void wrappedRowsMatchTheMemo_data();
    void wrappedRowsMatchTheMemo();
    void statusFollowsEveryKeystroke();
    void reopenedWindowTellsOnlyItsCount();
    void clearList();
    void copyAllText();
    void selectionShowsOnlyWithTheFocus();
    void saveEditedText_data();
    void saveEditedText();
    void saveRefusesWhatTheFileCannotHold_data();
    void saveRefusesWhatTheFileCannotHold();
    void saveWaitsForAnotherWriter_data();
    void saveWaitsForAnotherWriter();
    void enterKey();
    void placedWhereLeft();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Where eventFilter records names, or null when nothing is to be recorded. It points to a
    // local list of the test that sets it, so it must not outlive that test.
    QList<QString>* m_shownNames = nullptr;
};

namespace {

// A file that cannot be opened gives "<missing>" rather than an empty array, so a comparison can
// tell a file that was never written from an empty one.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

// The rows each line of the memo's text takes when broken afresh at the memo's width and font,
// an empty last line after a closing line break not counted.
qint64 LayoutRows(ListMemo* memo)
{
    MemoLayout layout;
    // The layout needs the memo's present font and wrap width before anything is measured, because
    // both decide where lines break.
    layout.Update(memo->font(), memo->WrapWidth());
    // A closing break leaves an empty last element: "a\nb\n" splits into "a", "b" and "", which
    // measures three rows and is reduced to two below.
    const QStringList lines = memo->Text().split(u'\n');
    qint64 rows = 0;
    for (const QString& line : lines)
        rows += layout.Measure(line).Rows;
    if (lines.size() > 1 && lines.back().isEmpty())
        --rows;
    // Splitting an empty text still gives one empty line, which would count as a row; an empty
    // memo has to count as 0.
    return lines.size() == 1 && lines[0].isEmpty() ? 0 : rows;
}

// One password of the segmented layout at its longest: blocks of 32 with hyphens between.
QString LongPassword(int blocks)
{
    // The hyphen is left out, so it occurs in the result only between blocks.
    static const QString alphabet =
        QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                       "0123456789!#$%&()*+,./:;<=>?@[]^_{|}~");
    // The fixed seed gives the same text on each run, so a failure can be repeated.
    QRandomGenerator random(11);
    QString text;
    // The result has 33 * blocks - 1 characters: 30303 blocks give 999998, and 3000 give 98999.
    for (int b = 0; b < blocks; ++b) {
        if (b > 0)
            text += u'-';
        for (int i = 0; i < 32; ++i)
            text += alphabet[random.bounded(static_cast<int>(alphabet.size()))];
    }
    return text;
}

// Pixels of the memo painted in the selection colour.
int SelectedPixels(ListMemo* memo)
{
    const QImage image = memo->viewport()->grab().toImage();
    // The colour comes from the Active group whatever state the window is in, and pixels must
    // match it exactly, so a selection painted in another colour counts as none.
    const QRgb highlight = memo->palette().color(QPalette::Active, QPalette::Highlight).rgb();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == highlight;
    return count;
}

} // namespace

void TestListWindow::initTestCase()
{
    // Runs once before the first test, so the windows are built with the look already applied.
    QApplication::setApplicationName(QStringLiteral("Trelvix+"));
    ApplyClassicLook();
}

void TestListWindow::windowFrame()
{
    Windows w;
    QCOMPARE(w.ListPasswordsF.windowTitle(), QStringLiteral("Список паролей"));
    QCOMPARE(w.ListPasswordsF.size(), QSize(270, 327));
    // Equal minimum and maximum sizes mean the user cannot resize the window.
    QCOMPARE(w.ListPasswordsF.minimumSize(), w.ListPasswordsF.maximumSize());
    const Qt::WindowFlags flags = w.ListPasswordsF.windowFlags();
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    auto* memo = w.List<ListMemo>("Memo1");
    QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // With the vertical bar always present, a list growing past the window's height does not
    // narrow the room for text and so does not change where lines wrap.
    QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QVERIFY(w.List<QPushButton>("Button5")->isDefault());
}

void TestListWindow::statusBeforeAnyChange()
{
    Windows w;
    // This wording differs from "Строк: 0, символов: 0", which clearList expects after a click on
    // an equally empty memo. The label thus tells an untouched list from an emptied one.
    QCOMPARE(w.List<QLabel>("Panel1")->text(), QStringLiteral("Количество символов: 0"));
    // An empty list into an empty memo is no change.
    w.ListPasswordsF.SetListText("");
    QCOMPARE(w.List<QLabel>("Panel1")->text(), QStringLiteral("Количество символов: 0"));
}

// The character count includes line breaks, two characters each (CR and LF), while an empty last
// line after a closing break is not counted as a line.
void TestListWindow::statusLine_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("status");

    // 3 * (10 + 2) = 36.
    QTest::newRow("3 passwords of 10")
        << QByteArray("aB3$aB3$aB\r\nxxxxxxxxxx\r\n0123456789\r\n") << "Строк: 3, символов: 36";
    // 3 + 2 + 3 = 8: the unfinished last line counts as a line but adds no break.
    QTest::newRow("last line without a break")
        << QByteArray("abc\r\ndef") << "Строк: 2, символов: 8";
    QTest::newRow("empty lines") << QByteArray("\r\n\r\n") << "Строк: 2, символов: 4";
    QTest::newRow("one character") << QByteArray("x") << "Строк: 1, символов: 1";
    // The bytes are "абв" in Windows-1251, so 3 characters and a break make 5.
    QTest::newRow("cyrillic is one character each")
        << QByteArray("\xe0\xe1\xe2\r\n") << "Строк: 1, символов: 5";
    QTest::newRow("trailing space kept") << QByteArray("ab \r\n") << "Строк: 1, символов: 5";
}

void TestListWindow::statusLine()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, status);

    Windows w;
    w.ListPasswordsF.SetListText(std::string_view(text.constData(), text.size()));
    QCOMPARE(w.List<QLabel>("Panel1")->text(), status);
    // The bytes must come back exactly as given; in particular no closing break is added to a text
    // that had none.
    QCOMPARE(QByteArray::fromStdString(w.ListPasswordsF.ListBytes()), text);
}

void TestListWindow::wrappedRowsMatchTheMemo_data()
{
    // The wraps column says whether some line needs more than one row, which keeps a row from
    // passing without testing what it is meant to.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("wraps");

    QTest::newRow("short lines") << QStringLiteral("abcdefghij\nklmnopqrst\n") << false;
    // With no space to break at, the word itself has to be split across rows.
    QTest::newRow("one long word") << QString(200, u'W') + u'\n' << true;
    QTest::newRow("long cyrillic") << QString(150, u'Ж') + u'\n' + QString(90, u'ю') << true;
    QTest::newRow("words")
        << QStringLiteral("the quick brown fox jumps over the lazy dog ").repeated(8) << true;
    QTest::newRow("symbols") << QStringLiteral("!@#$%^&*()_+|\\=-<>.,/?'; :\"][}{").repeated(5) +
                                    u'\n'
                             << true;
    // Ends in two breaks, so one empty line counts as a row while the one after the final break
    // does not.
    QTest::newRow("segmented") << QStringLiteral("abcd-efgh-").repeated(30) +
                                      QStringLiteral("\nx\n\n")
                               << true;
    QTest::newRow("20 characters") << QString(20, u'm') << false;
    QTest::newRow("a million characters") << LongPassword(30303) + u'\n' << true;
    QTest::newRow("long lines among short ones")
        << QStringLiteral("short\n") + LongPassword(3000) + QStringLiteral("\nx\n") +
               QString(20000, u'Ж') + QStringLiteral(" end")
        << true;
}

void TestListWindow::wrappedRowsMatchTheMemo()
{
    QFETCH(QString, text);
    QFETCH(bool, wraps);

    // Counted before the window is first shown, as a batch in list mode does.
    Windows w;
    auto* memo = w.List<ListMemo>("Memo1");
    memo->SetText(text);
    const qint64 rows = LayoutRows(memo);
    QCOMPARE(w.ListPasswordsF.LineCount(), rows);
    // The memo's own LineCount counts unwrapped lines, including the empty one after a closing
    // break, hence the subtraction. "abcdefghij\nklmnopqrst\n" has 3 such lines, less 1 is 2, and
    // 2 rows are not more than 2, so wraps is false.
    QCOMPARE(rows > memo->LineCount() - (text.endsWith(u'\n') ? 1 : 0), wraps);

    w.ListPasswordsF.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.ListPasswordsF));
    QCOMPARE(w.ListPasswordsF.LineCount(), rows);

    // Also after edits in the middle of the text.
    memo->Control().SetCaret({0, 3});
    memo->Control().Insert(QStringLiteral("\nновая строка ") + QString(60, u'x') + u'\n');
    QCOMPARE(w.ListPasswordsF.LineCount(), LayoutRows(memo));
    // From the start of the last line the first Backspace joins it to the line before, and the
    // second deletes whatever then precedes the caret, so the count is also checked after
    // removals.
    memo->Control().SetCaret({memo->LineCount() - 1, 0});
    QTest::keyClick(memo, Qt::Key_Backspace);
    QTest::keyClick(memo, Qt::Key_Backspace);
    QCOMPARE(w.ListPasswordsF.LineCount(), LayoutRows(memo));
}

void TestListWindow::statusFollowsEveryKeystroke()
{
    Windows w;
    w.ListPasswordsF.show();
    QVERIFY(QTest::qWaitForWindowActive(&w.ListPasswordsF));
    auto* memo = w.List<ListMemo>("Memo1");
    auto* panel = w.List<QLabel>("Panel1");
    memo->setFocus();

    QTest::keyClick(memo, Qt::Key_A);
    QCOMPARE(panel->text(), QStringLiteral("Строк: 1, символов: 1"));
    QTest::keyClick(memo, Qt::Key_B);
    QCOMPARE(panel->text(), QStringLiteral("Строк: 1, символов: 2"));
    // The break adds two characters, but the line it opens is still empty, so the line count stays
    // 1 until a character is typed there.
    QTest::keyClick(memo, Qt::Key_Return);
    QCOMPARE(panel->text(), QStringLiteral("Строк: 1, символов: 4"));
    QTest::keyClick(memo, Qt::Key_C);
    QCOMPARE(panel->text(), QStringLiteral("Строк: 2, символов: 5"));
    // The first Backspace removes the letter (5 to 4), the second the whole break (4 to 2).
    QTest::keyClick(memo, Qt::Key_Backspace);
    QTest::keyClick(memo, Qt::Key_Backspace);
    QCOMPARE(panel->text(), QStringLiteral("Строк: 1, символов: 2"));
    QVERIFY(w.ListPasswordsF.isVisible()); // Enter in the memo is a line break, not "Закрыть"
}

void TestListWindow::reopenedWindowTellsOnlyItsCount()
{
    // A screen reader speaks the notification in the status line as it appears: a window
    // reopened with a new list never shows it with the last list's count.
    Windows w;
    auto* note = w.ListPasswordsF.findChild<QWidget*>(QStringLiteral("Panel1Announcement"));
    QVERIFY(note);
    const QString ten = QStringLiteral("Строк: 10, символов: 110");
    const QString five = QStringLiteral("Строк: 5, символов: 55");
    w.ListPasswordsF.SetListText(QByteArray("123456789\r\n").repeated(10).toStdString());
    w.ListPasswordsF.show();
    // Polled, because the notification may appear some time after show() returns. Ten lines of 9 +
    // 2 characters make 110.
    QTRY_VERIFY(note->isVisible() && note->accessibleName() == ten);
    w.ListPasswordsF.hide();

    w.ListPasswordsF.SetListText(QByteArray("123456789\r\n").repeated(5).toStdString());
    QList<QString> shown;
    // Installed after the first showing is over, so only events of the second one are recorded.
    note->installEventFilter(this);
    m_shownNames = &shown;
    w.ListPasswordsF.show();
    QTRY_VERIFY(note->isVisible() && note->accessibleName() == five);
    // Leaves time for a late extra notification, which would add a second entry and fail the exact
    // comparison below.
    QTest::qWait(100);
    // Cleared before the comparison, which returns from the test on failure while the list is a
    // local.
    m_shownNames = nullptr;
    QCOMPARE(shown, QList<QString>{five});
}

bool TestListWindow::eventFilter(QObject* watched, QEvent* event)
{
    // A filter runs before the widget handles the event, so the name taken is the one in place at
    // the moment of showing. The cast holds because the filter is installed only on a QWidget;
    // returning false lets the event go on.
    if (m_shownNames && event->type() == QEvent::Show)
        m_shownNames->append(static_cast<QWidget*>(watched)->accessibleName());
    return false;
}

void TestListWindow::clearList()
{
    Windows w;
    auto* panel = w.List<QLabel>("Panel1");
    // Clearing an already empty memo still rewrites the status line.
    QTest::mouseClick(w.List("Button4"), Qt::LeftButton);
    QCOMPARE(panel->text(), QStringLiteral("Строк: 0, символов: 0"));

    w.ListPasswordsF.SetListText("abc\r\n");
    QCOMPARE(panel->text(), QStringLiteral("Строк: 1, символов: 5"));
    QTest::mouseClick(w.List("Button4"), Qt::LeftButton);
    QCOMPARE(w.List<ListMemo>("Memo1")->Text(), QString());
    QCOMPARE(panel->text(), QStringLiteral("Строк: 0, символов: 0"));
}

void TestListWindow::copyAllText()
{
    Windows w;
    // The last three letters are "два" in Windows-1251; the clipboard must receive them as Unicode
    // text, not as these bytes.
    w.ListPasswordsF.SetListText("one\r\n\xe4\xe2\xe0\r\n");
    QTest::mouseClick(w.List("Button2"), Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("one\nдва\n"));
    auto* memo = w.List<ListMemo>("Memo1");
    QCOMPARE(memo->Control().SelectedText(), memo->Text());
}

void TestListWindow::selectionShowsOnlyWithTheFocus()
{
    Windows w;
    w.ListPasswordsF.SetListText("one\r\ntwo\r\n");
    w.ListPasswordsF.show();
    w.ListPasswordsF.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.ListPasswordsF));
    auto* memo = w.List<ListMemo>("Memo1");
    auto* copy = w.List("Button2");

    // The focus is put on the button first, so the memo gets its selection from the click without
    // ever holding the focus.
    copy->setFocus();
    QTest::mouseClick(copy, Qt::LeftButton);
    QCOMPARE(memo->Control().SelectedText(), memo->Text());
    QVERIFY(copy->hasFocus());
    QCOMPARE(SelectedPixels(memo), 0);

    memo->setFocus();
    QVERIFY(SelectedPixels(memo) > 0);
    w.List("Button3")->setFocus();
    QCOMPARE(SelectedPixels(memo), 0);
    QCOMPARE(memo->Control().SelectedText(), memo->Text()); // kept, only not shown
}

void TestListWindow::saveEditedText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("appended without a break") << "zz" << QByteArray("abc\r\ndef\r\nzz");
    QTest::newRow("appended with a break") << "zz\n" << QByteArray("abc\r\ndef\r\nzz\r\n");
    // In Windows-1251 these two letters lie outside the unbroken run that holds the rest of the
    // Russian alphabet, so a conversion by a plain offset would miss them.
    QTest::newRow("cyrillic") << "ёЁ" << QByteArray("abc\r\ndef\r\n\xb8\xa8");
}

void TestListWindow::saveEditedText()
{
    QFETCH(QString, typed);
    QFETCH(QByteArray, bytes);

    QTemporaryDir dir;
    Windows w;
    w.ListPasswordsF.SetListText("abc\r\ndef\r\n");
    auto* memo = w.List<ListMemo>("Memo1");
    // The text ends in a break, so the memo has 3 lines and the caret goes to the empty third one;
    // typed text lands after the last break.
    memo->Control().SetCaret({memo->LineCount() - 1, 0});
    memo->Control().Insert(typed);
    const QString path = dir.filePath(QStringLiteral("edited.txt"));
    // The answer must be queued before the click, since the save asks for the file name while the
    // click is being handled.
    w.dialogs.AnswerSave(path);

    QTest::mouseClick(w.List("Button3"), Qt::LeftButton);

    QVERIFY(w.dialogs.Messages.empty());
    QCOMPARE(ReadFile(path), bytes);
    // The list window's save leaves the chosen name in the main window's save dialog.
    QCOMPARE(w.Form1.SaveDialog1().FileName(), path);
}

void TestListWindow::saveRefusesWhatTheFileCannotHold_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // The message gives the line counting from 1, and the character by its code point.
    QTest::newRow("greek letter") << QStringLiteral("abc\nπ")
                                  << QStringLiteral("«π» (U+03C0) в строке 2");
    // The character is stored as a surrogate pair but has to be reported as one character with one
    // code, not as two halves.
    QTest::newRow("emoji, two UTF-16 units")
        << QStringLiteral("abc\nde\nf😀") << QStringLiteral("«😀» (U+1F600) в строке 3");
}

void TestListWindow::saveRefusesWhatTheFileCannotHold()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.txt"));
    {
        // The inner block closes the file, so its bytes are written out before the save starts.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("before");
    }
    Windows w;
    // Set on the memo directly, because SetListText takes Windows-1251 bytes, which cannot express
    // these characters.
    w.List<ListMemo>("Memo1")->SetText(text);
    w.dialogs.AnswerSave(path);

    QTest::mouseClick(w.List("Button3"), Qt::LeftButton);

    QCOMPARE(w.dialogs.Messages.size(), 1u);
    QCOMPARE(w.dialogs.Messages[0].Icon, QMessageBox::Critical);
    QCOMPARE(w.dialogs.Messages[0].Text,
             QStringLiteral("Символ %1 нельзя записать в кодировке Windows-1251, файл не сохранён.")
                 .arg(shown));
    // A refused save must leave the earlier contents whole, neither emptied nor partly
    // overwritten.
    QCOMPARE(ReadFile(path), QByteArray("before"));
}

void TestListWindow::saveWaitsForAnotherWriter_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("the other program lets go") << false;
    QTest::newRow("cancelled") << true;
}

void TestListWindow::saveWaitsForAnotherWriter()
{
    // Another program is saving the file in place: the save says what it waits for in a box
    // with a button to cancel, and the windows keep answering meanwhile (a timer fires and acts
    // on the box). Cancelling leaves the file as it was, with no error; the other program letting
    // go lets the save end.
    QFETCH(bool, cancel);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("held.txt"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("before");
    }
    QVERIFY(GiveSecondName(path, dir.filePath(QStringLiteral("other.txt"))));
    // The hold has to be in place before the click, or the save would find nothing to wait for.
    HeldByAnotherWriter held(path);
    QVERIFY(held.Held());
    Windows w;
    w.ListPasswordsF.SetListText("abc\r\n");
    w.dialogs.AnswerSave(path);
    QString shown;
    int ticks = 0;
    QTimer timer;
    // The click below does not return until the save ends, so only a timer running in the meantime
    // can reach the box. The lambda uses the test's locals by reference; the timer is declared
    // after them and so is destroyed first.
    timer.callOnTimeout([&] {
        QProgressDialog* box = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<QProgressDialog*>(widget); found && found->isVisible())
                box = found;
        // Ticks count only while the box is visible, since the increment is skipped without one.
        // The test acts on the third such tick, which shows that events keep being handled during
        // the wait.
        if (!box || ++ticks < 3)
            return;
        // The text is read before cancelling or releasing, as either may take the box away.
        shown = box->labelText();
        timer.stop();
        if (cancel)
            box->cancel();
        else
            held.Release();
    });
    timer.start(50);

    QTest::mouseClick(w.List("Button3"), Qt::LeftButton);

    // If no box ever appeared, shown is still empty and this fails.
    QCOMPARE(shown, WaitingForFileText(QDir::toNativeSeparators(path)));
    QVERIFY(w.dialogs.Messages.empty());
    QCOMPARE(ReadFile(path), cancel ? QByteArray("before") : QByteArray("abc\r\n"));
    // A dialog object may still exist here, but none may be left on screen.
    for (QWidget* widget : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<QProgressDialog*>(widget) || !widget->isVisible());
}

void TestListWindow::enterKey()
{
    Windows w;
    w.ListPasswordsF.SetListText("abc\r\n");
    w.ListPasswordsF.show();
    QVERIFY(QTest::qWaitForWindowActive(&w.ListPasswordsF));

    // On another push button, Enter presses that one.
    w.List("Button4")->setFocus();
    QTest::keyClick(w.List("Button4"), Qt::Key_Return);
    QCOMPARE(w.List<ListMemo>("Memo1")->Text(), QString());
    QVERIFY(w.ListPasswordsF.isVisible());

    // Button5 closes the window, so the check above that the window was still visible shows that
    // Enter did not reach this default button as well.
    w.List("Button5")->setFocus();
    QTest::keyClick(w.List("Button5"), Qt::Key_Return);
    QVERIFY(!w.ListPasswordsF.isVisible());
}

void TestListWindow::placedWhereLeft()
{
    // A non-null value is both the signal to skip and the reason reported.
    if (WindowPlacementDiffers)
        QSKIP(WindowPlacementDiffers);
    Windows w;
    w.ListPasswordsF.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.ListPasswordsF));
    const QPoint centre = w.ListPasswordsF.screen()->availableGeometry().center();
    // The horizontal and vertical distances are added: 25 and 10 pixels off pass as 35, 25 and 20
    // fail as 45.
    QVERIFY2((w.ListPasswordsF.frameGeometry().center() - centre).manhattanLength() < 40,
             "not centred at its first showing");

    // Moved by the user through the window system, not by the program.
    w.ListPasswordsF.windowHandle()->setPosition(20, 30);
    // The window system may carry out the move later, so the position is polled. geometry() leaves
    // out the frame, as setPosition does, while pos() includes it; the position to return to is
    // therefore both taken and compared with pos().
    QTRY_COMPARE(w.ListPasswordsF.geometry().topLeft(), QPoint(20, 30));
    const QPoint left = w.ListPasswordsF.pos();
    w.ListPasswordsF.close();
    w.ListPasswordsF.show();
    QCOMPARE(w.ListPasswordsF.pos(), left);
}

// Supplies main() with an application object. The moc include after it is needed because the
// Q_OBJECT class is defined in this source file rather than in a header.
QTEST_MAIN(TestListWindow)
#include "tst_listwindow.moc"
