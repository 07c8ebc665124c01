#include "textfile.h"

#include "failure.h"
#include "filerights_windows.h"
#include "namelimit.h"
#include "savestate.h"
#include "systemerror.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <string>
#include <utility>
#include <windows.h>

// After windows.h, whose types it uses.
#include <aclapi.h>
#include <sddl.h>

// The same guarantees as on POSIX systems, with Windows' calls: the text goes to a temporary file
// beside the target, every write, the flush to disk and the close are checked, and only then is it
// moved over the old file.

namespace {

class Handle
{
public:
    explicit Handle(HANDLE handle) : m_handle(handle) {}
    ~Handle()
    {
        if (IsOpen())
            CloseHandle(m_handle);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    bool IsOpen() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return m_handle; }
    // Some file systems report a failed write only when the file is closed.
    bool Close() { return CloseHandle(std::exchange(m_handle, INVALID_HANDLE_VALUE)) != 0; }

private:
    HANDLE m_handle;
};

[[noreturn]] void Refuse(const QString& path, DWORD err)
{
    RaiseCannotCreateFile(path, static_cast<int>(err));
}

// The name as the system's calls take it. Past MAX_PATH only the \\?\ form reaches the file; as
// it also turns off the system's reading of the name, it is used only where needed. The margin
// leaves room for the temporary file's longer name.
std::wstring SystemName(const QString& absolute)
{
    QString name = QDir::toNativeSeparators(absolute);
    if (name.size() >= MAX_PATH - 20)
        name = name.startsWith(QLatin1String("\\\\")) ? QLatin1String("\\\\?\\UNC\\") + name.mid(2)
                                                      : QLatin1String("\\\\?\\") + name;
    return name.toStdWString();
}

// CON, NUL, COM1 and the like, with or without an extension, name devices in every folder: a
// list saved under such a name would go to the device and be lost.
bool IsDeviceName(const QString& fileName)
{
    const QString base = fileName.section(QLatin1Char('.'), 0, 0).trimmed().toUpper();
    static const QStringList devices = {QStringLiteral("CON"),    QStringLiteral("PRN"),
                                        QStringLiteral("AUX"),    QStringLiteral("NUL"),
                                        QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
    if (devices.contains(base))
        return true;
    // Windows counts the Latin-1 superscripts as digits here too.
    static const QString digits = QStringLiteral("0123456789\u00B9\u00B2\u00B3");
    return base.size() == 4 &&
           (base.startsWith(QLatin1String("COM")) || base.startsWith(QLatin1String("LPT"))) &&
           digits.contains(base[3]);
}

// Windows drops the dots and spaces a name ends in ("list." and "list " open "list"): the file
// written would not be the one asked for. "." and ".." name folders, which are refused as such.
bool EndsInDotOrSpace(const QString& fileName)
{
    if (fileName == QLatin1String(".") || fileName == QLatin1String(".."))
        return false;
    return fileName.endsWith(QLatin1Char('.')) || fileName.endsWith(QLatin1Char(' '));
}

// Characters no Windows file name may hold. Windows refuses them itself; Wine, whose files live on
// a POSIX file system, would make such a name, which no Windows program could then open.
bool HasForbiddenCharacter(const QString& fileName)
{
    for (const QChar c : fileName)
        if (c.unicode() < 0x20 || QStringView(u"<>:\"|?*").contains(c))
            return true;
    return false;
}

void WriteAll(HANDLE file, std::string_view bytes)
{
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0)
            RaiseStreamWriteError();
        bytes.remove_prefix(written);
    }
}

void WriteText(HANDLE file, const std::function<void(const TextSink&)>& produce)
{
    produce([file](std::string_view bytes) { WriteAll(file, bytes); });
}

// A temporary file beside the target that disappears unless it was moved into place, even when
// the process is killed: until the move it is marked for deletion, which the system carries out
// when its last handle closes, however the process ends. A killed save leaves nothing beside the
// file, as on POSIX systems, where the file being made has no name at all.
class TemporaryFile
{
public:
    TemporaryFile(const std::wstring& target, SECURITY_ATTRIBUTES* security)
    {
        const std::wstring folder = target.substr(0, target.find_last_of(L'\\') + 1);
        static constexpr wchar_t Letters[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::wstring name = folder + L".trelvix-";
            for (int i = 0; i < 6; ++i)
                name += Letters[QRandomGenerator::system()->bounded(36)];
            // Shared for deletion only, so that the move can take the file by name while this
            // handle keeps it marked until then.
            m_file =
                CreateFileW(name.c_str(), GENERIC_WRITE | WRITE_DAC | DELETE, FILE_SHARE_DELETE,
                            security, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
            if (m_file != INVALID_HANDLE_VALUE) {
                m_name = std::move(name);
                // Where the file system will not mark it, only a kill leaves it behind.
                m_marked = MarkForDeletion(true);
                return;
            }
            m_error = GetLastError();
            if (m_error != ERROR_FILE_EXISTS && m_error != ERROR_ALREADY_EXISTS)
                return;
        }
    }
    ~TemporaryFile() { Discard(); }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool IsOpen() const { return m_file != INVALID_HANDLE_VALUE; }
    DWORD Error() const { return m_error; }
    HANDLE Get() const { return m_file; }
    // Takes on the attributes the file will have in place, then moves it there and closes it.
    bool MoveTo(const std::wstring& target, DWORD attributes)
    {
        attributes &= FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                      FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
        FILE_BASIC_INFO basic{}; // times of zero are left as they are
        basic.FileAttributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
        if (!SetFileInformationByHandle(m_file, FileBasicInfo, &basic, sizeof basic) ||
            (m_marked && !MarkForDeletion(false)))
            return false;
        // Only a kill in the moment between these two calls leaves the file behind.
        m_moved = MoveFileExW(m_name.c_str(), target.c_str(),
                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
        if (!m_moved) {
            const DWORD error = GetLastError();
            m_marked = MarkForDeletion(true);
            SetLastError(error);
            return false;
        }
        // The text was flushed before the move: a close can report nothing left to lose.
        CloseHandle(std::exchange(m_file, INVALID_HANDLE_VALUE));
        return true;
    }

private:
    bool MarkForDeletion(bool marked)
    {
        FILE_DISPOSITION_INFO disposition{};
        disposition.DeleteFile = marked;
        return SetFileInformationByHandle(m_file, FileDispositionInfo, &disposition,
                                          sizeof disposition) != 0;
    }
    void Discard()
    {
        if (m_file != INVALID_HANDLE_VALUE)
            CloseHandle(std::exchange(m_file, INVALID_HANDLE_VALUE));
        // Marked, it is gone with its handle; this is for a file the mark did not take on.
        if (!m_name.empty() && !m_moved)
            DeleteFileW(m_name.c_str());
    }

    std::wstring m_name;
    HANDLE m_file = INVALID_HANDLE_VALUE;
    DWORD m_error = ERROR_SUCCESS;
    bool m_marked = false;
    bool m_moved = false;
};

// The whole new text, made before the file it goes to is touched: in a file of the user's
// temporary folder that vanishes when closed, even when the program is killed, or in memory
// where no such file can be made.
class Spool
{
public:
    Spool()
    {
        wchar_t folder[MAX_PATH + 1];
        wchar_t name[MAX_PATH + 1];
        const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
        if (length == 0 || length > MAX_PATH || !GetTempFileNameW(folder, L"trv", 0, name))
            return;
        m_file =
            CreateFileW(name, GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, TRUNCATE_EXISTING,
                        FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (m_file == INVALID_HANDLE_VALUE)
            DeleteFileW(name);
    }
    ~Spool()
    {
        if (m_file != INVALID_HANDLE_VALUE)
            CloseHandle(m_file);
    }
    Spool(const Spool&) = delete;
    Spool& operator=(const Spool&) = delete;

    void Write(std::string_view bytes)
    {
        if (m_file != INVALID_HANDLE_VALUE)
            WriteAll(m_file, bytes);
        else
            m_memory.append(bytes);
        m_size += static_cast<qint64>(bytes.size());
    }
    qint64 Size() const { return m_size; }
    // Writes bytes [from, to) of the text at the same place in `target`.
    void CopyInto(HANDLE target, qint64 from, qint64 to) const
    {
        if (!Seek(target, from))
            RaiseStreamWriteError();
        if (m_file == INVALID_HANDLE_VALUE) {
            WriteAll(target, std::string_view(m_memory).substr(from, to - from));
            return;
        }
        if (!Seek(m_file, from))
            RaiseStreamWriteError();
        std::string buffer(1 << 20, '\0');
        for (qint64 at = from; at < to;) {
            const DWORD want = static_cast<DWORD>(std::min<qint64>(to - at, buffer.size()));
            DWORD got = 0;
            if (!ReadFile(m_file, buffer.data(), want, &got, nullptr) || got == 0)
                RaiseStreamWriteError();
            WriteAll(target, std::string_view(buffer.data(), got));
            at += got;
        }
    }
    static bool Seek(HANDLE file, qint64 to)
    {
        LARGE_INTEGER position;
        position.QuadPart = to;
        return SetFilePointerEx(file, position, nullptr, FILE_BEGIN) != 0;
    }

private:
    HANDLE m_file = INVALID_HANDLE_VALUE;
    std::string m_memory;
    qint64 m_size = 0;
};

// Two in-place saves of one file take turns: each holds a lock on one byte far past any end a list
// could have, which keeps the other waiting and no reader or writer of the text out.
constexpr DWORD TurnOffsetHigh = 0x7fffffff;

void TakeTurn(HANDLE file, const QString& path)
{
    const auto tryLock = [file] {
        OVERLAPPED at{};
        at.OffsetHigh = TurnOffsetHigh;
        if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at))
            return true;
        // A file system without locks is written as before.
        const DWORD error = GetLastError();
        return error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING;
    };
    if (tryLock())
        return;
    // Nothing is on disk while it waits.
    const SaveState::Paused paused;
    const SaveWait& wait = SaveState::Wait();
    if (wait.Started)
        wait.Started(QDir::toNativeSeparators(path));
    do {
        if (wait.Waiting)
            wait.Waiting();
        Sleep(100);
    } while (!tryLock());
}

// The name of the copy of `target`'s old text, beside it: one per file name, so that the next
// save finds what a killed one left.
std::wstring BackupName(const std::wstring& target)
{
    const std::size_t slash = target.find_last_of(L'\\') + 1;
    return target.substr(0, slash) + L"." + target.substr(slash) + L".trelvix-backup";
}

// The old text of a file about to be overwritten in place, kept beside it (hidden) until the new
// text is on disk, so that a kill during the copy leaves it to be had back. It takes the file's
// rights, or stays its owner's only; a copy that a killed save left is the last whole text and is
// kept as it is. A file that cannot be read, or a folder where nothing can be made, keeps none; a
// disk without room for it fails the save before anything is overwritten.
class Backup
{
public:
    explicit Backup(const std::wstring& target) : m_name(BackupName(target))
    {
        if (GetFileAttributesW(m_name.c_str()) != INVALID_FILE_ATTRIBUTES)
            return;
        Handle old(CreateFileW(target.c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        // It takes its name only once it is whole and on disk, since the next save trusts a copy
        // under that name to be the last whole text: it is made under a second name, which a
        // save killed while making it leaves behind, never trusted and removed by the next one.
        const std::wstring making = m_name + L"~";
        DeleteFileW(making.c_str());
        OwnerOnly ownerOnly;
        const auto make = [&] {
            return CreateFileW(making.c_str(), GENERIC_WRITE | READ_CONTROL | WRITE_DAC, 0,
                               ownerOnly.Attributes(), CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
        };
        std::optional<Handle> copy;
        copy.emplace(old.IsOpen() ? make() : INVALID_HANDLE_VALUE);
        if (!copy->IsOpen()) {
            m_name.clear();
            return;
        }
        // It must let in nobody the file keeps out: where taking the file's rights gives it
        // others, it is made again, its owner's only from the start.
        if (!TakeRightsOf(copy->Get(), target)) {
            copy.reset();
            DeleteFileW(making.c_str());
            copy.emplace(make());
            if (!copy->IsOpen()) {
                m_name.clear();
                RaiseStreamWriteError();
            }
        }
        if (!Copy(old.Get(), copy->Get()) || !FlushFileBuffers(copy->Get()) || !copy->Close() ||
            !MoveFileExW(making.c_str(), m_name.c_str(), MOVEFILE_WRITE_THROUGH)) {
            DeleteFileW(making.c_str());
            m_name.clear();
            RaiseStreamWriteError();
        }
    }
    ~Backup()
    {
        if (!m_name.empty()) {
            DeleteFileW(m_name.c_str());
            DeleteFileW((m_name + L"~").c_str()); // a killed save's half-made copy
        }
    }
    Backup(const Backup&) = delete;
    Backup& operator=(const Backup&) = delete;

    // After a copy into `file` failed half way: the old text goes back in, and the backup stays,
    // for the user, where that fails too.
    void PutBack(HANDLE file)
    {
        if (m_name.empty())
            return;
        Handle copy(CreateFileW(m_name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        LARGE_INTEGER start{};
        if (!copy.IsOpen() || !SetFilePointerEx(file, start, nullptr, FILE_BEGIN) ||
            !Copy(copy.Get(), file) || !SetEndOfFile(file) || !FlushFileBuffers(file))
            m_name.clear();
    }

private:
    // Everything from `from`'s position on, written at `to`'s.
    static bool Copy(HANDLE from, HANDLE to)
    {
        std::string buffer(1 << 20, '\0');
        for (;;) {
            DWORD got = 0;
            if (!ReadFile(from, buffer.data(), DWORD(buffer.size()), &got, nullptr))
                return false;
            if (got == 0)
                return true;
            try {
                WriteAll(to, std::string_view(buffer.data(), got));
            } catch (const Failure&) {
                return false;
            }
        }
    }

    std::wstring m_name;
};

// Removes the copy that a killed in-place save of `target` left, now that the file is whole.
void RemoveLeftoverBackup(const std::wstring& target)
{
    DeleteFileW(BackupName(target).c_str());
    DeleteFileW((BackupName(target) + L"~").c_str());
}

// Writes over a file where it is: for what is not a plain file of its own (a device, a file with
// other names), and where no file can be made beside it. A device or a pipe takes the text as it
// comes. A file keeps its old text until the new one is whole and has room: the new text is made
// in a spool first, and once no other in-place save of the file is under way (TakeTurn) the old
// text is copied beside it (Backup); the part that goes past the old end is written next (a full
// disk is met there, and the file is cut back to its old size), and only then is the rest copied
// over the old text, which only a failing disk or a kill can then interrupt.
void WriteInPlace(const QString& path, const std::wstring& target,
                  const std::function<void(const TextSink&)>& produce)
{
    // Shared for writing, so that a second save opens it too and waits for its turn rather than
    // being refused.
    Handle file(CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsOpen())
        Refuse(path, GetLastError());
    if (GetFileType(file.Get()) != FILE_TYPE_DISK) {
        WriteText(file.Get(), produce);
        if (!file.Close())
            RaiseStreamWriteError();
        return;
    }
    Spool spool;
    produce([&spool](std::string_view bytes) { spool.Write(bytes); });
    const qint64 size = spool.Size();
    TakeTurn(file.Get(), path);
    LARGE_INTEGER old;
    if (!GetFileSizeEx(file.Get(), &old))
        RaiseStreamWriteError();
    Backup backup(target);
    if (size > old.QuadPart) {
        try {
            spool.CopyInto(file.Get(), old.QuadPart, size);
            if (!FlushFileBuffers(file.Get()))
                RaiseStreamWriteError();
        } catch (...) {
            if (Spool::Seek(file.Get(), old.QuadPart))
                SetEndOfFile(file.Get());
            throw;
        }
    }
    try {
        spool.CopyInto(file.Get(), 0, std::min(size, old.QuadPart));
        if (!Spool::Seek(file.Get(), size) || !SetEndOfFile(file.Get()) ||
            !FlushFileBuffers(file.Get()))
            RaiseStreamWriteError();
    } catch (...) {
        backup.PutBack(file.Get());
        throw;
    }
    if (!file.Close())
        RaiseStreamWriteError();
}

// Writes a new file beside the target and moves it over the target once it is complete and on
// disk. False when no file can be made beside an existing target: the caller then writes in place.
bool ReplaceAtomically(const QString& path, const std::wstring& target, bool exists,
                       DWORD attributes, const std::function<void(const TextSink&)>& produce)
{
    // The text is its owner's only while it is written; a replacement then takes the old file's
    // rights, never the folder's, which may let others read.
    OwnerOnly ownerOnly;
    auto temporary = std::make_unique<TemporaryFile>(target, ownerOnly.Attributes());
    if (!temporary->IsOpen()) {
        if (exists)
            return false;
        Refuse(path, temporary->Error());
    }
    // Taking the old file's rights may give more than they were: a list that reads back as
    // inheriting brings the folder's entries with it (Wine reads every list back so), and a
    // folder that has changed since the old file was made brings its new ones. Unless the new
    // file lets in exactly whom the old one did, it is made again, its owner's only from the
    // start, before any password is in it.
    if (exists && !TakeRightsOf(temporary->Get(), target)) {
        temporary.reset();
        temporary = std::make_unique<TemporaryFile>(target, ownerOnly.Attributes());
        if (!temporary->IsOpen())
            Refuse(path, temporary->Error());
    }
    WriteText(temporary->Get(), produce);
    if (!FlushFileBuffers(temporary->Get()))
        RaiseStreamWriteError();
    if (!temporary->MoveTo(target, attributes))
        Refuse(path, GetLastError());
    return true;
}

} // namespace

void SaveTextFile(const std::filesystem::path& name, std::string_view bytes)
{
    SaveTextFile(name, [bytes](const TextSink& sink) { sink(bytes); });
}

void SaveTextFile(const std::filesystem::path& name,
                  const std::function<void(const TextSink&)>& produce)
{
    const SaveState::Writing writing;
    // Windows' names are UTF-16, which a QString holds whole.
    const QString path = QString::fromStdWString(name.wstring());
    const QFileInfo info(path);
    if (IsDeviceName(info.fileName()) || HasForbiddenCharacter(info.fileName()) ||
        EndsInDotOrSpace(info.fileName()))
        Refuse(path, ERROR_INVALID_NAME);
    const std::wstring target = SystemName(info.absoluteFilePath());
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD err = GetLastError();
        if (err != ERROR_FILE_NOT_FOUND)
            Refuse(path, err); // a missing folder, a name the system refuses
        // The name must fit before anything is written, or a long save would end in a move
        // that cannot happen.
        if (!NameFitsFolder(info.absolutePath(), info.fileName()))
            Refuse(path, ERROR_FILENAME_EXCED_RANGE);
        ReplaceAtomically(path, target, false, FILE_ATTRIBUTE_NORMAL, produce);
        return;
    }
    // Windows' own answer to writing a folder or a read-only file.
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))
        Refuse(path, ERROR_ACCESS_DENIED);
    // A file that another program holds without sharing, or that the user may not write, is
    // refused before anything is written.
    BY_HANDLE_FILE_INFORMATION file{};
    bool plain = false;
    {
        Handle probe(CreateFileW(target.c_str(), GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!probe.IsOpen())
            Refuse(path, GetLastError());
        plain = GetFileType(probe.Get()) == FILE_TYPE_DISK &&
                GetFileInformationByHandle(probe.Get(), &file) && file.nNumberOfLinks <= 1;
    }
    if (!plain || !ReplaceAtomically(path, target, true, attributes, produce)) {
        WriteInPlace(path, target, produce);
    } else {
        // The old file is gone, and with it any in-place save of it (which would have kept the
        // move out): the copy a killed one left is no longer needed.
        RemoveLeftoverBackup(target);
    }
}
