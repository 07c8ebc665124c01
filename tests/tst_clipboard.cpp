/*
 * Runs a Qt Test table over the ways text or a file reaches the system clipboard, and checks which
 * of them carry the secret marks. secretHint_data pairs each Source value with the text expected
 * afterwards and whether marks are due. secretHint then runs once per row: it builds the windows
 * anew, performs that one action, and compares the clipboard with ExpectedSecretMarks().
 */
#include "listmemo.h"
#include "look.h"
#include "platformfiles.h"
#include "windowfixture.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

// Passwords leave the program marked as secrets, so that clipboard managers which honour the mark
// keep them out of their history; a saved file is not a secret and goes unmarked.
class TestClipboard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void secretHint_data();
    void secretHint();
};

namespace {

enum Source
{
    PasswordLink,
    CopyAllText,
    CopyAllOfNothing,
    MemoCopyKey,
    MemoCutKey,
    MemoMenuCopy,
    MemoMenuCut,
    FileLink
};

// Opens the memo's context menu and picks an item of it.
void PickFromMenu(ListMemo* memo, const QString& item)
{
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5),
                            memo->mapToGlobal(QPoint(5, 5)));
    // sendEvent returns only after the memo has handled the event, so the menu can be looked up
    // among its children straight away.
    QApplication::sendEvent(memo, &event);
    QMenu* menu = memo->findChild<QMenu*>();
    QVERIFY(menu);
    // The text must match exactly. With no match nothing is triggered, the clipboard keeps
    // "before", and the row fails on its text.
    for (QAction* action : menu->actions())
        if (action->text() == item)
            action->trigger();
    menu->close();
}

} // namespace

void TestClipboard::initTestCase()
{
    QApplication::setApplicationName(QStringLiteral("Trelvix+"));
    ApplyClassicLook();
}

void TestClipboard::secretHint_data()
{
    // The column is int, so each row casts its Source value: QFETCH must ask for the very type the
    // column was declared with.
    QTest::addColumn<int>("source");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("secret");

    QTest::newRow("password link") << int(PasswordLink) << QStringLiteral("пароль \"1\"") << true;
    QTest::newRow("copy all text") << int(CopyAllText) << QStringLiteral("one\nдва\n") << true;
    // An empty list leaves the clipboard as it was.
    QTest::newRow("copy all of an empty list")
        << int(CopyAllOfNothing) << QStringLiteral("before") << false;
    QTest::newRow("memo's Ctrl+C") << int(MemoCopyKey) << QStringLiteral("ne\nдв") << true;
    QTest::newRow("memo's Ctrl+X") << int(MemoCutKey) << QStringLiteral("ne\nдв") << true;
    QTest::newRow("memo's menu Copy") << int(MemoMenuCopy) << QStringLiteral("ne\nдв") << true;
    QTest::newRow("memo's menu Cut") << int(MemoMenuCut) << QStringLiteral("ne\nдв") << true;
    // The empty text switches off the text comparison; this row checks the URLs instead.
    QTest::newRow("file link") << int(FileLink) << QString() << false;
}

void TestClipboard::secretHint()
{
    QFETCH(int, source);
    QFETCH(QString, text);
    QFETCH(bool, secret);

    Windows w;
    QTemporaryDir dir;
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Something unmarked on the clipboard first, so a mark seen afterwards was put there now.
    clipboard->setText(QStringLiteral("before"));
    switch (source) {
    case PasswordLink:
        w.Main<QLineEdit>("Edit1")->setText(text);
        QTest::mouseClick(w.Main("Label15"), Qt::LeftButton);
        break;
    case CopyAllText:
        // The list goes in as single bytes with CRLF ends and is expected back as Unicode with
        // plain \n: the three escaped bytes are "два".
        w.ListPasswordsF.SetListText("one\r\n\xe4\xe2\xe0\r\n");
        QTest::mouseClick(w.List("Button2"), Qt::LeftButton);
        break;
    case CopyAllOfNothing:
        QTest::mouseClick(w.List("Button2"), Qt::LeftButton);
        break;
    case MemoCopyKey:
    case MemoCutKey:
    case MemoMenuCopy:
    case MemoMenuCut: {
        w.ListPasswordsF.SetListText("one\r\n\xe4\xe2\xe0\r\n");
        auto* memo = w.List<ListMemo>("Memo1");
        memo->Control().SetCaret({0, 1});
        memo->Control().SetCaret({1, 2}, true);
        if (source == MemoCopyKey)
            QTest::keyClick(memo, Qt::Key_C, Qt::ControlModifier);
        else if (source == MemoCutKey)
            QTest::keyClick(memo, Qt::Key_X, Qt::ControlModifier);
        else
            PickFromMenu(memo, source == MemoMenuCopy ? QStringLiteral("Копировать")
                                                      : QStringLiteral("Вырезать"));
        if (source == MemoCutKey || source == MemoMenuCut)
            QCOMPARE(memo->Text(), QStringLiteral("oа\n"));
        break;
    }
    case FileLink: {
        // A password copied just before must not lend its mark to the file.
        w.Main<QLineEdit>("Edit1")->setText(QStringLiteral("secret"));
        QTest::mouseClick(w.Main("Label15"), Qt::LeftButton);
        const QString path = dir.filePath(QStringLiteral("list.txt"));
        w.ListPasswordsF.SetListText("one\r\n");
        w.dialogs.AnswerSave(path);
        QTest::mouseClick(w.List("Button3"), Qt::LeftButton);
        // Checked before the link is clicked, so a failed save is not mistaken for a failed copy.
        QVERIFY(QFileInfo(path).isFile());
        w.Form1.Label14Click();
        QCOMPARE(clipboard->mimeData()->urls(), QList<QUrl>{QUrl::fromLocalFile(path)});
        break;
    }
    }

    // Fetched only after the action, since Qt may invalidate an earlier pointer when the clipboard
    // changes.
    const QMimeData* data = clipboard->mimeData();
    QVERIFY(data);
    if (!text.isEmpty())
        QCOMPARE(data->text(), text);
    for (const auto& [format, bytes] : ExpectedSecretMarks()) {
        const QByteArray held = ClipboardFormatData(data, format);
        // A null array means the format is absent. A secret row needs every expected format
        // present, any other row needs every one absent.
        QVERIFY2(held.isNull() != secret, qPrintable(format));
        // Only the leading bytes are compared; data longer than expected still passes.
        if (secret)
            QCOMPARE(held.left(bytes.size()), bytes);
    }
}

QTEST_MAIN(TestClipboard)
#include "tst_clipboard.moc"
