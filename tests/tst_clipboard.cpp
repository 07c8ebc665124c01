#include "look.h"
#include "windowfixture.h"

#include <QClipboard>
#include <QLineEdit>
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

const QString HintFormat = QStringLiteral("x-kde-passwordManagerHint");

enum Source
{
    PasswordLink,
    CopyAllText,
    FileLink
};

} // namespace

void TestClipboard::initTestCase()
{
    QApplication::setApplicationName(QStringLiteral("Trelvix+"));
    ApplyClassicLook();
}

void TestClipboard::secretHint_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("secret");

    QTest::newRow("password link") << int(PasswordLink) << QStringLiteral("пароль \"1\"") << true;
    QTest::newRow("copy all text") << int(CopyAllText) << QStringLiteral("one\nдва\n") << true;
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
        w.ListPasswordsF.SetListText("one\r\n\xe4\xe2\xe0\r\n");
        QTest::mouseClick(w.List("Button2"), Qt::LeftButton);
        break;
    case FileLink: {
        // A password copied just before must not lend its mark to the file.
        w.Main<QLineEdit>("Edit1")->setText(QStringLiteral("secret"));
        QTest::mouseClick(w.Main("Label15"), Qt::LeftButton);
        const QString path = dir.filePath(QStringLiteral("list.txt"));
        w.ListPasswordsF.SetListText("one\r\n");
        w.dialogs.AnswerSave(path);
        QTest::mouseClick(w.List("Button3"), Qt::LeftButton);
        QVERIFY(QFileInfo(path).isFile());
        w.Form1.Label14Click();
        QCOMPARE(clipboard->mimeData()->urls(), QList<QUrl>{QUrl::fromLocalFile(path)});
        break;
    }
    }

    const QMimeData* data = clipboard->mimeData();
    QVERIFY(data);
    if (!text.isEmpty())
        QCOMPARE(data->text(), text);
    QCOMPARE(data->hasFormat(HintFormat), secret);
    if (secret)
        QCOMPARE(data->data(HintFormat), QByteArray("secret"));
}

QTEST_MAIN(TestClipboard)
#include "tst_clipboard.moc"
