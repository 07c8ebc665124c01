#include "cp1251.h"
#include "failuretext.h"
#include "filedrop.h"
#include "listtext.h"
#include "passwordlist.h"
#include "resourcelimits.h"
#include "systemerror.h"
#include "textfile.h"

#include <acl/libacl.h>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <pwd.h>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <QTest>
#include <QThread>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <thread>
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
    void failedSaveKeepsTheOldFile_data();
    void failedSaveKeepsTheOldFile();
    void failedNewFileLeavesNothing();
    void pipeIsWrittenInPlace();
    void pipeReaderLeaves();
    void replacementKeepsAccessAndAttributes();
    void inPlaceFailureKeepsTheOldFile_data();
    void inPlaceFailureKeepsTheOldFile();
    void killedSaveLeavesNothing();
    void killDuringAnInPlaceCopyKeepsTheOldText_data();
    void killDuringAnInPlaceCopyKeepsTheOldText();
    void backupKeepsOutWhomTheFileKeepsOut();
    void killWhileTheBackupIsMade();
    void waitForAnotherWriter_data();
    void waitForAnotherWriter();
    void stalledEventLoopStillEnds_data();
    void stalledEventLoopStillEnds();
    void signalWhileASaveWaitsForItsTurn();
    void signalDuringASaveFinishesIt_data();
    void signalDuringASaveFinishesIt();
    void inPlaceWithAFullTemporaryFolder();
    void namesMeanWhatTheKernelSays_data();
    void namesMeanWhatTheKernelSays();
    void linkToAFileNotYetMade();
    void nameBytesKept();
    void saveKeepsWhatTheFileIs();
    void writableFileInReadOnlyFolder();
    void saveReplacesWithoutAsking();
    void saveNewFileIsOwnerOnly();
    void saveKeepsExistingPermissions_data();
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

namespace {

QStringList EntriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// Runs `action` in a child process as an ordinary user (nobody) when the tests run as root,
// since root ignores the permissions being tested; returns the child's exit status.
int AsOrdinaryUser(const std::function<int()>& action)
{
    if (::geteuid() != 0)
        return action();
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(99);
        ::_exit(action());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}

} // namespace

void TestOutput::failedSaveKeepsTheOldFile_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("piece");
    // Sizes on both sides of the 16 KiB that a buffered writer would keep back until the end.
    QTest::newRow("1000 bytes") << qint64(1000) << qint64(1000);
    QTest::newRow("16384 bytes") << qint64(16384) << qint64(16384);
    QTest::newRow("20000 bytes") << qint64(20000) << qint64(20000);
    QTest::newRow("2000000 bytes") << qint64(2000000) << qint64(2000000);
    QTest::newRow("1 MiB pieces and a tail") << qint64(3 * (1 << 20) + 36) << qint64(1 << 20);
    QTest::newRow("small pieces") << qint64(5000) << qint64(12);
}

void TestOutput::failedSaveKeepsTheOldFile()
{
    QFETCH(qint64, size);
    QFETCH(qint64, piece);
    QTemporaryDir dir;
    const QString path = dir.filePath("kept.txt");
    const QByteArray old("old list\r\n");
    SaveTextFile(path, old.toStdString());

    const std::string bytes(static_cast<std::size_t>(size), 'x');
    const auto inPieces = [&](const TextSink& sink) {
        for (qint64 at = 0; at < size; at += piece)
            sink(std::string_view(bytes).substr(at, piece));
    };
    {
        const FileSizeLimit limit(100);
        QVERIFY(limit.Ok());
        try {
            SaveTextFile(path, inPieces);
            QFAIL("a save past the file size limit was reported as written");
        } catch (const Failure& failure) {
            QCOMPARE(FailureText(failure), QStringLiteral("Stream write error"));
        }
    }
    QCOMPARE(ReadAll(path), old);
    QCOMPARE(EntriesOf(dir.path()), QStringList{"kept.txt"}); // no temporary file left
}

void TestOutput::failedNewFileLeavesNothing()
{
    QTemporaryDir dir;
    {
        const FileSizeLimit limit(100);
        QVERIFY(limit.Ok());
        QVERIFY_THROWS_EXCEPTION(Failure,
                                 SaveTextFile(dir.filePath("new.txt"), std::string(1000, 'x')));
    }
    QCOMPARE(EntriesOf(dir.path()), QStringList());
}

void TestOutput::pipeIsWrittenInPlace()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("pipe");
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);

    // Nobody reads it yet: refused at once rather than waiting for ever.
    try {
        SaveTextFile(path, "x");
        QFAIL("a pipe without a reader was written");
    } catch (const Failure& failure) {
        QVERIFY(FailureText(failure).endsWith(SystemReason(ENXIO)));
    }

    QByteArray received;
    std::thread reader([&] {
        QFile pipe(path);
        if (pipe.open(QIODevice::ReadOnly))
            received = pipe.readAll();
    });
    const std::string bytes(300000, 'p'); // more than the pipe holds at once
    // The reader may not have opened its end yet.
    for (int attempt = 0;; ++attempt) {
        try {
            SaveTextFile(path, bytes);
            break;
        } catch (const Failure&) {
            QVERIFY(attempt < 500);
            QThread::msleep(10);
        }
    }
    reader.join();
    QCOMPARE(received.size(), qsizetype(bytes.size()));
    QVERIFY(QFileInfo(path).isFile() == false);
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    QVERIFY(S_ISFIFO(st.st_mode));
}

namespace {

// Thrown by a producer to end a save half way, as a signal ends trelvix-gen's.
struct Interrupted
{
};

QString AclText(const QByteArray& path)
{
    acl_t acl = acl_get_file(path.constData(), ACL_TYPE_ACCESS);
    if (!acl)
        return QStringLiteral("<no ACL>");
    char* text = acl_to_any_text(acl, nullptr, ',', 0);
    const QString result = QString::fromUtf8(text);
    acl_free(text);
    acl_free(acl);
    return result;
}

// A small file system of its own, to be filled up. Needs root; Ok() says whether it was made.
class SmallFileSystem
{
public:
    SmallFileSystem(const QString& at, const char* size) : m_at(QFile::encodeName(at))
    {
        QDir().mkpath(at);
        const QByteArray options = QByteArray("size=") + size;
        m_ok = ::mount("tmpfs", m_at.constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~SmallFileSystem()
    {
        if (m_ok)
            ::umount2(m_at.constData(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool Ok() const { return m_ok; }

private:
    QByteArray m_at;
    bool m_ok;
};

// Writes `name` full of zeros until the file system has no room left.
void FillUp(const QString& name)
{
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly))
        return;
    const QByteArray block(4096, '\0');
    while (file.write(block) == block.size() && file.flush()) {
    }
}

} // namespace

void TestOutput::pipeReaderLeaves()
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath("pipe"));
    QCOMPARE(::mkfifo(path.constData(), 0600), 0);
    // Reads a little and goes, as `head -c 100` does.
    std::thread reader([&] {
        const int fd = ::open(path.constData(), O_RDONLY);
        char buffer[100];
        if (fd >= 0 && ::read(fd, buffer, sizeof buffer) >= 0)
            ::close(fd);
    });
    const std::string bytes(std::size_t{4} << 20, 'p'); // far more than the pipe holds
    QString message;
    for (int attempt = 0; attempt < 500; ++attempt) {
        try {
            SaveTextFile(QFile::decodeName(path), bytes);
            message = QStringLiteral("<written>");
        } catch (const Failure& failure) {
            message = FailureText(failure);
        }
        if (!message.endsWith(SystemReason(ENXIO))) // the reader had not come yet
            break;
        QThread::msleep(10);
    }
    reader.join();
    // Still alive, and told.
    QCOMPARE(message, QStringLiteral("Stream write error"));
    sigset_t pending;
    sigpending(&pending);
    QVERIFY(!sigismember(&pending, SIGPIPE));
}

void TestOutput::replacementKeepsAccessAndAttributes()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("shared.txt");
    const QByteArray native = QFile::encodeName(path);
    SaveTextFile(path, "OLD\r\n");
    QCOMPARE(::chmod(native.constData(), 0640), 0);
    acl_t acl = acl_from_text("u::rw-,u:nobody:rw-,g::r--,m::rw-,o::---");
    QVERIFY(acl);
    const bool aclSet = acl_set_file(native.constData(), ACL_TYPE_ACCESS, acl) == 0;
    acl_free(acl);
    if (!aclSet || ::setxattr(native.constData(), "user.note", "keep", 4, 0) != 0)
        QSKIP("the temporary folder's file system keeps no ACL or user attributes");
    const QString aclBefore = AclText(native);
    struct stat before;
    QCOMPARE(::stat(native.constData(), &before), 0);

    SaveTextFile(path, "NEW\r\n");

    QCOMPARE(ReadAll(path), QByteArray("NEW\r\n"));
    QCOMPARE(AclText(native), aclBefore);
    struct stat after;
    QCOMPARE(::stat(native.constData(), &after), 0);
    QCOMPARE(after.st_mode & 07777, before.st_mode & 07777); // the group gained nothing
    QVERIFY(after.st_ino != before.st_ino);                  // replaced, not written over
    char note[16] = {};
    QCOMPARE(::getxattr(native.constData(), "user.note", note, sizeof note), ssize_t(4));
    QCOMPARE(QByteArray(note), QByteArray("keep"));
    QCOMPARE(EntriesOf(dir.path()), QStringList{"shared.txt"});
}

void TestOutput::inPlaceFailureKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("file size limit") << "limit";
    QTest::newRow("interrupted while the text is made") << "interrupted";
    QTest::newRow("file system full") << "full";
}

// A file with a second name cannot be replaced without parting the names, so it is written in
// place; whatever goes wrong before its turn comes must leave it whole under both names.
void TestOutput::inPlaceFailureKeepsTheOldFile()
{
    QFETCH(QString, fault);
    QTemporaryDir dir;
    QString folder = dir.path();
    std::unique_ptr<SmallFileSystem> small;
    if (fault == "full") {
        folder = dir.filePath("small");
        small = std::make_unique<SmallFileSystem>(folder, "64k");
        if (!small->Ok())
            QSKIP("mounting a small file system needs root");
    }
    const QString path = folder + "/kept.txt";
    const QString other = folder + "/other name.txt";
    const QByteArray old(21000, 'o');
    SaveTextFile(path, old.toStdString());
    QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);
    if (fault == "full")
        FillUp(folder + "/filler");

    const std::string bytes(40000, 'n');
    const auto produce = [&](const TextSink& sink) {
        sink(std::string_view(bytes).substr(0, 20000));
        if (fault == "interrupted")
            throw Interrupted();
        sink(std::string_view(bytes).substr(20000));
    };
    std::optional<FileSizeLimit> limit;
    if (fault == "limit")
        limit.emplace(30000);
    QString outcome = QStringLiteral("<written>");
    try {
        SaveTextFile(path, produce);
    } catch (const Failure& failure) {
        outcome = FailureText(failure);
    } catch (const Interrupted&) {
        outcome = QStringLiteral("<interrupted>");
    }
    limit.reset();

    QCOMPARE(outcome, fault == "interrupted" ? QStringLiteral("<interrupted>")
                                             : QStringLiteral("Stream write error"));
    QCOMPARE(ReadAll(path), old);
    QCOMPARE(ReadAll(other), old);
    QCOMPARE(QFileInfo(path).size(), qint64(old.size()));
}

void TestOutput::killedSaveLeavesNothing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("kept.txt");
    SaveTextFile(path, "old\r\n");
    for (const QString& name : {path, dir.filePath("new.txt")}) {
        int ready[2];
        QCOMPARE(::pipe(ready), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            SaveTextFile(name, [&](const TextSink& sink) {
                sink(std::string(1 << 20, 'x'));
                (void)!::write(ready[1], "w", 1);
                ::pause(); // killed here, half way through the save
            });
            ::_exit(0);
        }
        char byte;
        QCOMPARE(::read(ready[0], &byte, 1), ssize_t(1));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        ::close(ready[0]);
        ::close(ready[1]);
        QCOMPARE(EntriesOf(dir.path()), QStringList{"kept.txt"});
        QCOMPARE(ReadAll(path), QByteArray("old\r\n"));
    }
}

namespace {

// Forks a save of `text` over `path`, a file with a second name and so written in place, and
// stops the writer at the first byte of the file it changes: the stopped writer, or -1 when the
// copy was over before it could be stopped.
pid_t StoppedInPlaceCopy(const QString& path, const std::string& text)
{
    const QByteArray native = QFile::encodeName(path);
    const pid_t child = ::fork();
    if (child == 0) {
        SaveTextFile(path, text);
        ::_exit(0);
    }
    const int fd = ::open(native.constData(), O_RDONLY);
    char first = 0;
    while (::pread(fd, &first, 1, 0) == 1 && first != text[0]) {
    }
    ::kill(child, SIGSTOP);
    ::close(fd);
    const QStringList hidden = EntriesOf(QFileInfo(path).path()).filter(QRegularExpression("^\\."));
    if (hidden.isEmpty() && ReadAll(path) == QByteArray::fromStdString(text)) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        return -1;
    }
    return child;
}

void Kill(pid_t child)
{
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

} // namespace

void TestOutput::killDuringAnInPlaceCopyKeepsTheOldText_data()
{
    QTest::addColumn<bool>("stillLinked"); // how the next save goes: in place, or replacing
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("backupName"); // a pattern
    QTest::newRow("next save in place") << true << "kept.txt"
                                        << "^\\.kept\\.txt\\.trelvix-backup$";
    QTest::newRow("next save replaces the file") << false << "kept.txt"
                                                 << "^\\.kept\\.txt\\.trelvix-backup$";
    // Too long for the backup's own name beside it: a hash of it stands in.
    QTest::newRow("a name of 250 bytes") << true << QString(246, 'k') + ".txt"
                                         << "^\\.trelvix-backup-[0-9a-f]{16}$";
}

void TestOutput::killDuringAnInPlaceCopyKeepsTheOldText()
{
    // A file with a second name is overwritten in place. The writer is killed at the first
    // changed byte of the file: its old text must be there to be had back, under the name the
    // next save looks for. A second save killed the same way keeps that text, not the torn one;
    // the next save that ends removes it.
    QFETCH(bool, stillLinked);
    QFETCH(QString, name);
    QFETCH(QString, backupName);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    const QString other = dir.filePath("other.txt");
    const std::string old(8 << 20, 'o');
    SaveTextFile(path, old);
    QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);
    pid_t writer = -1;
    for (int attempt = 0; attempt < 10 && writer < 0; ++attempt) {
        writer = StoppedInPlaceCopy(path, std::string(128 << 20, 'n'));
        if (writer < 0)
            SaveTextFile(path, old); // caught too late: the copy was over; again
    }
    if (writer < 0)
        QSKIP("the copy was always over before it could be stopped");
    Kill(writer);
    const QStringList left = EntriesOf(dir.path());
    QCOMPARE(left.size(), 3);
    QVERIFY2(QRegularExpression(backupName).match(left[0]).hasMatch(), qPrintable(left[0]));
    QCOMPARE(left.mid(1), (QStringList{name, "other.txt"}));
    const QString backup = dir.filePath(left[0]);
    QVERIFY2(ReadAll(backup) == QByteArray::fromStdString(old), "the backup holds the old text");
    QCOMPARE(QFileInfo(backup).permissions(), QFileInfo(path).permissions());
    QCOMPARE(QFileInfo(backup).ownerId(), QFileInfo(path).ownerId());

    writer = StoppedInPlaceCopy(path, std::string(128 << 20, 'm'));
    if (writer >= 0)
        Kill(writer);
    if (writer >= 0 || !stillLinked)
        QVERIFY2(ReadAll(backup) == QByteArray::fromStdString(old),
                 "a later killed save keeps the last whole text");

    if (!stillLinked)
        QCOMPARE(::unlink(QFile::encodeName(other).constData()), 0);
    SaveTextFile(path, "new\r\n");
    QCOMPARE(ReadAll(path), QByteArray("new\r\n"));
    QCOMPARE(EntriesOf(dir.path()),
             (stillLinked ? QStringList{name, "other.txt"} : QStringList{name}));
}

void TestOutput::killWhileTheBackupIsMade()
{
    // Killed while it copies the old text beside the file, before the file is touched: the file
    // is whole, and the half-made copy is never taken for the old text by the next save, which
    // makes a whole one of its own (killed during its copy, it leaves that), then removes both.
    QTemporaryDir dir;
    const QString path = dir.filePath("kept.txt");
    const std::string old(256 << 20, 'o');
    SaveTextFile(path, old);
    QCOMPARE(::link(QFile::encodeName(path).constData(),
                    QFile::encodeName(dir.filePath("other.txt")).constData()),
             0);
    const pid_t child = ::fork();
    if (child == 0) {
        SaveTextFile(path, std::string(1 << 20, 'n'));
        ::_exit(0);
    }
    // Some of the old text beside the file, under whatever name.
    const auto copied = [&] {
        for (const QFileInfo& entry : QDir(dir.path()).entryInfoList(QDir::Files | QDir::Hidden))
            if (entry.fileName().startsWith('.') && entry.size() > 0)
                return entry.size();
        return qint64(0);
    };
    while (copied() == 0 && ::waitpid(child, nullptr, WNOHANG) == 0) {
    }
    Kill(child);
    if (copied() == 0 || copied() == qint64(old.size()))
        QSKIP("the copy was made before the writer could be stopped");
    QCOMPARE(ReadAll(path).size(), qint64(old.size()));

    pid_t writer = StoppedInPlaceCopy(path, std::string(128 << 20, 'n'));
    if (writer >= 0) {
        Kill(writer);
        QVERIFY2(ReadAll(dir.filePath(".kept.txt.trelvix-backup")) ==
                     QByteArray::fromStdString(old),
                 "the backup holds the whole old text");
    }
    SaveTextFile(path, "new\r\n");
    QCOMPARE(EntriesOf(dir.path()), (QStringList{"kept.txt", "other.txt"}));
}

void TestOutput::backupKeepsOutWhomTheFileKeepsOut()
{
    // A file of the group "users" whose ACL keeps that group out and lets one named user in
    // (its mode reads 0660): a member of the group, a real second user, must not read the old
    // text in the backup that an in-place save keeps beside it.
    if (::geteuid() != 0)
        QSKIP("reading as a second user needs root");
    const group* users = ::getgrnam("users");
    const passwd* nobody = ::getpwnam("nobody");
    if (!users || !nobody)
        QSKIP("no group users or no user nobody");
    const gid_t usersGid = users->gr_gid;
    const uid_t nobodyUid = nobody->pw_uid;
    const gid_t nobodyGid = nobody->pw_gid;
    if (!::getpwnam("daemon"))
        QSKIP("no user daemon");
    QTemporaryDir dir;
    QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString path = dir.filePath("kept.txt");
    const QByteArray native = QFile::encodeName(path);
    SaveTextFile(path, std::string(8 << 20, 'o'));
    QCOMPARE(::chown(native.constData(), 0, usersGid), 0);
    acl_t acl = acl_from_text("u::rw-,u:daemon:rw-,g::---,m::rw-,o::---");
    QVERIFY(acl);
    const bool aclSet = acl_set_file(native.constData(), ACL_TYPE_ACCESS, acl) == 0;
    acl_free(acl);
    if (!aclSet)
        QSKIP("the temporary folder's file system keeps no ACL");
    QCOMPARE(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::WriteGroup),
             QFile::ReadGroup | QFile::WriteGroup);
    QCOMPARE(::link(native.constData(), QFile::encodeName(dir.filePath("other.txt")).constData()),
             0);
    // What open() says to nobody, a member of "users" here.
    const auto openAsNobody = [&](const QString& file) {
        const pid_t child = ::fork();
        if (child == 0) {
            if (::setgroups(1, &usersGid) != 0 || ::setgid(nobodyGid) != 0 ||
                ::setuid(nobodyUid) != 0)
                ::_exit(255);
            const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
            ::_exit(fd >= 0 ? 0 : errno);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    QCOMPARE(openAsNobody(path), EACCES); // the file keeps the group out

    pid_t writer = -1;
    for (int attempt = 0; attempt < 10 && writer < 0; ++attempt) {
        writer = StoppedInPlaceCopy(path, std::string(128 << 20, 'n'));
        if (writer < 0)
            SaveTextFile(path, std::string(8 << 20, 'o')); // caught too late; again
    }
    if (writer < 0)
        QSKIP("the copy was always over before it could be stopped");
    const QString backup = dir.filePath(".kept.txt.trelvix-backup");
    const int asNobody = openAsNobody(backup);
    const QString backupAcl = AclText(QFile::encodeName(backup));
    Kill(writer);
    QCOMPARE(asNobody, EACCES);
    QCOMPARE(backupAcl, AclText(native));
}

void TestOutput::waitForAnotherWriter_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("the other writer lets go") << false;
    QTest::newRow("the wait is cancelled") << true;
}

void TestOutput::waitForAnotherWriter()
{
    // Another program holds the file (an open file of its own with flock's lock on it): the save
    // says so once, asks again and again whether to go on, and is not counted as writing then.
    QFETCH(bool, cancel);
    QTemporaryDir dir;
    const QString path = dir.filePath("kept.txt");
    const QByteArray native = QFile::encodeName(path);
    SaveTextFile(path, "old\r\n");
    QCOMPARE(::link(native.constData(), QFile::encodeName(dir.filePath("other.txt")).constData()),
             0);
    int held = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    QCOMPARE(::flock(held, LOCK_EX), 0);
    QStringList told;
    int asked = 0;
    bool writingWhileAsked = false;
    bool writingWhileMade = false;
    const SaveWait previous = SetSaveWait({[&](const QString& name) { told << name; },
                                           [&] {
                                               writingWhileAsked |= SaveWriting();
                                               if (++asked < 3)
                                                   return;
                                               if (cancel)
                                                   throw Interrupted();
                                               ::close(std::exchange(held, -1));
                                           }});
    bool interrupted = false;
    try {
        SaveTextFile(path, [&](const TextSink& sink) {
            writingWhileMade = SaveWriting();
            sink("new\r\n");
        });
    } catch (const Interrupted&) {
        interrupted = true;
    }
    SetSaveWait(previous);
    if (held >= 0)
        ::close(held);
    QCOMPARE(told, QStringList{path});
    QCOMPARE(asked, 3);
    QVERIFY(writingWhileMade);
    QVERIFY(!writingWhileAsked);
    QVERIFY(!SaveWriting());
    QCOMPARE(interrupted, cancel);
    QCOMPARE(ReadAll(path), cancel ? QByteArray("old\r\n") : QByteArray("new\r\n"));
    QCOMPARE(EntriesOf(dir.path()), (QStringList{"kept.txt", "other.txt"}));
}

void TestOutput::signalDuringASaveFinishesIt_data()
{
    QTest::addColumn<bool>("withoutProc");
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("times");
    QTest::addColumn<bool>("ignoredAtStart");
    QTest::newRow("SIGTERM") << false << int(SIGTERM) << 1 << false;
    QTest::newRow("SIGINT") << false << int(SIGINT) << 1 << false;
    QTest::newRow("SIGHUP") << false << int(SIGHUP) << 1 << false;
    // A second request ends a stalled program, but never cuts a save short.
    QTest::newRow("SIGTERM twice") << false << int(SIGTERM) << 2 << false;
    // As under nohup: the signal changes nothing.
    QTest::newRow("SIGHUP ignored at start") << false << int(SIGHUP) << 1 << true;
    // No /proc: the new file is made under a hidden name of its own until it takes the target's.
    QTest::newRow("SIGTERM without /proc") << true << int(SIGTERM) << 1 << false;
}

void TestOutput::signalDuringASaveFinishesIt()
{
    // A program that saves as the window does is asked to end while it writes 256 MB: it ends by
    // that signal once the save is over, with the file whole and nothing else left.
    QFETCH(bool, withoutProc);
    QFETCH(int, signal);
    QFETCH(int, times);
    QFETCH(bool, ignoredAtStart);
    QTemporaryDir dir;
    const QString path = dir.filePath("list.txt");
    const qint64 bytes = qint64{256} << 20;
    QStringList command = {QStringLiteral(SAVE_HELPER), path, QString::number(bytes), "--watch"};
    if (withoutProc)
        command = QStringList{"-m", "sh", "-c", "umount -l /proc && exec \"$0\" \"$@\""} + command;
    QProcess process;
    if (ignoredAtStart)
        process.setChildProcessModifier([signal] { std::signal(signal, SIG_IGN); });
    process.start(withoutProc ? QStringLiteral("unshare") : command.takeFirst(), command);
    QVERIFY(process.waitForReadyRead(30'000));
    const QByteArray started = process.readAllStandardOutput();
    if (withoutProc && !started.startsWith("saving"))
        QSKIP("no mount namespace of our own (it needs root)");
    QCOMPARE(started, QByteArray("saving\n"));
    for (int i = 0; i < times; ++i)
        ::kill(static_cast<pid_t>(process.processId()), signal);
    QVERIFY(process.waitForFinished(60'000));
    // Ended by the signal, not the timer; or by the timer where the signal was ignored.
    QCOMPARE(process.exitStatus(), ignoredAtStart ? QProcess::NormalExit : QProcess::CrashExit);
    QCOMPARE(process.exitCode(), ignoredAtStart ? 0 : signal);
    QCOMPARE(process.readAllStandardOutput(), QByteArray("saved\n"));
    QCOMPARE(EntriesOf(dir.path()), QStringList{"list.txt"});
    QCOMPARE(QFileInfo(path).size(), bytes);
}

void TestOutput::stalledEventLoopStillEnds_data()
{
    QTest::addColumn<int>("times");
    QTest::newRow("one SIGTERM, acted on within seconds") << 1;
    QTest::newRow("a second SIGTERM, at once") << 2;
}

void TestOutput::stalledEventLoopStillEnds()
{
    // The helper saves, then its event loop stalls for two minutes, as the window's does on a
    // hung accessibility bus: a request to end is not left waiting for the loop.
    QFETCH(int, times);
    QTemporaryDir dir;
    QProcess process;
    process.start(QStringLiteral(SAVE_HELPER),
                  {dir.filePath("list.txt"), "1000", "--watch", "--stall"});
    QVERIFY(process.waitForStarted());
    QByteArray said;
    while (!said.endsWith("stalled\n") && process.waitForReadyRead(30'000))
        said += process.readAllStandardOutput();
    QCOMPARE(said, QByteArray("saving\nsaved\nstalled\n"));
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    if (times == 2) {
        QVERIFY2(!process.waitForFinished(500), "ended before the loop had its turn");
        ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    }
    // Well within the stall, and for the second signal well within the loop's turn.
    QVERIFY(process.waitForFinished(times == 2 ? 2'500 : 30'000));
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    QCOMPARE(process.exitCode(), SIGTERM);
}

void TestOutput::signalWhileASaveWaitsForItsTurn()
{
    // The helper saves over a file with a second name that this test holds as another writer
    // would; its event loop is stuck in that save. SIGTERM ends it within seconds all the same,
    // since waiting is not writing, and the file is as it was.
    QTemporaryDir dir;
    const QString path = dir.filePath("list.txt");
    const QByteArray native = QFile::encodeName(path);
    SaveTextFile(path, "old\r\n");
    QCOMPARE(::link(native.constData(), QFile::encodeName(dir.filePath("other.txt")).constData()),
             0);
    const int held = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    QCOMPARE(::flock(held, LOCK_EX), 0);
    QProcess process;
    process.start(QStringLiteral(SAVE_HELPER), {path, "1000", "--watch"});
    QVERIFY(process.waitForReadyRead(30'000));
    QCOMPARE(process.readAllStandardOutput(), QByteArray("saving\n"));
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    const bool ended = process.waitForFinished(30'000);
    ::close(held);
    QVERIFY2(ended, "still waiting for its turn 30 s after SIGTERM");
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    QCOMPARE(process.exitCode(), SIGTERM);
    QCOMPARE(ReadAll(path), QByteArray("old\r\n"));
    QCOMPARE(EntriesOf(dir.path()), (QStringList{"list.txt", "other.txt"}));
}

void TestOutput::inPlaceWithAFullTemporaryFolder()
{
    // The temporary folder's disk is full, the target's is not: the text waits in memory.
    QTemporaryDir dir;
    const QString tmp = dir.filePath("tmp");
    SmallFileSystem small(tmp, "64k");
    if (!small.Ok())
        QSKIP("mounting a small file system needs root");
    FillUp(tmp + "/filler");
    const QByteArray savedTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(tmp));
    const QString path = dir.filePath("kept.txt");
    SaveTextFile(path, "old\r\n");
    QCOMPARE(::link(QFile::encodeName(path).constData(),
                    QFile::encodeName(dir.filePath("other.txt")).constData()),
             0);
    const std::string text(1 << 20, 'n');
    QString outcome = QStringLiteral("<written>");
    try {
        SaveTextFile(path, [&](const TextSink& sink) {
            for (std::size_t at = 0; at < text.size(); at += 4096)
                sink(std::string_view(text).substr(at, 4096));
        });
    } catch (const Failure& failure) {
        outcome = FailureText(failure);
    }
    qputenv("TMPDIR", savedTmp);
    if (savedTmp.isNull())
        qunsetenv("TMPDIR");
    QCOMPARE(outcome, QStringLiteral("<written>"));
    QCOMPARE(ReadAll(path), QByteArray::fromStdString(text));
    QCOMPARE(ReadAll(dir.filePath("other.txt")), QByteArray::fromStdString(text));
}

void TestOutput::namesMeanWhatTheKernelSays_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("written"); // empty: nothing may be written
    QTest::newRow("up from a link") << "ld/../z.txt"
                                    << "elsewhere/z.txt";
    QTest::newRow("up from a missing folder") << "missing/../n.txt"
                                              << "";
}

void TestOutput::namesMeanWhatTheKernelSays()
{
    QFETCH(QString, name);
    QFETCH(QString, written);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("elsewhere/deep"));
    QVERIFY(QFile::link("elsewhere/deep", dir.filePath("ld")));
    SaveTextFile(dir.filePath("z.txt"), "keep");
    SaveTextFile(dir.filePath("elsewhere/z.txt"), "other");

    try {
        SaveTextFile(dir.path() + u'/' + name, "new");
        QVERIFY2(!written.isEmpty(), "a name the system refuses was written");
    } catch (const Failure& failure) {
        QVERIFY2(written.isEmpty(), qPrintable(FailureText(failure)));
        QVERIFY(FailureText(failure).endsWith(SystemReason(ENOENT)));
    }
    QCOMPARE(ReadAll(dir.filePath("z.txt")), QByteArray("keep"));
    if (!written.isEmpty())
        QCOMPARE(ReadAll(dir.filePath(written)), QByteArray("new"));
    QCOMPARE(EntriesOf(dir.path()), (QStringList{"elsewhere", "ld", "z.txt"}));
}

void TestOutput::linkToAFileNotYetMade()
{
    QTemporaryDir dir;
    const QString link = dir.filePath("out.txt");
    QVERIFY(QFile::link("tgt.txt", link));

    // Interrupted: the file the link names is not made at all.
    QVERIFY_THROWS_EXCEPTION(Interrupted, SaveTextFile(link, [](const TextSink& sink) {
                                 sink(std::string(100000, 'x'));
                                 throw Interrupted();
                             }));
    QCOMPARE(EntriesOf(dir.path()), QStringList{"out.txt"});

    SaveTextFile(link, "through the link");
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(ReadAll(dir.filePath("tgt.txt")), QByteArray("through the link"));
    QCOMPARE(QFile::permissions(dir.filePath("tgt.txt")) &
                 (QFileDevice::ReadGroup | QFileDevice::ReadOther),
             QFileDevice::Permissions());
}

void TestOutput::nameBytesKept()
{
    QTemporaryDir dir;
    // Not UTF-8: a name on Linux is bytes, whatever they are.
    const std::string name = QFile::encodeName(dir.path()).toStdString() + "/\xff\xfe.txt";
    SaveTextFile(std::filesystem::path(name), "x");
    struct stat st;
    QCOMPARE(::stat(name.c_str(), &st), 0);
    QCOMPARE(st.st_size, off_t(1));
    const std::filesystem::directory_iterator entries(QFile::encodeName(dir.path()).toStdString());
    QCOMPARE(std::distance(std::filesystem::begin(entries), std::filesystem::end(entries)), 1);
}

void TestOutput::saveKeepsWhatTheFileIs()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("list.txt");
    const QString other = dir.filePath("other name.txt");
    SaveTextFile(path, "old");
    QVERIFY(QFile::link(path, dir.filePath("link.txt"))); // a symbolic link
    QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);

    SaveTextFile(path, "new");
    QCOMPARE(ReadAll(other), QByteArray("new")); // the hard link still shares the file
    SaveTextFile(dir.filePath("link.txt"), "through the link");
    QVERIFY(QFileInfo(dir.filePath("link.txt")).isSymLink());
    QCOMPARE(ReadAll(other), QByteArray("through the link"));

    if (::geteuid() == 0) {
        // Another owner and group survive the save.
        const QString theirs = dir.filePath("theirs.txt");
        SaveTextFile(theirs, "old");
        QCOMPARE(::chown(QFile::encodeName(theirs).constData(), 65534, 65534), 0);
        SaveTextFile(theirs, "new");
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(theirs).constData(), &st), 0);
        QCOMPARE(st.st_uid, uid_t(65534));
        QCOMPARE(st.st_gid, gid_t(65534));
        QCOMPARE(ReadAll(theirs), QByteArray("new"));
    }
}

void TestOutput::writableFileInReadOnlyFolder()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("locked");
    const QString path = folder + "/list.txt";
    QVERIFY(QDir().mkpath(folder));
    SaveTextFile(path, "old");
    const QByteArray nativeFolder = QFile::encodeName(folder);
    const QByteArray nativePath = QFile::encodeName(path);
    if (::geteuid() == 0) {
        QCOMPARE(::chown(nativeFolder.constData(), 65534, 65534), 0);
        QCOMPARE(::chown(nativePath.constData(), 65534, 65534), 0);
        QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    }
    QCOMPARE(::chmod(nativeFolder.constData(), 0555), 0);

    const int status = AsOrdinaryUser([&] {
        try {
            SaveTextFile(path, "new");
            return 0;
        } catch (const Failure&) {
            return 1;
        }
    });
    QCOMPARE(status, 0);
    QCOMPARE(ReadAll(path), QByteArray("new"));
    QCOMPARE(EntriesOf(folder), QStringList{"list.txt"});
    ::chmod(nativeFolder.constData(), 0755);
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

void TestOutput::saveKeepsExistingPermissions_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("shared for reading") << 0644;
    // As mv keeps them: the mode is set after the owner, whose change clears these two.
    QTest::newRow("set-user-ID") << 04755;
    QTest::newRow("set-group-ID") << 02750;
    QTest::newRow("sticky") << 01644;
}

void TestOutput::saveKeepsExistingPermissions()
{
    QFETCH(int, mode);
    const QString path = m_dir.filePath(QStringLiteral("shared-%1.txt").arg(mode, 0, 8));
    const QByteArray native = QFile::encodeName(path);
    SaveTextFile(path, "OLD\r\n");
    QCOMPARE(::chmod(native.constData(), static_cast<mode_t>(mode)), 0);
    struct stat before;
    QCOMPARE(::stat(native.constData(), &before), 0);
    SaveTextFile(path, "x");
    struct stat after;
    QCOMPARE(::stat(native.constData(), &after), 0);
    QVERIFY(after.st_ino != before.st_ino); // replaced, not written over
    QCOMPARE(after.st_mode & 07777, static_cast<mode_t>(mode));
    QCOMPARE(ReadAll(path), QByteArray("x"));
}

void TestOutput::saveFailures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("reason");
    QTest::newRow("missing folder") << "missing/deeper/list.txt"
                                    << "" << ENOENT;
    QTest::newRow("file in the folder's place") << "plain/list.txt"
                                                << "file" << ENOTDIR;
    QTest::newRow("read-only folder") << "locked/list.txt"
                                      << "read-only" << EACCES;
    QTest::newRow("a folder") << "folder"
                              << "folder" << EISDIR;
    QTest::newRow("read-only file") << "sealed.txt"
                                    << "read-only file" << EACCES;
    QTest::newRow("name too long") << QString(300, u'д') + ".txt"
                                   << "" << ENAMETOOLONG;
}

void TestOutput::saveFailures()
{
    QFETCH(QString, name);
    QFETCH(QString, setup);
    QFETCH(int, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    const QString folder = QFileInfo(path).path();
    if (setup == "read-only") {
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    } else if (setup == "read-only file") {
        SaveTextFile(path, "old");
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
    } else if (setup == "file") {
        QFile file(folder);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (setup == "folder") {
        QVERIFY(QDir().mkpath(path));
    }
    if (::geteuid() == 0)
        QCOMPARE(::chown(QFile::encodeName(dir.path()).constData(), 65534, 65534), 0);
    QString message;
    const int status = AsOrdinaryUser([&] {
        try {
            SaveTextFile(path, "x");
            return 0;
        } catch (const Failure& failure) {
            const QString expected = QStringLiteral("Cannot create file \"%1\". %2")
                                         .arg(QDir::toNativeSeparators(path), SystemReason(reason));
            return FailureText(failure) == expected ? 1 : 2;
        }
    });
    QCOMPARE(status, 1);
    QVERIFY(!QFileInfo(path).isFile() || ReadAll(path) == "old");
    QVERIFY(!SystemReason(reason).endsWith(u'.'));
}

void TestOutput::fileDropBlock_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("ten characters") << "C:\\pw.txt!";
    QTest::newRow("cyrillic") << "C:\\Пароли.txt";
    // Names no single ANSI code page holds: a narrow list could not carry them at all.
    QTest::newRow("outside Windows-1251") << "C:\\Müller\\файл.txt";
    QTest::newRow("outside the basic plane") << "C:\\🔑.txt";
    QTest::newRow("empty") << "";
}

void TestOutput::fileDropBlock()
{
    QFETCH(QString, name);
    const QByteArray block = FileDropBlock(name);
    QCOMPARE(block.size(), 20 + name.size() * 2 + 4);
    QCOMPARE(qFromLittleEndian<quint32>(block.constData()), 20u);
    for (int offset = 4; offset < 16; ++offset)
        QCOMPARE(block[offset], '\0');                                // drop point and fNC
    QCOMPARE(qFromLittleEndian<quint32>(block.constData() + 16), 1u); // fWide
    QString read(name.size(), Qt::Uninitialized);
    qFromLittleEndian<char16_t>(block.constData() + 20, name.size(), read.data());
    QCOMPARE(read, name);
    QCOMPARE(block.right(4), QByteArray(4, '\0'));
}

void TestOutput::copyFileToClipboard()
{
    const QString path = m_dir.filePath("to copy.txt");
    SaveTextFile(path, "x");
    QGuiApplication::clipboard()->setText("old text");
    CopyFileToClipboard(path, 0);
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
