#include "dialogs.h"
#include "failuretext.h"
#include "platformfiles.h"
#include "savedialog.h"
#include "savefiledialog.h"
#include "systemerror.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// The real save dialog, answered by a timer that acts on it once it is shown.
class TestSaveDialog : public QObject
{
    Q_OBJECT

public:
    explicit TestSaveDialog(const QString& home) : m_home(home) {}

private slots:
    void keepsNothingOnDisk();
    void reopensInTheNearestFolder();
    void nameTooLongIsReported();
    void typesFilesWithoutReadingThem();
    void qtSettingsNeitherReadNorWritten();

private:
    // Answers the next dialog: `act` runs on it, then it is confirmed.
    void Answer(const std::function<void(QFileDialog*)>& act)
    {
        QTimer::singleShot(0, [act] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            act(dialog);
            QMetaObject::invokeMethod(dialog, "accept");
        });
    }

    QString m_home;
};

void TestSaveDialog::keepsNothingOnDisk()
{
    QTemporaryDir dir;
    Dialogs real;
    SaveDialog saveDialog(real);
    for (const char* name : {"first.txt", "second.txt"}) {
        Answer([&](QFileDialog* dialog) { dialog->selectFile(dir.filePath(name)); });
        QVERIFY(saveDialog.SaveText(nullptr, "abc"));
    }
    QDirIterator written(m_home, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    QVERIFY2(!written.hasNext(), qPrintable(written.hasNext() ? written.next() : QString()));
}

void TestSaveDialog::reopensInTheNearestFolder()
{
    QTemporaryDir dir;
    Dialogs real;
    SaveDialog saveDialog(real);
    Answer([&](QFileDialog* dialog) { dialog->selectFile(dir.filePath("batch1.txt")); });
    QVERIFY(saveDialog.SaveText(nullptr, "abc"));
    // A name that runs through the file just saved cannot be made.
    const QString through = dir.filePath("batch1.txt/x.txt");
    Answer([&](QFileDialog* dialog) { dialog->selectFile(through); });
    QVERIFY_THROWS_EXCEPTION(Failure, saveDialog.SaveText(nullptr, "abc"));
    QCOMPARE(saveDialog.FileName(), through);

    QString folder;
    QString name;
    Answer([&](QFileDialog* dialog) {
        folder = dialog->directory().absolutePath();
        name = dialog->findChild<QLineEdit*>("fileNameEdit")->text();
    });
    QVERIFY(saveDialog.SaveText(nullptr, "de"));
    QCOMPARE(folder, dir.path());
    QCOMPARE(name, QStringLiteral("x.txt"));
    QCOMPARE(saveDialog.FileName(), dir.filePath("x.txt")); // a plain name now works
}

void TestSaveDialog::nameTooLongIsReported()
{
    QTemporaryDir dir;
    Dialogs real;
    SaveDialog saveDialog(real);
    const QString path = dir.filePath(QString(300, u'д') + ".txt");
    Answer([&](QFileDialog* dialog) { dialog->selectFile(path); });
    try {
        saveDialog.SaveText(nullptr, "abc");
        QFAIL("no failure");
    } catch (const Failure& failure) {
        QCOMPARE(FailureText(failure),
                 QStringLiteral("Cannot create file \"%1\". %2")
                     .arg(QDir::toNativeSeparators(path), SystemReason(NameTooLongError)));
    }
}

void TestSaveDialog::typesFilesWithoutReadingThem()
{
    QTemporaryDir dir;
    // A file without a suffix whose content looks like a PDF: telling that means reading it.
    const QString path = dir.filePath("report");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n");
    file.close();

    Dialogs real;
    SaveDialog saveDialog(real);
    QString type;
    Answer([&](QFileDialog* dialog) {
        QVERIFY(dialog->iconProvider());
        type = dialog->iconProvider()->type(QFileInfo(path));
        dialog->selectFile(dir.filePath("list.txt"));
    });
    QVERIFY(saveDialog.SaveText(nullptr, "abc"));
    QVERIFY(!type.isEmpty());
    QVERIFY2(!type.contains("PDF"), qPrintable(type));
}

void TestSaveDialog::qtSettingsNeitherReadNorWritten()
{
    // What an earlier program's Qt file dialog would have left in Qt's store.
    QSettings store = QtDialogSettings();
    store.clear();
    store.setValue(QStringLiteral("FileDialog/viewMode"), QStringLiteral("List"));
    store.sync();
    {
        SaveFileDialog dialog(nullptr, {QStringLiteral("Текстовые файлы (*.txt)")});
        QVERIFY(dialog.viewMode() != QFileDialog::List);
    } // Qt's dialog writes its settings as it goes
    store.sync();
    QCOMPARE(store.allKeys(), QStringList{QStringLiteral("FileDialog/viewMode")});
    store.clear();
    store.sync();
}

int main(int argc, char** argv)
{
    // Before Qt reads where its settings live: an empty home shows anything written to it.
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(".config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(".local/share")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath(".cache")));
    QApplication app(argc, argv);
    TestSaveDialog test(home.path());
    return QTest::qExec(&test, argc, argv);
}

#include "tst_savedialog.moc"
