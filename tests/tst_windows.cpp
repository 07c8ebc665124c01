// Saving, the file drop and trelvix-gen's output made to fail with Windows' own means: read-only
// files, files held open without sharing, names Windows refuses, a clipboard held elsewhere, and a
// full volume (a small tmpfs that build.sh mounts when it runs as root, reached through Wine's Z:).
#include "cp1251.h"
#include "failuretext.h"
#include "filedrop.h"
#include "options.h"
#include "textfile.h"

#include <algorithm>
#include <functional>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <QTest>
#include <thread>
#include <utility>
#include <windows.h>

// After windows.h, whose types it uses.
#include <aclapi.h>
#include <sddl.h>
#include <shellapi.h>

class TestWindows : public QObject
{
    Q_OBJECT

private slots:
    void fileDropOnClipboard_data();
    void fileDropOnClipboard();
    void fileDropReadByAnotherProgram_data();
    void fileDropReadByAnotherProgram();
    void clipboardHeldElsewhere();
    void fileDropHasAnOwner();
    void saveWrites_data();
    void saveWrites();
    void saveFailures_data();
    void saveFailures();
    void saveInPlace_data();
    void saveInPlace();
    void inPlaceWritersTakeTurns_data();
    void inPlaceWritersTakeTurns();
    void killDuringAReplacement();
    void killDuringAnInPlaceCopy_data();
    void killDuringAnInPlaceCopy();
    void replacementKeepsRights_data();
    void replacementKeepsRights();
    void saveToAFullVolume_data();
    void saveToAFullVolume();
    void generatorOutput_data();
    void generatorOutput();
    void generatorInterrupted();
    void generatorOutputNames_data();
    void generatorOutputNames();
    void generatorMessageInOneWrite();
    void generatorMessageOnAConsole();
    void consoleCodePageKept_data();
    void consoleCodePageKept();
    void programsDescribeThemselves_data();
    void programsDescribeThemselves();

private:
    QTemporaryDir m_dir;
};

namespace {

std::wstring Wide(const QString& path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

// Starts trelvix-gen with `arguments`, its standard output and error on `output` where given (an
// inheritable handle), as the system starts any program.
bool StartGenerator(const std::wstring& arguments, DWORD flags, PROCESS_INFORMATION& process,
                    HANDLE output = nullptr)
{
    std::wstring command = L"\"" + Wide(QStringLiteral(TRELVIX_GEN_PATH)) + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (output) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = output;
        startup.hStdError = output;
    }
    return CreateProcessW(nullptr, command.data(), nullptr, nullptr, output != nullptr, flags,
                          nullptr, nullptr, &startup, &process);
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// A window of the test's own to own what it puts on the clipboard, as the main window does.
quintptr OwnerWindow()
{
    static const HWND window = CreateWindowExW(0, L"STATIC", L"owner", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                               nullptr, nullptr, nullptr);
    return reinterpret_cast<quintptr>(window);
}

// What the clipboard's CF_HDROP block holds, byte for byte, and the name the shell reads from it.
struct FileDrop
{
    QByteArray Block;
    QString Name;
};

FileDrop ClipboardFileDrop()
{
    FileDrop drop;
    if (!OpenClipboard(nullptr))
        return drop;
    if (HANDLE data = GetClipboardData(CF_HDROP)) {
        const auto* bytes = static_cast<const char*>(GlobalLock(data));
        drop.Block = QByteArray(bytes, static_cast<qsizetype>(GlobalSize(data)));
        GlobalUnlock(data);
        wchar_t name[4 * MAX_PATH] = {};
        if (DragQueryFileW(static_cast<HDROP>(data), 0, name, 4 * MAX_PATH))
            drop.Name = QString::fromWCharArray(name);
    }
    CloseClipboard();
    return drop;
}

void PutTextOnClipboard(const char* text)
{
    if (!OpenClipboard(nullptr))
        return;
    EmptyClipboard();
    const std::size_t size = std::strlen(text) + 1;
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
    std::memcpy(GlobalLock(memory), text, size);
    GlobalUnlock(memory);
    SetClipboardData(CF_TEXT, memory);
    CloseClipboard();
}

QString ClipboardText()
{
    QString text;
    if (!OpenClipboard(nullptr))
        return text;
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        text = QString::fromLatin1(static_cast<const char*>(GlobalLock(data)));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

// The \\?\ form, which reaches any depth.
std::wstring Literal(const QString& path)
{
    return L"\\\\?\\" + Wide(QFileInfo(path).absoluteFilePath());
}

bool MakeFolders(const QString& folder)
{
    const QString native = QDir::toNativeSeparators(folder);
    for (qsizetype at = native.indexOf('\\', 3); at != -1; at = native.indexOf('\\', at + 1))
        CreateDirectoryW(Literal(native.left(at)).c_str(), nullptr);
    return CreateDirectoryW(Literal(native).c_str(), nullptr) ||
           GetLastError() == ERROR_ALREADY_EXISTS;
}

bool RemoveTree(const std::wstring& folder)
{
    WIN32_FIND_DATAW entry;
    const HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = entry.cFileName;
            if (name == L"." || name == L"..")
                continue;
            const std::wstring full = folder + L"\\" + name;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(full);
            else
                DeleteFileW(full.c_str());
        } while (FindNextFileW(find, &entry));
        FindClose(find);
    }
    return RemoveDirectoryW(folder.c_str());
}

// Temporary files of a save: only Windows' own listing sees hidden files for sure.
QStringList LeftOvers(const QString& folder)
{
    QStringList names;
    WIN32_FIND_DATAW entry;
    const HANDLE find = FindFirstFileW((Literal(folder) + L"\\.trelvix-*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do
        names << QString::fromWCharArray(entry.cFileName);
    while (FindNextFileW(find, &entry));
    FindClose(find);
    return names;
}

// A file of `size` bytes of `fill`.
bool WriteFileOf(const QString& path, qsizetype size, char fill)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(QByteArray(size, fill)) == size;
}

// Takes what room is left on the volume `folder` is on, down to the last byte.
void FillVolume(const QString& folder)
{
    const HANDLE file = CreateFileW(Wide(folder + "/filler").c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    const std::string chunk(1 << 16, 'f');
    for (DWORD size : {DWORD(1 << 16), DWORD(4096), DWORD(512), DWORD(1)}) {
        DWORD written = 0;
        while (WriteFile(file, chunk.data(), size, &written, nullptr) && written == size)
            ;
    }
    CloseHandle(file);
}

// The file's list of rights in SDDL, as the system reads it back.
QString Rights(const QString& path)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(Wide(path).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                              nullptr, nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
        return QStringLiteral("<unreadable>");
    wchar_t* text = nullptr;
    QString rights = QStringLiteral("<unconvertible>");
    if (ConvertSecurityDescriptorToStringSecurityDescriptorW(
            descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr)) {
        rights = QString::fromWCharArray(text);
        LocalFree(text);
    }
    LocalFree(descriptor);
    return rights;
}

// The account the test runs as, in SDDL's S-1-5-… form.
QString UserSid()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return {};
    alignas(TOKEN_USER) unsigned char buffer[SECURITY_MAX_SID_SIZE + sizeof(TOKEN_USER)];
    DWORD size = 0;
    wchar_t* text = nullptr;
    QString sid;
    if (GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size) &&
        ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &text)) {
        sid = QString::fromWCharArray(text);
        LocalFree(text);
    }
    CloseHandle(token);
    return sid;
}

// Makes a folder one whose files everyone may read, as an ordinary folder is (a temporary one is
// its owner's only).
bool LetEveryoneRead(const QString& folder)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    PACL dacl = nullptr;
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    const std::wstring sddl = L"D:(A;OICI;FA;;;" + UserSid().toStdWString() + L")(A;OICI;FR;;;WD)";
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                              &descriptor, nullptr))
        return false;
    std::wstring name = Wide(folder);
    const bool set = GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted) &&
                     SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                           nullptr, nullptr, dacl, nullptr) == ERROR_SUCCESS;
    LocalFree(descriptor);
    return set;
}

// A file of a few bytes made with the rights `sddl` gives it.
bool MakeFileWithRights(const QString& path, const QString& sddl)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(
            sddl.toStdWString().c_str(), SDDL_REVISION_1, &descriptor, nullptr))
        return false;
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    const HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, &attributes, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    LocalFree(descriptor);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, "old\r\n", 5, &written, nullptr) && written == 5;
    return CloseHandle(file) && ok;
}

// The application manifest built into a program, as Windows reads it when the program starts.
QByteArray Manifest(const QString& program)
{
    const HMODULE module =
        LoadLibraryExW(Wide(program).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE);
    if (!module)
        return "<not loadable>";
    QByteArray manifest;
    if (HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)))
        if (HGLOBAL data = LoadResource(module, found))
            manifest = QByteArray(static_cast<const char*>(LockResource(data)),
                                  static_cast<qsizetype>(SizeofResource(module, found)));
    FreeLibrary(module);
    return manifest;
}

// One string of a program's version resource, in the language and code page it declares.
QString VersionString(const QString& program, const wchar_t* name)
{
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(Wide(program).c_str(), &ignored);
    if (size == 0)
        return QStringLiteral("<no version resource>");
    std::vector<char> block(size);
    if (!GetFileVersionInfoW(Wide(program).c_str(), 0, size, block.data()))
        return QStringLiteral("<unreadable>");
    struct Translation
    {
        WORD Language;
        WORD CodePage;
    }* translation = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                        reinterpret_cast<void**>(&translation), &length) ||
        length < sizeof *translation)
        return QStringLiteral("<no translation>");
    wchar_t path[64];
    swprintf(path, 64, L"\\StringFileInfo\\%04x%04x\\%ls", translation->Language,
             translation->CodePage, name);
    wchar_t* value = nullptr;
    if (!VerQueryValueW(block.data(), path, reinterpret_cast<void**>(&value), &length))
        return QStringLiteral("<missing>");
    return QString::fromWCharArray(value);
}

} // namespace

void TestWindows::fileDropOnClipboard_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("native");
    QTest::newRow("short name") << "C:\\list.txt"
                                << "C:\\list.txt";
    QTest::newRow("cyrillic name") << "C:\\Пароли\\список ёЁ.txt"
                                   << "C:\\Пароли\\список ёЁ.txt";
    QTest::newRow("name with spaces") << "C:\\My lists\\new list 1.txt"
                                      << "C:\\My lists\\new list 1.txt";
    QTest::newRow("Qt's forward slashes") << "C:/lists/a.txt"
                                          << "C:\\lists\\a.txt";
    // A wide list has no MAX_PATH of its own: a name past it reads back whole.
    const QString longest = "C:\\" + QString(MAX_PATH + 40, QLatin1Char('n'));
    QTest::newRow("a path past MAX_PATH") << longest << longest;
    QTest::newRow("a name outside every ANSI code page") << "C:\\Müller\\файл 🔑.txt"
                                                         << "C:\\Müller\\файл 🔑.txt";
}

void TestWindows::fileDropOnClipboard()
{
    QFETCH(QString, fileName);
    QFETCH(QString, native);
    PutTextOnClipboard("before");
    CopyFileToClipboard(fileName, OwnerWindow());

    QByteArray expected(20 + native.size() * 2 + 4, '\0');
    qToLittleEndian<quint32>(20, expected.data());     // the list's offset; point and fNC zero
    qToLittleEndian<quint32>(1, expected.data() + 16); // fWide
    qToLittleEndian<char16_t>(native.utf16(), native.size(), expected.data() + 20);
    const FileDrop drop = ClipboardFileDrop();
    QCOMPARE(drop.Block.left(expected.size()), expected);
    // The shell reads a wide list the same whatever the system's code page.
    QCOMPARE(drop.Name, native);
    // The file replaces whatever the clipboard held.
    QCOMPARE(ClipboardText(), QString());
}

void TestWindows::fileDropReadByAnotherProgram_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("Russian") << "Папка";
    QTest::newRow("outside Windows-1251") << "Müller";
}

void TestWindows::fileDropReadByAnotherProgram()
{
    // Another program, in a process of its own, reads the name back and opens the file: under
    // code-page.sh, with the system's ANSI code page set as on a Russian or a Western Windows.
    QFETCH(QString, folder);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(folder));
    const QString path = dir.filePath(folder + QStringLiteral("/файл.txt"));
    SaveTextFile(path, "list\r\n");
    CopyFileToClipboard(path, OwnerWindow());

    QProcess reader;
    reader.start(QStringLiteral(TRELVIX_DROPREADER_PATH), {});
    QVERIFY(reader.waitForFinished(60000));
    QCOMPARE(reader.exitCode(), 0);
    const QList<QByteArray> lines = reader.readAllStandardOutput().split('\n');
    QCOMPARE(lines.size(), 4);
    const QByteArray codePage = qgetenv("TRELVIX_CODE_PAGE");
    if (!codePage.isEmpty())
        QCOMPARE(lines[0], codePage); // the reader really ran in the code page asked for
    QCOMPARE(QString::fromUtf8(lines[1]), QDir::toNativeSeparators(path));
    QCOMPARE(lines[2], QByteArray("1"));
}

void TestWindows::clipboardHeldElsewhere()
{
    PutTextOnClipboard("kept");
    bool opened = false;
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE held = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Another thread's window holds the clipboard open, as another program's would.
    std::thread holder([&] {
        HWND window = CreateWindowExW(0, L"STATIC", L"holder", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                      nullptr, nullptr);
        opened = OpenClipboard(window);
        SetEvent(held);
        WaitForSingleObject(release, INFINITE);
        if (opened)
            CloseClipboard();
        DestroyWindow(window);
    });
    WaitForSingleObject(held, INFINITE);
    QString message;
    try {
        CopyFileToClipboard(QStringLiteral("C:\\list.txt"), OwnerWindow());
    } catch (const Failure& failure) {
        message = FailureText(failure);
    }
    SetEvent(release);
    holder.join();
    CloseHandle(release);
    CloseHandle(held);
    QVERIFY(opened);
    QCOMPARE(message, QStringLiteral("Cannot open clipboard"));
    QCOMPARE(ClipboardText(), QStringLiteral("kept"));
}

void TestWindows::fileDropHasAnOwner()
{
    // Windows documents that SetClipboardData fails once EmptyClipboard has left the clipboard
    // without an owner; the window that opened it owns it.
    CopyFileToClipboard(QStringLiteral("C:\\list.txt"), OwnerWindow());
    QCOMPARE(reinterpret_cast<quintptr>(GetClipboardOwner()), OwnerWindow());
}

void TestWindows::saveWrites_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<DWORD>("oldAttributes"); // 0: no old file
    QTest::newRow("new file") << "new.txt" << DWORD(0);
    QTest::newRow("cyrillic name") << "Пароли ёЁ.txt" << DWORD(0);
    QTest::newRow("replaces an old file") << "old.txt" << DWORD(FILE_ATTRIBUTE_NORMAL);
    QTest::newRow("keeps a hidden file hidden") << "hidden.txt" << DWORD(FILE_ATTRIBUTE_HIDDEN);
    // Past MAX_PATH only the \\?\ form of the name reaches the file.
    QString deep;
    for (int i = 0; i < 6; ++i)
        deep += QString(50, QLatin1Char('d' + i)) + QLatin1Char('/');
    QTest::newRow("path past MAX_PATH") << deep + "list.txt" << DWORD(0);
}

void TestWindows::saveWrites()
{
    QFETCH(QString, name);
    QFETCH(DWORD, oldAttributes);
    QTemporaryDir dir;
    const QString path = dir.path() + "/" + name;
    const QString folder = QFileInfo(path).absolutePath();
    QVERIFY(MakeFolders(folder));
    if (oldAttributes) {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old\r\n") == 5);
        old.close();
        QVERIFY(SetFileAttributesW(Wide(path).c_str(), oldAttributes));
    }
    const std::string bytes = "ab\xC0\xFF\r\ncd\r\n";
    SaveTextFile(path, bytes);

    const HANDLE file = CreateFileW(Literal(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    QVERIFY(file != INVALID_HANDLE_VALUE);
    char read[64];
    DWORD got = 0;
    ReadFile(file, read, sizeof read, &got, nullptr);
    CloseHandle(file);
    QCOMPARE(QByteArray(read, static_cast<qsizetype>(got)), QByteArray::fromStdString(bytes));
    const DWORD attributes = GetFileAttributesW(Literal(path).c_str());
    QCOMPARE(bool(attributes & FILE_ATTRIBUTE_HIDDEN), bool(oldAttributes & FILE_ATTRIBUTE_HIDDEN));
    QCOMPARE(LeftOvers(folder), QStringList());
    // A folder this deep is past what QTemporaryDir can remove.
    QVERIFY(RemoveTree(Literal(dir.path())));
}

enum class Obstacle
{
    None,
    ReadOnly,
    Locked,
};
Q_DECLARE_METATYPE(Obstacle)

void TestWindows::saveFailures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("oldFile");
    QTest::addColumn<Obstacle>("obstacle");
    QTest::newRow("read-only file") << "ro.txt" << true << Obstacle::ReadOnly;
    QTest::newRow("file held open without sharing") << "held.txt" << true << Obstacle::Locked;
    QTest::newRow("missing folder") << "missing/list.txt" << false << Obstacle::None;
    QTest::newRow("a folder") << "folder" << false << Obstacle::None;
    QTest::newRow("device name") << "con" << false << Obstacle::None;
    QTest::newRow("device name with extension") << "nul.txt" << false << Obstacle::None;
    QTest::newRow("device name with a superscript digit") << "COM¹" << false << Obstacle::None;
    QTest::newRow("device name with a superscript and extension")
        << "lpt³.txt" << false << Obstacle::None;
    QTest::newRow("device name numbered 0") << "Com0.txt" << false << Obstacle::None;
    QTest::newRow("name Windows refuses") << "a?b" << false << Obstacle::None;
    // Windows would write "dot" and "sp": a file the user did not name.
    QTest::newRow("name ending in a dot") << "dot." << false << Obstacle::None;
    QTest::newRow("name ending in a space") << "sp " << false << Obstacle::None;
    QTest::newRow("name ending in dots and spaces") << "list. ." << false << Obstacle::None;
}

void TestWindows::saveFailures()
{
    QFETCH(QString, name);
    QFETCH(bool, oldFile);
    QFETCH(Obstacle, obstacle);
    const QString folder = m_dir.filePath("failures");
    QVERIFY(QDir().mkpath(folder + "/folder"));
    const QString path = folder + "/" + name;
    const QByteArray old = "old list\r\n";
    if (oldFile) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(old) == old.size());
    }
    if (obstacle == Obstacle::ReadOnly)
        QVERIFY(SetFileAttributesW(Wide(path).c_str(), FILE_ATTRIBUTE_READONLY));
    HANDLE holder = INVALID_HANDLE_VALUE;
    if (obstacle == Obstacle::Locked) {
        holder =
            CreateFileW(Wide(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        QVERIFY(holder != INVALID_HANDLE_VALUE);
    }

    QString message;
    try {
        SaveTextFile(path, std::string_view("new list\r\n"));
    } catch (const Failure& failure) {
        message = FailureText(failure);
    }
    if (holder != INVALID_HANDLE_VALUE)
        CloseHandle(holder);
    const QString prefix = "Cannot create file \"" +
                           QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()) + "\". ";
    QVERIFY2(message.startsWith(prefix) && message.size() > prefix.size(), qPrintable(message));
    if (oldFile) {
        SetFileAttributesW(Wide(path).c_str(), FILE_ATTRIBUTE_NORMAL);
        QCOMPARE(ReadAll(path), old);
        QFile::remove(path);
    }
    QCOMPARE(LeftOvers(folder), QStringList());
}

void TestWindows::saveInPlace_data()
{
    QTest::addColumn<qsizetype>("oldSize");
    QTest::addColumn<qsizetype>("newSize");
    QTest::newRow("longer than the old text") << qsizetype(10) << qsizetype(3 << 20);
    QTest::newRow("shorter than the old text") << qsizetype(3 << 20) << qsizetype(10);
}

// A file with a second name is written where it is, so that both names keep showing it.
void TestWindows::saveInPlace()
{
    QFETCH(qsizetype, oldSize);
    QFETCH(qsizetype, newSize);
    const QString folder = m_dir.filePath("inplace");
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + "/list.txt";
    const QString other = folder + "/other name.txt";
    QVERIFY(WriteFileOf(path, oldSize, 'o'));
    QVERIFY(CreateHardLinkW(Wide(other).c_str(), Wide(path).c_str(), nullptr));

    const std::string text(static_cast<std::size_t>(newSize), 'n');
    SaveTextFile(path, text);
    QCOMPARE(ReadAll(path), QByteArray::fromStdString(text));
    QCOMPARE(ReadAll(other), QByteArray::fromStdString(text));
    QCOMPARE(LeftOvers(folder), QStringList());
    QFile::remove(path);
    QFile::remove(other);
}

void TestWindows::inPlaceWritersTakeTurns_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("the other writer lets go") << false;
    QTest::newRow("the wait is cancelled") << true;
}

// A file with a second name held by another in-place save (its lock, on a handle of its own that
// shares the file, as a second run of the program holds it): the save waits and says so, is not
// counted as writing meanwhile, and ends when the other lets go, or leaves the file untouched when
// the wait is cancelled.
void TestWindows::inPlaceWritersTakeTurns()
{
    QFETCH(bool, cancel);
    QTemporaryDir dir;
    const QString path = dir.filePath("list.txt");
    QVERIFY(WriteFileOf(path, 5, 'o'));
    QVERIFY(CreateHardLinkW(Wide(dir.filePath("other.txt")).c_str(), Wide(path).c_str(), nullptr));
    HANDLE held = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    QVERIFY(held != INVALID_HANDLE_VALUE);
    OVERLAPPED at{};
    at.OffsetHigh = 0x7fffffff;
    QVERIFY(LockFileEx(held, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at));
    QStringList told;
    int asked = 0;
    bool writingWhileAsked = false;
    struct Cancelled
    {
    };
    const SaveWait previous = SetSaveWait({[&](const QString& name) { told << name; },
                                           [&] {
                                               writingWhileAsked |= SaveWriting();
                                               if (++asked < 3)
                                                   return;
                                               if (cancel)
                                                   throw Cancelled();
                                               CloseHandle(std::exchange(held, nullptr));
                                           }});
    bool cancelled = false;
    try {
        SaveTextFile(path, std::string_view("new\r\n"));
    } catch (const Cancelled&) {
        cancelled = true;
    }
    SetSaveWait(previous);
    if (held)
        CloseHandle(held);
    QCOMPARE(told, QStringList{QDir::toNativeSeparators(path)});
    QCOMPARE(asked, 3);
    QVERIFY(!writingWhileAsked);
    QCOMPARE(cancelled, cancel);
    QCOMPARE(ReadAll(path), cancel ? QByteArray("ooooo") : QByteArray("new\r\n"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"list.txt", "other.txt"}));
}

// trelvix-gen is ended outright (TerminateProcess) while it writes the new list beside the old:
// the old file is whole and nothing of the new passwords is left beside it.
void TestWindows::killDuringAReplacement()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("list.txt");
    SaveTextFile(path, std::string_view("old\r\n"));
    PROCESS_INFORMATION process{};
    QVERIFY(StartGenerator(L"-n 3000000 -o \"" + Wide(path) + L"\"", CREATE_NO_WINDOW, process));
    // Ended once the file being made holds passwords.
    bool writing = false;
    while (!writing && WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) {
        WIN32_FIND_DATAW entry;
        const HANDLE find = FindFirstFileW((Literal(dir.path()) + L"\\.trelvix-*").c_str(), &entry);
        if (find != INVALID_HANDLE_VALUE) {
            writing = entry.nFileSizeLow > 0 || entry.nFileSizeHigh > 0;
            FindClose(find);
        }
    }
    TerminateProcess(process.hProcess, 9);
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    QVERIFY2(writing, "the save was over before it could be ended");
    QCOMPARE(ReadAll(path), QByteArray("old\r\n"));
    QCOMPARE(LeftOvers(dir.path()), QStringList());
}

void TestWindows::killDuringAnInPlaceCopy_data()
{
    QTest::addColumn<QString>("oldRights");   // USER stands for the test's account
    QTest::addColumn<bool>("folderReadable"); // by everyone, for what it holds
    QTest::newRow("a file only its owner may open") << "D:P(A;;FA;;;USER)" << false;
    QTest::newRow("a file everyone may read") << "D:P(A;;FA;;;USER)(A;;FR;;;WD)" << false;
    // What the folder would hand down must not reach the backup of a file that keeps it out.
    QTest::newRow("an owner's file in a folder everyone may read") << "D:P(A;;FA;;;USER)" << true;
}

// trelvix-gen writes a file with a second name in place and is ended outright (TerminateProcess)
// at the first byte of the file it changes: the old text is whole beside it, under the name the
// next save looks for, with the file's rights; the next save removes it.
void TestWindows::killDuringAnInPlaceCopy()
{
    QFETCH(QString, oldRights);
    QFETCH(bool, folderReadable);
    QTemporaryDir dir;
    if (folderReadable)
        QVERIFY(LetEveryoneRead(dir.path()));
    const QString path = dir.filePath("list.txt");
    const QString backup = dir.filePath(".list.txt.trelvix-backup");
    const QString rights = QString(oldRights).replace("USER", UserSid());
    QVERIFY(MakeFileWithRights(path, rights)); // "old\r\n"
    QVERIFY(CreateHardLinkW(Wide(dir.filePath("other.txt")).c_str(), Wide(path).c_str(), nullptr));
    // No 'o' in these passwords: the old text's first byte changes at the first byte copied.
    const std::wstring arguments = L"-n 3000000 --no-lower --no-symbols -o \"" + Wide(path) + L"\"";
    bool stopped = false;
    for (int attempt = 0; attempt < 10 && !stopped; ++attempt) {
        PROCESS_INFORMATION process{};
        QVERIFY(StartGenerator(arguments, CREATE_NO_WINDOW, process));
        const HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        char first = 'o';
        while (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) {
            LARGE_INTEGER start{};
            DWORD got = 0;
            SetFilePointerEx(file, start, nullptr, FILE_BEGIN);
            if (ReadFile(file, &first, 1, &got, nullptr) && got == 1 && first != 'o')
                break;
        }
        TerminateProcess(process.hProcess, 9);
        WaitForSingleObject(process.hProcess, INFINITE);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        CloseHandle(file);
        stopped = QFile::exists(backup);
        if (!stopped) // over before it could be stopped: again
            SaveTextFile(path, std::string_view("old\r\n"));
    }
    if (!stopped)
        QSKIP("the copy was always over before it could be stopped");
    QCOMPARE(ReadAll(backup), QByteArray("old\r\n"));
    QCOMPARE(Rights(backup), Rights(path));
    QVERIFY(GetFileAttributesW(Wide(backup).c_str()) & FILE_ATTRIBUTE_HIDDEN);

    SaveTextFile(path, std::string_view("new\r\n"));
    QCOMPARE(ReadAll(path), QByteArray("new\r\n"));
    QVERIFY(!QFile::exists(backup));
}

void TestWindows::replacementKeepsRights_data()
{
    QTest::addColumn<QString>("oldRights");   // USER stands for the test's account; empty: saved
    QTest::addColumn<bool>("folderReadable"); // by everyone, for what it holds
    QTest::newRow("a list saved over its own first save") << QString() << false;
    QTest::newRow("a file only its owner may open") << "D:P(A;;FA;;;USER)" << false;
    QTest::newRow("a file everyone may read") << "D:P(A;;FA;;;USER)(A;;FR;;;WD)" << false;
    // A list that reads back as inheriting (Wine reads every list so) would take the folder's
    // entries with its own.
    QTest::newRow("a first save, in a folder everyone may read") << QString() << true;
    QTest::newRow("an owner's file, in a folder everyone may read") << "D:P(A;;FA;;;USER)" << true;
}

// Replacing a list gives the new one the rights the old one had, neither the folder's (which may
// let others read) nor fewer.
void TestWindows::replacementKeepsRights()
{
    QFETCH(QString, oldRights);
    QFETCH(bool, folderReadable);
    QTemporaryDir dir;
    if (folderReadable)
        QVERIFY(LetEveryoneRead(dir.path()));
    const QString path = dir.filePath("list.txt");
    if (oldRights.isEmpty())
        SaveTextFile(path, std::string_view("first\r\n"));
    else
        QVERIFY(MakeFileWithRights(path, QString(oldRights).replace("USER", UserSid())));
    const QString before = Rights(path);
    QVERIFY(before.startsWith("D:"));
    if (folderReadable)
        QVERIFY2(!before.contains(";WD)"), qPrintable(before)); // the first save is the owner's

    for (const char* text : {"second\r\n", "third\r\n"}) {
        SaveTextFile(path, std::string_view(text));
        QCOMPARE(ReadAll(path), QByteArray(text));
        QCOMPARE(Rights(path), before);
    }
    QCOMPARE(LeftOvers(dir.path()), QStringList());
}

void TestWindows::saveToAFullVolume_data()
{
    QTest::addColumn<bool>("secondName");
    QTest::newRow("replaced through a temporary file") << false;
    QTest::newRow("written in place") << true;
}

void TestWindows::saveToAFullVolume()
{
    QFETCH(bool, secondName);
    const QString volume = qEnvironmentVariable("TRELVIX_SMALL_VOLUME");
    if (volume.isEmpty())
        QSKIP("no small volume to fill: platform/windows/build.sh mounts one when run as root");
    const QString folder = "Z:" + volume;
    const QString path = folder + "/list.txt";
    const QString other = folder + "/other name.txt";
    const QByteArray old(6000, 'o');
    QVERIFY(WriteFileOf(path, old.size(), 'o'));
    if (secondName)
        QVERIFY(CreateHardLinkW(Wide(other).c_str(), Wide(path).c_str(), nullptr));
    FillVolume(folder);

    QString message;
    try {
        SaveTextFile(path, std::string(1 << 20, 'n'));
    } catch (const Failure& failure) {
        message = FailureText(failure);
    }
    QFile::remove(folder + "/filler");
    QCOMPARE(message, QStringLiteral("Stream write error"));
    QCOMPARE(ReadAll(path), old);
    if (secondName)
        QCOMPARE(ReadAll(other), old);
    QCOMPARE(LeftOvers(folder), QStringList());
    QFile::remove(path);
    QFile::remove(other);
}

void TestWindows::generatorOutput_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("lineEnd");
    QTest::newRow("LF unless asked") << QStringList{"-n", "1000", "-l", "16"} << QByteArray("\n");
    QTest::newRow("CR LF with -w")
        << QStringList{"-n", "1000", "-l", "16", "-w"} << QByteArray("\r\n");
}

void TestWindows::generatorOutput()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, lineEnd);
    QProcess program;
    program.start(QStringLiteral(TRELVIX_GEN_PATH), arguments);
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitCode(), 0);
    const QByteArray out = program.readAllStandardOutput();
    const QList<QByteArray> lines = out.split('\n');
    QCOMPARE(lines.size(), 1001);
    QVERIFY(lines.last().isEmpty());
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        QCOMPARE(lines[i].size() + 1, 16 + lineEnd.size());
}

// Ctrl+C in the console of a run that writes a file ends it with the old file kept and nothing
// left beside it.
void TestWindows::generatorInterrupted()
{
    const QString folder = m_dir.filePath("interrupted");
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + "/list.txt";
    const QByteArray old = "old list\r\n";
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(old) == old.size());
    }
    PROCESS_INFORMATION process{};
    // In a console of its own, which this process then joins to press Ctrl+C there.
    QVERIFY(StartGenerator(L"-n 50000000 -l 32 -o \"" + Wide(path) + L"\"", CREATE_NEW_CONSOLE,
                           process));
    // Once its temporary file is there, the run is writing.
    for (int i = 0; i < 300 && LeftOvers(folder).isEmpty(); ++i)
        Sleep(20);
    const bool writing = !LeftOvers(folder).isEmpty();
    FreeConsole();
    const bool attached = AttachConsole(process.dwProcessId);
    SetConsoleCtrlHandler(nullptr, TRUE); // Ctrl+C does not end this process
    const bool sent = attached && GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    const bool ended = WaitForSingleObject(process.hProcess, 20000) == WAIT_OBJECT_0;
    DWORD exitCode = 0;
    if (!ended)
        TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // The console the run left, which this process still holds: its code page as it was made.
    const UINT codePage = GetConsoleOutputCP();
    FreeConsole();
    QCOMPARE(codePage, GetOEMCP());
    if (!ended)
        for (const QString& name : LeftOvers(folder))
            DeleteFileW(Wide(folder + "/" + name).c_str());
    QVERIFY(writing);
    QVERIFY(sent);
    QVERIFY2(ended, "the run went on after Ctrl+C");
    QCOMPARE(exitCode, DWORD(STATUS_CONTROL_C_EXIT));
    QCOMPARE(ReadAll(path), old);
    QCOMPARE(LeftOvers(folder), QStringList());
}

void TestWindows::generatorOutputNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("exitCode");
    // As Windows documents its reserved names, NUL with any extension, in any folder, is the null
    // device: a Windows user's /dev/null.
    QTest::newRow("the null device") << "NUL" << 0;
    QTest::newRow("the null device with an extension") << "nul.txt" << 0;
    QTest::newRow("the null device in a folder") << "folder\\Nul" << 0;
    // Any other device would take the passwords somewhere.
    QTest::newRow("another device") << "con" << 1;
    QTest::newRow("a name ending in a dot") << "dot." << 1;
    QTest::newRow("a name ending in a space") << "sp " << 1;
}

void TestWindows::generatorOutputNames()
{
    QFETCH(QString, name);
    QFETCH(int, exitCode);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("folder"));
    QProcess program;
    program.setWorkingDirectory(dir.path());
    program.start(QStringLiteral(TRELVIX_GEN_PATH), {"-n", "1000", "-o", name});
    QVERIFY(program.waitForFinished(60000));
    const QByteArray errors = program.readAllStandardError();
    QCOMPARE(program.exitCode(), exitCode);
    QCOMPARE(program.readAllStandardOutput(), QByteArray());
    if (exitCode == 0)
        QCOMPARE(errors, QByteArray());
    else
        QVERIFY2(errors.startsWith("trelvix-gen: Cannot create file"), errors.constData());
    // Nothing is made, under the name or under what Windows would make of it.
    QCOMPARE(QDir(dir.path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{"folder"});
    QCOMPARE(QDir(dir.filePath("folder"))
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList());
}

namespace {

// What trelvix-gen.exe writes for an unknown option, in the user's language.
QString UnknownOptionLine()
{
    return "trelvix-gen: " + ParseCommandLine(QStringList{"--colour"}).Error;
}

} // namespace

// A reader that takes what comes as it comes (a pipe's other end, a log) gets each message in one
// piece, never a character cut in two: a message-mode pipe keeps each write apart to show it.
void TestWindows::generatorMessageInOneWrite()
{
    const std::wstring name =
        L"\\\\.\\pipe\\trelvix-messages-" + std::to_wstring(GetCurrentProcessId());
    const HANDLE reader = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_INBOUND,
                                           PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1,
                                           0, 1 << 16, 0, nullptr);
    QVERIFY(reader != INVALID_HANDLE_VALUE);
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    const HANDLE writer = CreateFileW(name.c_str(), GENERIC_WRITE, 0, &inherited, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    QVERIFY(writer != INVALID_HANDLE_VALUE);
    PROCESS_INFORMATION process{};
    const bool started = StartGenerator(L"--colour", CREATE_NO_WINDOW, process, writer);
    CloseHandle(writer);
    // Each write the run made, until it ends and the pipe breaks.
    QList<QByteArray> writes;
    if (started) {
        char buffer[1 << 16];
        DWORD got = 0;
        while (ReadFile(reader, buffer, sizeof buffer, &got, nullptr))
            writes << QByteArray(buffer, got);
        WaitForSingleObject(process.hProcess, 20000);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(reader);
    QVERIFY(started);
    // The lines as the C library's text mode has always ended them.
    QCOMPARE(writes, QList<QByteArray>{(UnknownOptionLine() + "\r\n").toUtf8()});
}

// On a console the message reads as written, whatever the console's code page: the run shares a
// console of this process's own, whose screen this process then reads back.
void TestWindows::generatorMessageOnAConsole()
{
    FreeConsole();
    QVERIFY(AllocConsole());
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    const HANDLE screen =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inherited, OPEN_EXISTING, 0, nullptr);
    PROCESS_INFORMATION process{};
    const bool started =
        screen != INVALID_HANDLE_VALUE && StartGenerator(L"--colour", 0, process, screen);
    QString shown;
    if (started) {
        WaitForSingleObject(process.hProcess, 20000);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        CONSOLE_SCREEN_BUFFER_INFO info{};
        GetConsoleScreenBufferInfo(screen, &info);
        std::wstring cells(static_cast<std::size_t>(info.dwSize.X) * (info.dwCursorPosition.Y + 1),
                           L' ');
        DWORD read = 0;
        ReadConsoleOutputCharacterW(screen, cells.data(), static_cast<DWORD>(cells.size()), {0, 0},
                                    &read);
        shown = QString::fromStdWString(cells.substr(0, read));
    }
    if (screen != INVALID_HANDLE_VALUE)
        CloseHandle(screen);
    FreeConsole();
    QVERIFY(started);
    QVERIFY2(shown.contains(UnknownOptionLine()), qPrintable(shown.simplified()));
}

void TestWindows::consoleCodePageKept_data()
{
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<DWORD>("exitCode");
    QTest::newRow("a run") << "-n 3" << DWORD(0);
    QTest::newRow("a usage error") << "--colour" << DWORD(2);
}

void TestWindows::consoleCodePageKept()
{
    // trelvix-gen.exe writes UTF-8 to the console and gives the console back with the code page
    // it found there: the run shares a console of this process's own.
    QFETCH(QString, arguments);
    QFETCH(DWORD, exitCode);
    FreeConsole();
    QVERIFY(AllocConsole());
    const UINT before = GetConsoleOutputCP();
    PROCESS_INFORMATION process{};
    const bool started = StartGenerator(Wide(arguments), 0, process);
    DWORD code = 0;
    if (started) {
        WaitForSingleObject(process.hProcess, 20000);
        GetExitCodeProcess(process.hProcess, &code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    const UINT after = GetConsoleOutputCP();
    FreeConsole();
    QVERIFY(started);
    QCOMPARE(code, exitCode);
    QVERIFY(before != CP_UTF8);
    QCOMPARE(after, before);
}

void TestWindows::programsDescribeThemselves_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("window");
    QTest::newRow("trelvix.exe") << TRELVIX_PATH << "Trelvix+" << true;
    QTest::newRow("trelvix-gen.exe")
        << TRELVIX_GEN_PATH << "Trelvix+: генератор паролей для командной строки" << false;
}

// What Windows reads from a program before it runs: the systems it was made for, the rights it
// asks for, the window's scaling and controls, and what Explorer's Details tab shows.
void TestWindows::programsDescribeThemselves()
{
    QFETCH(QString, program);
    QFETCH(QString, description);
    QFETCH(bool, window);
    const QByteArray manifest = Manifest(program);
    QVERIFY2(manifest.contains(R"(<requestedExecutionLevel level="asInvoker")"), manifest);
    QVERIFY2(manifest.contains(R"(<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>)"),
             manifest);
    QCOMPARE(manifest.contains(">PerMonitorV2</dpiAwareness>"), window);
    QCOMPARE(manifest.contains(R"(name="Microsoft.Windows.Common-Controls" version="6.0.0.0")"),
             window);

    const QString name = QFileInfo(program).fileName();
    QCOMPARE(VersionString(program, L"OriginalFilename"), name);
    QCOMPARE(VersionString(program, L"InternalName") + ".exe", name);
    QCOMPARE(VersionString(program, L"FileDescription"), description);
    QCOMPARE(VersionString(program, L"FileVersion"), TRELVIX_VERSION);
    QCOMPARE(VersionString(program, L"ProductName"), "Trelvix+");
}

QTEST_GUILESS_MAIN(TestWindows)
#include "tst_windows.moc"
