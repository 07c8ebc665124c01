#include "textfile.h"

#include "backup_posix.h"
#include "failure.h"
#include "filedescriptor_posix.h"
#include "savestate.h"
#include "systemerror.h"
#include "visibletext.h"

#include <acl/libacl.h>
#include <attr/libattr.h>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <QDir>
#include <QRandomGenerator>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>

// Qt's QSaveFile is not used: in Qt 6.4 its commit() renames the temporary file over the target
// even when flushing its last buffered bytes failed, so a full disk turned into a "saved" empty
// file. Here every write, the flush to disk and the close are checked before the old file goes.
//
// Every name is looked up relative to the target's folder, opened once, so that what is checked is
// what is written, and ".." after a link means what it means to the kernel.

namespace {

// The file to write: its folder, open, and its name in that folder.
struct Target
{
    FileDescriptor Folder;
    std::string Name;
    std::filesystem::path Path; // as given, for following links
    QString Shown;              // the full path for messages
};

// The name as messages show it: its bytes, UTF-8 or not, with what a reader would not see by its
// code.
QString ShownName(const std::filesystem::path& path)
{
    QString shown = VisiblePath(path);
    if (path.is_relative())
        shown = VisibleText(QDir::currentPath()) + u'/' + shown;
    return shown;
}

Target OpenTarget(const std::filesystem::path& path, const QString& shown)
{
    Target target{FileDescriptor(), path.filename().native(), path, shown};
    if (target.Name.empty() || target.Name == "." || target.Name == "..")
        RaiseCannotCreateFile(target.Shown, EISDIR);
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    target.Folder = FileDescriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (target.Folder.Get() < 0)
        RaiseCannotCreateFile(target.Shown, errno);
    return target;
}

// A closed pipe answers a write with SIGPIPE, which would end the whole program, window and all.
// While this lives the signal is held back in this thread and the write fails with EPIPE instead;
// a signal this raised is taken away again, so nobody else sees it.
class PipeSignalHeld
{
public:
    PipeSignalHeld()
    {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        m_wasPending = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &m_pipe, &m_saved);
    }
    ~PipeSignalHeld()
    {
        sigset_t pending;
        sigpending(&pending);
        if (!m_wasPending && sigismember(&pending, SIGPIPE) == 1) {
            const timespec now{0, 0};
            while (sigtimedwait(&m_pipe, nullptr, &now) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_saved, nullptr);
    }
    PipeSignalHeld(const PipeSignalHeld&) = delete;
    PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;

private:
    sigset_t m_pipe;
    sigset_t m_saved;
    bool m_wasPending;
};

void WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            RaiseStreamWriteError();
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void WriteText(int fd, const std::function<void(const TextSink&)>& produce)
{
    produce([fd](std::string_view bytes) { WriteAll(fd, bytes); });
}

void SyncFolder(const Target& target)
{
    // The data is already safe in the file; a folder that cannot be synced costs only the
    // guarantee against a power cut in the next moments.
    ::fsync(target.Folder.Get());
}

// A pipe or a device: there is no old content to keep, so the text goes straight to it.
void WriteStream(const Target& target, const std::function<void(const TextSink&)>& produce)
{
    // Opening a pipe nobody reads would wait for ever; it is refused instead.
    FileDescriptor file(::openat(target.Folder.Get(), target.Name.c_str(),
                                 O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.Get() < 0)
        RaiseCannotCreateFile(target.Shown, errno);
    ::fcntl(file.Get(), F_SETFL, ::fcntl(file.Get(), F_GETFL) & ~O_NONBLOCK);
    const PipeSignalHeld held;
    WriteText(file.Get(), produce);
    if (!file.Close())
        RaiseStreamWriteError();
}

// A file with no name, which vanishes with the process whatever ends it, in `folder`. Where the
// file system cannot make one, a hidden file with a name of its own is made instead; that one is
// left behind only if the process is killed outright while writing it.
struct UnnamedFile
{
    FileDescriptor File;
    std::string Name; // empty while it has none
};

std::string RandomName()
{
    static constexpr char Letters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = ".trelvix-";
    for (int i = 0; i < 6; ++i)
        name += Letters[QRandomGenerator::system()->bounded(int(sizeof Letters - 1))];
    return name;
}

// Makes something under a free hidden name: `make` tries a name and says whether it took it,
// leaving errno at EEXIST when the name was taken. The name, or empty (errno set) when none could
// be had.
std::string UnderAFreeName(const std::function<bool(const std::string&)>& make)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = RandomName();
        if (make(name))
            return name;
        if (errno != EEXIST)
            return {};
    }
    errno = EEXIST;
    return {};
}

// An unnamed file is given its name through /proc, which a chroot or a container may lack.
bool CanLinkUnnamed()
{
    static const bool can = ::access("/proc/self/fd", X_OK) == 0;
    return can;
}

std::optional<UnnamedFile> MakeUnnamedFile(int folder)
{
    UnnamedFile made;
    if (CanLinkUnnamed()) {
        made.File = FileDescriptor(::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
        if (made.File.Get() >= 0)
            return made;
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return std::nullopt;
    }
    made.Name = UnderAFreeName([&](const std::string& name) {
        made.File = FileDescriptor(
            ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        return made.File.Get() >= 0;
    });
    if (made.Name.empty())
        return std::nullopt;
    return made;
}

// Removes a named temporary file unless it took the target's place.
class TemporaryName
{
public:
    TemporaryName(int folder, std::string name) : m_folder(folder), m_name(std::move(name)) {}
    ~TemporaryName()
    {
        if (!m_name.empty())
            ::unlinkat(m_folder, m_name.c_str(), 0);
    }
    TemporaryName(const TemporaryName&) = delete;
    TemporaryName& operator=(const TemporaryName&) = delete;

    const std::string& Get() const { return m_name; }
    void Set(std::string name) { m_name = std::move(name); }
    void Release() { m_name.clear(); }

private:
    int m_folder;
    std::string m_name;
};

// Gives an unnamed file a name in `folder`; false (errno set) when it cannot.
bool LinkUnnamed(int file, int folder, const std::string& name)
{
    const std::string self = "/proc/self/fd/" + std::to_string(file);
    return ::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// Carries over to `made` who owns `old` and who may read and write it, ACL and extended attributes
// included. False when any of it cannot be kept: replacing the file would then change it.
bool KeepWhatTheFileIs(int old, const struct stat& oldStat, int made)
{
    struct stat st;
    if (::fstat(made, &st) != 0)
        return false;
    if ((st.st_uid != oldStat.st_uid || st.st_gid != oldStat.st_gid) &&
        ::fchown(made, oldStat.st_uid, oldStat.st_gid) != 0)
        return false;
    // The ACL, or where there is none, the mode; then every other attribute the system lets us
    // read, as `cp --preserve=all` does.
    if (::perm_copy_fd(nullptr, old, nullptr, made, nullptr) != 0 ||
        ::attr_copy_fd(nullptr, old, nullptr, made, nullptr, nullptr) != 0)
        return false;
    // The set-user-ID, set-group-ID and sticky bits are no permissions to the ACL, and the change
    // of owner clears the first two: they are set last, as mv does.
    const mode_t special = oldStat.st_mode & (S_ISUID | S_ISGID | S_ISVTX);
    return special == 0 || ::fchmod(made, oldStat.st_mode & 07777) == 0;
}

// The old file opened for reading its attributes (for writing where it may not be read).
FileDescriptor OpenOld(const Target& target)
{
    for (const int mode : {O_RDONLY, O_WRONLY}) {
        FileDescriptor old(::openat(target.Folder.Get(), target.Name.c_str(),
                                    mode | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC));
        if (old.Get() >= 0)
            return old;
    }
    return FileDescriptor();
}

// Writes a new file in the target's folder and puts it in the target's place once it is complete
// and on disk, so that a failure at any point leaves the old file as it was. `old` is the file
// being replaced, or null for a new one. False when the replacement could not keep what the old
// file is, or no file can be made beside it: the caller then writes in place.
bool ReplaceAtomically(const Target& target, const FileDescriptor* old,
                       const std::function<void(const TextSink&)>& produce)
{
    std::optional<UnnamedFile> made = MakeUnnamedFile(target.Folder.Get());
    if (!made) {
        if (old)
            return false;
        RaiseCannotCreateFile(target.Shown, errno);
    }
    TemporaryName named(target.Folder.Get(), made->Name);
    if (old) {
        struct stat st;
        if (::fstat(old->Get(), &st) != 0 || !KeepWhatTheFileIs(old->Get(), st, made->File.Get()))
            return false;
    }
    // A file made here is readable by its owner only (0600): it holds passwords.
    WriteText(made->File.Get(), produce);
    if (::fsync(made->File.Get()) != 0)
        RaiseStreamWriteError();

    const int folder = target.Folder.Get();
    if (named.Get().empty()) {
        // A new file takes its name at once; anything else goes through a name of its own, since a
        // link cannot replace a file.
        if (!old && LinkUnnamed(made->File.Get(), folder, target.Name)) {
            if (!made->File.Close())
                RaiseStreamWriteError();
            SyncFolder(target);
            return true;
        }
        const std::string name = UnderAFreeName([&](const std::string& candidate) {
            return LinkUnnamed(made->File.Get(), folder, candidate);
        });
        if (name.empty())
            RaiseCannotCreateFile(target.Shown, errno);
        named.Set(name);
    }
    if (!made->File.Close())
        RaiseStreamWriteError();
    if (::renameat(folder, named.Get().c_str(), folder, target.Name.c_str()) != 0)
        RaiseCannotCreateFile(target.Shown, errno);
    named.Release();
    SyncFolder(target);
    return true;
}

// Where the whole text waits before it is written in place: an unnamed file in the temporary
// folder, or memory where none can be made there or the temporary folder's disk fills up.
class Spool
{
public:
    Spool()
    {
        const QByteArray folder = QFile::encodeName(QDir::tempPath());
        m_file = FileDescriptor(::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
        if (m_file.Get() < 0)
            ToMemory();
    }

    int Get() const { return m_file.Get(); }

    void Write(std::string_view bytes)
    {
        while (!bytes.empty()) {
            const ssize_t written = ::write(m_file.Get(), bytes.data(), bytes.size());
            if (written < 0 && errno == EINTR)
                continue;
            if (written < 0 && (errno == ENOSPC || errno == EDQUOT) && !m_inMemory) {
                // The target's disk may have room that the temporary folder's has not.
                ToMemory();
                continue;
            }
            if (written <= 0)
                RaiseStreamWriteError();
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
    }

private:
    void ToMemory();

    FileDescriptor m_file;
    bool m_inMemory = false;
};

// Makes sure `size` bytes can be written to `file` before any of the old content goes. A file
// system that cannot reserve space is asked how much it has free.
void ReserveRoom(int file, off_t size)
{
    rlimit limit;
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        static_cast<rlim_t>(size) > limit.rlim_cur)
        RaiseStreamWriteError();
    if (size == 0 || ::fallocate(file, FALLOC_FL_KEEP_SIZE, 0, size) == 0)
        return;
    if (errno != EOPNOTSUPP)
        RaiseStreamWriteError();
    struct stat st;
    struct statvfs fs;
    if (::fstat(file, &st) != 0 || ::fstatvfs(file, &fs) != 0)
        RaiseStreamWriteError();
    const long double held = static_cast<long double>(st.st_blocks) * 512;
    const long double free = static_cast<long double>(fs.f_bavail) * fs.f_frsize;
    if (held + free < static_cast<long double>(size))
        RaiseStreamWriteError();
}

void Spool::ToMemory()
{
    FileDescriptor memory(::memfd_create("trelvix-list", MFD_CLOEXEC));
    if (memory.Get() < 0)
        RaiseStreamWriteError();
    if (m_file.Get() >= 0) {
        const off_t size = ::lseek(m_file.Get(), 0, SEEK_CUR);
        if (size < 0)
            RaiseStreamWriteError();
        CopyInto(m_file.Get(), memory.Get(), size);
        if (::lseek(memory.Get(), size, SEEK_SET) != size)
            RaiseStreamWriteError();
    }
    m_file = std::move(memory);
    m_inMemory = true;
}

// Overwrites the file where it is, for a file that cannot be replaced. The whole text is made
// first and the room for it reserved, so that a failure or an interruption while the text is made
// costs nothing; during the copy the old text waits beside it (Backup), and another program's
// in-place save of the same file waits for this one to end (TakeTurn).
void WriteInPlace(const Target& target, const std::function<void(const TextSink&)>& produce)
{
    FileDescriptor file(
        ::openat(target.Folder.Get(), target.Name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
    if (file.Get() < 0)
        RaiseCannotCreateFile(target.Shown, errno);
    Spool spool;
    produce([&spool](std::string_view bytes) { spool.Write(bytes); });
    const off_t size = ::lseek(spool.Get(), 0, SEEK_END);
    if (size < 0)
        RaiseStreamWriteError();
    TakeTurn(file.Get(), target.Shown);
    ReserveRoom(file.Get(), size);
    Backup backup(target.Folder.Get(), target.Name, file.Get());
    try {
        CopyInto(spool.Get(), file.Get(), size);
        if (::ftruncate(file.Get(), size) != 0 || ::fsync(file.Get()) != 0)
            RaiseStreamWriteError();
    } catch (...) {
        backup.PutBack(file.Get());
        throw;
    }
    if (!file.Close())
        RaiseStreamWriteError();
}

// The name must fit the file system before anything is written, or a long save would end in a
// rename that cannot happen.
void CheckNameFits(const Target& target)
{
    const long maximum = ::fpathconf(target.Folder.Get(), _PC_NAME_MAX);
    if (maximum > 0 && static_cast<long>(target.Name.size()) > maximum)
        RaiseCannotCreateFile(target.Shown, ENAMETOOLONG);
}

// The name a link leads to, read as the kernel reads it: relative to the link's folder.
std::filesystem::path LinkTarget(const Target& link)
{
    std::string text(PATH_MAX, '\0');
    const ssize_t size =
        ::readlinkat(link.Folder.Get(), link.Name.c_str(), text.data(), text.size());
    if (size < 0)
        RaiseCannotCreateFile(link.Shown, errno);
    text.resize(static_cast<std::size_t>(size));
    const std::filesystem::path to(text);
    if (to.is_absolute())
        return to;
    return (link.Path.has_parent_path() ? link.Path.parent_path() : ".") / to;
}

// `shown` is the name the user gave, which messages name even after links were followed.
void Save(const std::filesystem::path& path, const QString& shown,
          const std::function<void(const TextSink&)>& produce, int linksFollowed)
{
    const Target target = OpenTarget(path, shown);
    const int folder = target.Folder.Get();
    const char* name = target.Name.c_str();
    struct stat st;
    if (::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT)
            RaiseCannotCreateFile(target.Shown, errno);
        CheckNameFits(target);
        ReplaceAtomically(target, nullptr, produce);
        return;
    }
    if (S_ISLNK(st.st_mode)) {
        // A link to a pipe, a terminal or a device is written as a stream through the link, as
        // the kernel resolves it: /dev/stdout or a shell's >(...) names no file of the link's text.
        struct stat to;
        if (::fstatat(folder, name, &to, 0) == 0 && !S_ISREG(to.st_mode) && !S_ISDIR(to.st_mode))
            return WriteStream(target, produce);
        // Through a link, it is the file the link names that is written, made like any other.
        if (linksFollowed >= 40)
            RaiseCannotCreateFile(target.Shown, ELOOP);
        return Save(LinkTarget(target), shown, produce, linksFollowed + 1);
    }
    if (S_ISDIR(st.st_mode))
        RaiseCannotCreateFile(target.Shown, EISDIR);
    if (::faccessat(folder, name, W_OK, AT_EACCESS) != 0)
        RaiseCannotCreateFile(target.Shown, errno);
    if (!S_ISREG(st.st_mode))
        return WriteStream(target, produce);
    if (st.st_nlink > 1)
        return WriteInPlace(target, produce);
    const FileDescriptor old = OpenOld(target);
    if (old.Get() < 0 || !ReplaceAtomically(target, &old, produce)) {
        WriteInPlace(target, produce);
    } else if (::flock(old.Get(), LOCK_EX | LOCK_NB) == 0) {
        // The file is whole again, and no in-place save of it is under way.
        RemoveLeftoverBackup(folder, target.Name);
    }
}

} // namespace

void SaveTextFile(const std::filesystem::path& path, std::string_view bytes)
{
    SaveTextFile(path, [bytes](const TextSink& sink) { sink(bytes); });
}

void SaveTextFile(const std::filesystem::path& path,
                  const std::function<void(const TextSink&)>& produce)
{
    const SaveState::Writing writing;
    Save(path, ShownName(path), produce, 0);
}
