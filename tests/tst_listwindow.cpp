#include "look.h"
#include "windowfixture.h"

#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTest>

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
    void clearList();
    void copyAllText();
    void saveEditedText_data();
    void saveEditedText();
    void saveRefusesWhatTheFileCannotHold();
    void enterKey();
    void placedWhereLeft();
};

namespace {

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

// The rows the memo itself lays a paragraph out on.
qint64 MemoRows(QPlainTextEdit* memo)
{
    auto* layout = qobject_cast<QPlainTextDocumentLayout*>(memo->document()->documentLayout());
    qint64 rows = 0;
    for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next()) {
        layout->ensureBlockLayout(block);
        rows += block.layout()->lineCount();
    }
    return rows;
}

} // namespace

void TestListWindow::initTestCase()
{
    QApplication::setApplicationDisplayName(QStringLiteral("Trelvix+"));
    ApplyClassicLook();
}

void TestListWindow::windowFrame()
{
    Windows w;
    QCOMPARE(w.ListPasswordsF.windowTitle(), QStringLiteral("Список паролей"));
    QCOMPARE(w.ListPasswordsF.size(), QSize(270, 327));
    QCOMPARE(w.ListPasswordsF.minimumSize(), w.ListPasswordsF.maximumSize());
    const Qt::WindowFlags flags = w.ListPasswordsF.windowFlags();
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    auto* memo = w.List<QPlainTextEdit>("Memo1");
    QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QVERIFY(!memo->isReadOnly());
    QVERIFY(w.List<QPushButton>("Button5")->isDefault());
}

void TestListWindow::statusBeforeAnyChange()
{
    Windows w;
    QCOMPARE(w.List<QLabel>("Panel1")->text(), QStringLiteral("Количество символов: 0"));
    // An empty list into an empty memo is no change.
    w.ListPasswordsF.SetListText("");
    QCOMPARE(w.List<QLabel>("Panel1")->text(), QStringLiteral("Количество символов: 0"));
}

void TestListWindow::statusLine_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("status");

    QTest::newRow("3 passwords of 10")
        << QByteArray("aB3$aB3$aB\r\nxxxxxxxxxx\r\n0123456789\r\n") << "Строк: 3, символов: 36";
    QTest::newRow("last line without a break") << QByteArray("abc\r\ndef") << "Строк: 2, символов: 8";
    QTest::newRow("empty lines") << QByteArray("\r\n\r\n") << "Строк: 2, символов: 4";
    QTest::newRow("one character") << QByteArray("x") << "Строк: 1, символов: 1";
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
    QCOMPARE(QByteArray::fromStdString(w.ListPasswordsF.ListBytes()), text);
}

void TestListWindow::wrappedRowsMatchTheMemo_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("wraps");

    QTest::newRow("short lines") << QStringLiteral("abcdefghij\nklmnopqrst\n") << false;
    QTest::newRow("one long word") << QString(200, u'W') + u'\n' << true;
    QTest::newRow("long cyrillic") << QString(150, u'Ж') + u'\n' + QString(90, u'ю') << true;
    QTest::newRow("words") << QStringLiteral("the quick brown fox jumps over the lazy dog ").repeated(8)
                           << true;
    QTest::newRow("symbols") << QStringLiteral("!@#$%^&*()_+|\\=-<>.,/?'; :\"][}{").repeated(5) + u'\n'
                             << true;
    QTest::newRow("segmented") << QStringLiteral("abcd-efgh-").repeated(30) + QStringLiteral("\nx\n\n")
                               << true;
    QTest::newRow("20 characters") << QString(20, u'm') << false;
}

void TestListWindow::wrappedRowsMatchTheMemo()
{
    QFETCH(QString, text);
    QFETCH(bool, wraps);

    Windows w;
    w.ListPasswordsF.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.ListPasswordsF));
    auto* memo = w.List<QPlainTextEdit>("Memo1");
    memo->setPlainText(text);

    const qint64 empties = text.endsWith(u'\n') ? 1 : 0; // an empty last line is not counted
    const qint64 rows = MemoRows(memo) - empties;
    QCOMPARE(rows > memo->document()->blockCount() - empties, wraps);
    QCOMPARE(w.ListPasswordsF.LineCount(), rows);

    // Also after edits in the middle of the text.
    QTextCursor cursor(memo->document());
    cursor.movePosition(QTextCursor::Start);
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 3);
    cursor.insertText(QStringLiteral("\nновая строка ") + QString(60, u'x') + u'\n');
    QCOMPARE(w.ListPasswordsF.LineCount(), MemoRows(memo) - empties);
    cursor.movePosition(QTextCursor::End);
    cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, 5);
    cursor.removeSelectedText();
    QCOMPARE(w.ListPasswordsF.LineCount(),
             MemoRows(memo) - (memo->document()->lastBlock().length() <= 1 ? 1 : 0));
}

void TestListWindow::statusFollowsEveryKeystroke()
{
    Windows w;
    w.ListPasswordsF.show();
    QVERIFY(QTest::qWaitForWindowActive(&w.ListPasswordsF));
    auto* memo = w.List<QPlainTextEdit>("Memo1");
    auto* panel = w.List<QLabel>("Panel1");
    memo->setFocus();

    QTest::keyClick(memo, Qt::Key_A);
    QCOMPARE(panel->text(), QStringLiteral("Строк: 1, символов: 1"));
    QTest::keyClick(memo, Qt::Key_B);
    QCOMPARE(panel->text(), QStringLiteral("Строк: 1, символов: 2"));
    QTest::keyClick(memo, Qt::Key_Return);
    QCOMPARE(panel->text(), QStringLiteral("Строк: 1, символов: 4"));
    QTest::keyClick(memo, Qt::Key_C);
    QCOMPARE(panel->text(), QStringLiteral("Строк: 2, символов: 5"));
    QTest::keyClick(memo, Qt::Key_Backspace);
    QTest::keyClick(memo, Qt::Key_Backspace);
    QCOMPARE(panel->text(), QStringLiteral("Строк: 1, символов: 2"));
    QVERIFY(w.ListPasswordsF.isVisible()); // Enter in the memo is a line break, not "Закрыть"
}

void TestListWindow::clearList()
{
    Windows w;
    auto* panel = w.List<QLabel>("Panel1");
    QTest::mouseClick(w.List("Button4"), Qt::LeftButton);
    QCOMPARE(panel->text(), QStringLiteral("Строк: 0, символов: 0"));

    w.ListPasswordsF.SetListText("abc\r\n");
    QCOMPARE(panel->text(), QStringLiteral("Строк: 1, символов: 5"));
    QTest::mouseClick(w.List("Button4"), Qt::LeftButton);
    QCOMPARE(w.List<QPlainTextEdit>("Memo1")->toPlainText(), QString());
    QCOMPARE(panel->text(), QStringLiteral("Строк: 0, символов: 0"));
}

void TestListWindow::copyAllText()
{
    Windows w;
    w.ListPasswordsF.SetListText("one\r\n\xe4\xe2\xe0\r\n");
    QTest::mouseClick(w.List("Button2"), Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("one\nдва\n"));
    auto* memo = w.List<QPlainTextEdit>("Memo1");
    QCOMPARE(memo->textCursor().selectedText().size(), memo->toPlainText().size());
}

void TestListWindow::saveEditedText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("appended without a break") << "zz" << QByteArray("abc\r\ndef\r\nzz");
    QTest::newRow("appended with a break") << "zz\n" << QByteArray("abc\r\ndef\r\nzz\r\n");
    QTest::newRow("cyrillic") << "ёЁ" << QByteArray("abc\r\ndef\r\n\xb8\xa8");
}

void TestListWindow::saveEditedText()
{
    QFETCH(QString, typed);
    QFETCH(QByteArray, bytes);

    QTemporaryDir dir;
    Windows w;
    w.ListPasswordsF.SetListText("abc\r\ndef\r\n");
    auto* memo = w.List<QPlainTextEdit>("Memo1");
    memo->moveCursor(QTextCursor::End);
    memo->insertPlainText(typed);
    const QString path = dir.filePath(QStringLiteral("edited.txt"));
    w.dialogs.AnswerSave(path);

    QTest::mouseClick(w.List("Button3"), Qt::LeftButton);

    QVERIFY(w.dialogs.Messages.empty());
    QCOMPARE(ReadFile(path), bytes);
    QCOMPARE(w.Form1.SaveDialog1().FileName(), path);
}

void TestListWindow::saveRefusesWhatTheFileCannotHold()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.txt"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("before");
    }
    Windows w;
    w.List<QPlainTextEdit>("Memo1")->setPlainText(QStringLiteral("abc\nπ"));
    w.dialogs.AnswerSave(path);

    QTest::mouseClick(w.List("Button3"), Qt::LeftButton);

    QCOMPARE(w.dialogs.Messages.size(), 1u);
    QCOMPARE(w.dialogs.Messages[0].Icon, QMessageBox::Critical);
    QVERIFY2(w.dialogs.Messages[0].Text.contains(u'π'), qPrintable(w.dialogs.Messages[0].Text));
    QCOMPARE(ReadFile(path), QByteArray("before"));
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
    QCOMPARE(w.List<QPlainTextEdit>("Memo1")->toPlainText(), QString());
    QVERIFY(w.ListPasswordsF.isVisible());

    w.List("Button5")->setFocus();
    QTest::keyClick(w.List("Button5"), Qt::Key_Return);
    QVERIFY(!w.ListPasswordsF.isVisible());
}

void TestListWindow::placedWhereLeft()
{
    Windows w;
    w.ListPasswordsF.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.ListPasswordsF));
    const QPoint centre = w.ListPasswordsF.screen()->availableGeometry().center();
    QVERIFY2((w.ListPasswordsF.frameGeometry().center() - centre).manhattanLength() < 40,
             "not centred at its first showing");

    w.ListPasswordsF.move(20, 30);
    const QPoint left = w.ListPasswordsF.pos();
    w.ListPasswordsF.close();
    w.ListPasswordsF.show();
    QCOMPARE(w.ListPasswordsF.pos(), left);
}

QTEST_MAIN(TestListWindow)
#include "tst_listwindow.moc"
