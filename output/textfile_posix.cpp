#include "textfile.h"

#include "systemerror.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

// Qt's QSaveFile is not used: in Qt 6.4 its commit() renames the temporary file over the target
// even when flushing its last buffered bytes failed, so a full disk turned into a "saved" empty
// file. Here every write, the flush to disk and the close are checked before the old file goes.

namespace {

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return m_fd; }
    // Some file systems report a failed write only when the file is closed.
    bool Close() { return ::close(std::exchange(m_fd, -1)) == 0; }

private:
    int m_fd;
};

// A temporary file beside the target that disappears unless it was renamed into place.
class TemporaryFile
{
public:
    explicit TemporaryFile(const QByteArray& target)
    {
        const qsizetype slash = target.lastIndexOf('/');
        m_name = target.left(slash + 1) + ".trelvix-XXXXXX";
        m_fd = ::mkostemp(m_name.data(), O_CLOEXEC);
        m_created = m_fd >= 0;
    }
    ~TemporaryFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (m_created && !m_renamed)
            ::unlink(m_name.constData());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }
    bool Close() { return ::close(std::exchange(m_fd, -1)) == 0; }
    bool RenameTo(const QByteArray& target)
    {
        m_renamed = ::rename(m_name.constData(), target.constData()) == 0;
        return m_renamed;
    }

private:
    QByteArray m_name;
    int m_fd;
    bool m_created;
    bool m_renamed = false;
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

// Names are absolute here.
QByteArray FolderOf(const QByteArray& target)
{
    return target.left(std::max<qsizetype>(target.lastIndexOf('/'), 1));
}

void SyncFolderOf(const QByteArray& target)
{
    const FileDescriptor dir(
        ::open(FolderOf(target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The data is already safe in the file; a folder that cannot be synced costs only the
    // guarantee against a power cut in the next moments.
    if (dir.Get() >= 0)
        ::fsync(dir.Get());
}

// Empties the file and writes it where it is: for what is not a plain file of its own (a pipe, a
// device, a file with other names), and where no file can be made beside it.
void WriteInPlace(const QString& path, const QByteArray& target,
                  const std::function<void(const TextSink&)>& produce)
{
    // Opening a pipe nobody reads would wait for ever; it is refused instead.
    FileDescriptor file(::open(target.constData(),
                               O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                               S_IRUSR | S_IWUSR));
    if (file.Get() < 0)
        RaiseCannotCreateFile(path, errno);
    ::fcntl(file.Get(), F_SETFL, ::fcntl(file.Get(), F_GETFL) & ~O_NONBLOCK);
    WriteText(file.Get(), produce);
    struct stat st;
    const bool regular = ::fstat(file.Get(), &st) == 0 && S_ISREG(st.st_mode);
    if ((regular && ::fsync(file.Get()) != 0) || !file.Close())
        RaiseStreamWriteError();
}

// Writes a new file beside the target and renames it over the target once it is complete and on
// disk, so that a failure at any point leaves the old file as it was. `old` describes the file
// being replaced, or is null for a new file. False when the replacement could not keep what the
// old file is (its owner and group) or no file can be made beside it: the caller then writes in
// place.
bool ReplaceAtomically(const QString& path, const QByteArray& target, const struct stat* old,
                       const std::function<void(const TextSink&)>& produce)
{
    TemporaryFile temporary(target);
    if (!temporary.IsOpen()) {
        if (old)
            return false;
        RaiseCannotCreateFile(path, errno);
    }
    if (old) {
        struct stat made;
        if (::fstat(temporary.Fd(), &made) != 0)
            return false;
        if ((made.st_uid != old->st_uid || made.st_gid != old->st_gid) &&
            ::fchown(temporary.Fd(), old->st_uid, old->st_gid) != 0)
            return false;
        if (::fchmod(temporary.Fd(), old->st_mode & 07777) != 0)
            return false;
    }
    // A file created here is readable by its owner only (mkostemp's 0600): it holds passwords.
    WriteText(temporary.Fd(), produce);
    if (::fsync(temporary.Fd()) != 0 || !temporary.Close())
        RaiseStreamWriteError();
    if (!temporary.RenameTo(target))
        RaiseCannotCreateFile(path, errno);
    SyncFolderOf(target);
    return true;
}

// The name must fit the file system before anything is written, or a long save would end in a
// rename that cannot happen.
void CheckNameFits(const QString& path, const QByteArray& target)
{
    const long maximum = ::pathconf(FolderOf(target).constData(), _PC_NAME_MAX);
    if (maximum > 0 && target.size() - target.lastIndexOf('/') - 1 > maximum)
        RaiseCannotCreateFile(path, ENAMETOOLONG);
}

} // namespace

void SaveTextFile(const QString& path, std::string_view bytes)
{
    SaveTextFile(path, [bytes](const TextSink& sink) { sink(bytes); });
}

void SaveTextFile(const QString& path, const std::function<void(const TextSink&)>& produce)
{
    const QByteArray name = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    struct stat st;
    if (::stat(name.constData(), &st) != 0) {
        const int err = errno;
        struct stat link;
        if (err == ENOENT && ::lstat(name.constData(), &link) == 0)
            return WriteInPlace(path, name, produce); // a dangling link: make what it names
        if (err != ENOENT)
            RaiseCannotCreateFile(path, err);
        CheckNameFits(path, name);
        ReplaceAtomically(path, name, nullptr, produce);
        return;
    }
    if (S_ISDIR(st.st_mode))
        RaiseCannotCreateFile(path, EISDIR);
    if (::faccessat(AT_FDCWD, name.constData(), W_OK, AT_EACCESS) != 0)
        RaiseCannotCreateFile(path, errno);
    if (!S_ISREG(st.st_mode) || st.st_nlink > 1)
        return WriteInPlace(path, name, produce);

    // Through a link, it is the file the link names that is replaced, not the link.
    char* resolved = ::realpath(name.constData(), nullptr);
    const QByteArray target = resolved ? QByteArray(resolved) : name;
    std::free(resolved);
    if (!ReplaceAtomically(path, target, &st, produce))
        WriteInPlace(path, target, produce);
}
