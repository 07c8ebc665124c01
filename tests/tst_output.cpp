#include "cp1251.h"
#include "failure.h"
#include "filedrop.h"
#include "listtext.h"
#include "passwordlist.h"
#include "textfile.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <QTest>
#include <unistd.h>

class TestOutput : public QObject
{
    Q_OBJECT

private slots:
    void listText_data();
    void listText();
    void listTextInPieces_data();
    void listTextInPieces();
    void saveWritesBytes();
    void failedSaveKeepsTheOldFile();
    void saveReplacesWithoutAsking();
    void saveNewFileIsOwnerOnly();
    void saveKeepsExistingPermissions();
    void saveFailures_data();
    void saveFailures();
    void fileDropBlock_data();
    void fileDropBlock();
    void copyFileToClipboard();

private:
    QTemporaryDir m_dir;
};

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

void TestOutput::listText_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty list") << QStringList{} << QByteArray();
    QTest::newRow("three of ten") << QStringList{"0123456789", "abcdefghij", "ABCDEFGHIJ"}
                                  << QByteArray("0123456789\r\nabcdefghij\r\nABCDEFGHIJ\r\n");
    QTest::newRow("trailing space kept") << QStringList{"ab "} << QByteArray("ab \r\n");
    QTest::newRow("empty line") << QStringList{""} << QByteArray("\r\n");
    QTest::newRow("cyrillic one byte each") << QStringList{"Яё"} << QByteArray("\xDF\xB8\r\n");
}

void TestOutput::listText()
{
    QFETCH(QStringList, lines);
    QFETCH(QByteArray, bytes);
    PasswordList list;
    for (const QString& line : lines)
        list.Append(Cp1251::Encode(line));
    const std::string text = ListText(list);
    QCOMPARE(QByteArray::fromStdString(text), bytes);
}

void TestOutput::listTextInPieces_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("length");
    QTest::newRow("empty list") << 0 << 10;
    QTest::newRow("one piece") << 1000 << 10;
    QTest::newRow("several pieces") << 250000 << 10;
    QTest::newRow("lines of odd length") << 100000 << 31;
}

void TestOutput::listTextInPieces()
{
    QFETCH(int, count);
    QFETCH(int, length);
    PasswordList list;
    for (int i = 0; i < count; ++i)
        list.Append(std::string(length, static_cast<char>('a' + i % 26)));

    std::string joined;
    int pieces = 0;
    WriteListText(list, [&](std::string_view piece) {
        QVERIFY(!piece.empty());
        QVERIFY(piece.size() <= std::size_t{1} << 20);
        QVERIFY(piece.ends_with("\r\n")); // no line is split between pieces
        joined += piece;
        ++pieces;
    });
    QCOMPARE(joined, ListText(list));
    QCOMPARE(pieces, int((joined.size() + (1 << 20) - 1) >> 20));
}

void TestOutput::failedSaveKeepsTheOldFile()
{
    const QString path = m_dir.filePath("kept.txt");
    SaveTextFile(path, "old\r\n");
    const auto failing = [](const TextSink& sink) {
        sink("new\r\n");
        throw Failure("Stream write error");
    };
    QVERIFY_THROWS_EXCEPTION(Failure, SaveTextFile(path, failing));
    QCOMPARE(ReadAll(path), QByteArray("old\r\n"));
    // and leaves no temporary file behind.
    const QStringList files = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(files.filter(QRegularExpression(QStringLiteral("^kept\\.txt"))),
             QStringList{"kept.txt"});
}

void TestOutput::saveWritesBytes()
{
    const QString path = m_dir.filePath("list.txt");
    const std::string bytes("a\r\nb\x00\xFF\r\n", 8);
    SaveTextFile(path, bytes);
    QCOMPARE(ReadAll(path), QByteArray::fromStdString(bytes));
    SaveTextFile(path, "");
    QCOMPARE(ReadAll(path).size(), 0);
}

void TestOutput::saveReplacesWithoutAsking()
{
    const QString path = m_dir.filePath("existing.txt");
    SaveTextFile(path, "a much longer first content\r\n");
    SaveTextFile(path, "short");
    QCOMPARE(ReadAll(path), QByteArray("short"));
}

void TestOutput::saveNewFileIsOwnerOnly()
{
    const QString path = m_dir.filePath("fresh.txt");
    SaveTextFile(path, "secret\r\n");
    const QFileDevice::Permissions other = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                           QFileDevice::ReadOther | QFileDevice::WriteOther;
    QCOMPARE(QFile::permissions(path) & other, QFileDevice::Permissions());
    QVERIFY(QFile::permissions(path) & QFileDevice::ReadOwner);
}

void TestOutput::saveKeepsExistingPermissions()
{
    const QString path = m_dir.filePath("shared.txt");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const auto shared = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                        QFileDevice::ReadOther;
    QVERIFY(QFile::setPermissions(path, shared));
    SaveTextFile(path, "x");
    QCOMPARE(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
             QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

void TestOutput::saveFailures_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing folder") << "missing/deeper"
                                    << ""
                                    << "No such file or directory";
    QTest::newRow("file in the folder's place") << "plain"
                                                << "file"
                                                << "Not a directory";
    QTest::newRow("read-only folder") << "locked"
                                      << "read-only"
                                      << "Permission denied";
}

void TestOutput::saveFailures()
{
    QFETCH(QString, folder);
    QFETCH(QString, setup);
    QFETCH(QString, reason);
    const QString dir = m_dir.filePath(folder);
    if (setup == "read-only") {
        if (geteuid() == 0)
            QSKIP("root writes into read-only folders");
        QVERIFY(QDir().mkpath(dir));
        QVERIFY(QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    } else if (setup == "file") {
        QFile file(dir);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const QString path = dir + "/list.txt";
    try {
        SaveTextFile(path, "x");
        QFAIL("no failure");
    } catch (const Failure& failure) {
        const QString expected = QStringLiteral("Cannot create file \"%1\". %2")
                                     .arg(QDir::toNativeSeparators(path), reason);
        QCOMPARE(QString::fromUtf8(failure.what()), expected);
    }
    QVERIFY(!QFile::exists(path));
}

void TestOutput::fileDropBlock_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("ten characters") << "C:\\pw.txt!";
    QTest::newRow("cyrillic") << "C:\\Пароли.txt";
    QTest::newRow("empty") << "";
}

void TestOutput::fileDropBlock()
{
    QFETCH(QString, name);
    const std::string bytes = Cp1251::Encode(name);
    const QByteArray block = FileDropBlock(bytes);
    QCOMPARE(block.size(), name.size() + 22);
    QCOMPARE(qFromLittleEndian<quint32>(block.constData()), 20u);
    for (int offset = 4; offset < 20; ++offset)
        QCOMPARE(block[offset], '\0'); // drop point, fNC, and fWide false
    QCOMPARE(block.mid(20, name.size()), QByteArray::fromStdString(bytes));
    QCOMPARE(block.right(2), QByteArray(2, '\0'));
}

void TestOutput::copyFileToClipboard()
{
    const QString path = m_dir.filePath("to copy.txt");
    SaveTextFile(path, "x");
    QGuiApplication::clipboard()->setText("old text");
    CopyFileToClipboard(path);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data);
    QCOMPARE(data->urls(), QList<QUrl>{QUrl::fromLocalFile(path)});
    QCOMPARE(data->data("text/uri-list").trimmed(), QUrl::fromLocalFile(path).toEncoded());
    QCOMPARE(data->data("x-special/gnome-copied-files"),
             "copy\n" + QUrl::fromLocalFile(path).toEncoded());
    QVERIFY(!data->hasText() || data->text() != "old text");
}

QTEST_MAIN(TestOutput)
#include "tst_output.moc"
