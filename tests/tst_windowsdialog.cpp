// Windows' own save dialog, as the program shows it, answered through its controls by a timer:
// the name and type chosen come back, it opens where the last save went, and it leaves nothing in
// Qt's store in the registry.
#include "dialogs.h"
#include "platformfiles.h"
#include "savedialoganswer.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

class TestWindowsDialog : public QObject
{
    Q_OBJECT

private slots:
    void choiceComesBack_data();
    void choiceComesBack();
    void opensWhereTheLastSaveWent_data();
    void opensWhereTheLastSaveWent();
    void cancelChoosesNothing();
    void qtSettingsNeitherReadNorWritten();
};

namespace {

const QStringList Filters = {QStringLiteral("Текстовый документ (*.txt)"),
                             QStringLiteral("Все файлы (*)")};

} // namespace

void TestWindowsDialog::choiceComesBack_data()
{
    QTest::addColumn<QString>("typed"); // relative to a fresh folder
    QTest::addColumn<int>("type");
    QTest::newRow("a text document") << "list.txt" << 0;
    QTest::newRow("all files, no extension") << "list" << 1;
    QTest::newRow("cyrillic name") << "Пароли ёЁ.txt" << 0;
}

void TestWindowsDialog::choiceComesBack()
{
    QFETCH(QString, typed);
    QFETCH(int, type);
    QTemporaryDir dir;
    Dialogs real;
    const QString path = dir.filePath(typed);
    ShownSaveDialog shown;
    AnswerSaveDialog(path, type, &shown);
    const std::optional<SaveFileChoice> choice = real.AskSaveFile(nullptr, {}, Filters);
    QCOMPARE(shown.Filters, Filters);
    QVERIFY(choice);
    QCOMPARE(QFileInfo(choice->FileName).absoluteFilePath(), QFileInfo(path).absoluteFilePath());
    QCOMPARE(choice->FilterIndex, type);
    // The dialog only chooses: the program writes the file.
    QVERIFY(!QFileInfo::exists(path));
}

void TestWindowsDialog::opensWhereTheLastSaveWent_data()
{
    QTest::addColumn<QString>("last"); // the last save, relative to a fresh folder
    QTest::addColumn<int>("lastType");
    QTest::addColumn<QString>("folder"); // where a name typed alone then goes
    QTest::newRow("its folder") << "a/list.txt" << 0 << "a";
    QTest::newRow("all files") << "a/list" << 1 << "a";
    QTest::newRow("the nearest folder left") << "a/gone/deeper/list.txt" << 0 << "a";
}

void TestWindowsDialog::opensWhereTheLastSaveWent()
{
    QFETCH(QString, last);
    QFETCH(int, lastType);
    QFETCH(QString, folder);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("a")));
    Dialogs real;
    ShownSaveDialog shown;
    AnswerSaveDialog(QStringLiteral("new.txt"), -1, &shown);
    const std::optional<SaveFileChoice> choice =
        real.AskSaveFile(nullptr, {dir.filePath(last), lastType}, Filters);
    QCOMPARE(shown.Name, QFileInfo(last).fileName());
    QCOMPARE(shown.Filter, lastType);
    QVERIFY(choice);
    QCOMPARE(QFileInfo(choice->FileName).absoluteFilePath(),
             QFileInfo(dir.filePath(folder + "/new.txt")).absoluteFilePath());
}

void TestWindowsDialog::cancelChoosesNothing()
{
    Dialogs real;
    AnswerSaveDialog(QString());
    QVERIFY(!real.AskSaveFile(nullptr, {QDir::tempPath() + "/list.txt", 0}, Filters));
}

// The program keeps nothing between runs: what an earlier program's Qt file dialog left in Qt's
// store is neither read nor added to.
void TestWindowsDialog::qtSettingsNeitherReadNorWritten()
{
    QSettings store = QtDialogSettings();
    store.clear();
    store.setValue(QStringLiteral("FileDialog/viewMode"), QStringLiteral("List"));
    store.sync();
    QTemporaryDir dir;
    Dialogs real;
    AnswerSaveDialog(dir.filePath("list.txt"));
    QVERIFY(real.AskSaveFile(nullptr, {}, Filters));
    AnswerSaveDialog(QString());
    QVERIFY(!real.AskSaveFile(nullptr, {dir.filePath("list.txt"), 0}, Filters));
    store.sync();
    QCOMPARE(store.allKeys(), QStringList{QStringLiteral("FileDialog/viewMode")});
    store.clear();
    store.sync();
}

QTEST_MAIN(TestWindowsDialog)
#include "tst_windowsdialog.moc"
