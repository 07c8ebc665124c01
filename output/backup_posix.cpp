#include "backup_posix.h"

#include "failure.h"
#include "filedescriptor_posix.h"
#include "savestate.h"
#include "systemerror.h"

#include <acl/libacl.h>
#include <attr/libattr.h>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/acl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One name per file name, as an editor's swap file has, so that the next save of the file finds
// what a killed one left. A name too long for the folder (with the byte the copy's making name
// adds) is stood for by its hash.
std::string BackupName(int folder, const std::string& name)
{
    std::string backup = '.' + name + ".trelvix-backup";
    const long maximum = ::fpathconf(folder, _PC_NAME_MAX);
    if (maximum > 0 && static_cast<long>(backup.size()) + 1 > maximum) {
        std::uint64_t hash = 14695981039346656037ull; // FNV-1a
        for (const unsigned char c : name)
            hash = (hash ^ c) * 1099511628211ull;
        backup = ".trelvix-backup-";
        for (int shift = 60; shift >= 0; shift -= 4)
            backup += "0123456789abcdef"[(hash >> shift) & 15];
    }
    return backup;
}

// Gives `copy` the rights of `old`: its owner, ACL and attributes, as a replacement takes them.
// Where any of them cannot be kept, the copy is its owner's only, with no ACL: it must never let
// in someone the file keeps out.
void TakeRights(int old, const struct stat& oldStat, int copy)
{
    const bool kept = ::fchown(copy, oldStat.st_uid, oldStat.st_gid) == 0 &&
                      ::perm_copy_fd(nullptr, old, nullptr, copy, nullptr) == 0 &&
                      ::attr_copy_fd(nullptr, old, nullptr, copy, nullptr, nullptr) == 0;
    if (kept)
        return;
    acl_t ownerOnly = ::acl_from_mode(0600);
    const bool set = ownerOnly && ::acl_set_fd(copy, ownerOnly) == 0;
    if (ownerOnly)
        ::acl_free(ownerOnly);
    if (!set && ::fchmod(copy, 0600) != 0)
        RaiseStreamWriteError();
}

} // namespace

void CopyInto(int from, int to, off_t size)
{
    static constexpr std::size_t Piece = std::size_t{1} << 20;
    std::unique_ptr<char[]> buffer(new char[Piece]);
    for (off_t at = 0; at < size;) {
        const ssize_t got = ::pread(from, buffer.get(), Piece, at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            RaiseStreamWriteError();
        for (ssize_t done = 0; done < got;) {
            const ssize_t put =
                ::pwrite(to, buffer.get() + done, std::size_t(got - done), at + done);
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                RaiseStreamWriteError();
            done += put;
        }
        at += got;
    }
}

void TakeTurn(int file, const QString& shown)
{
    if (::flock(file, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK)
        return; // free, or a file system without locks: written as before
    // Nothing is on disk while it waits: a signal may end the program here at no cost.
    const SaveState::Paused paused;
    const SaveWait& wait = SaveState::Wait();
    if (wait.Started)
        wait.Started(shown);
    for (;;) {
        if (wait.Waiting)
            wait.Waiting();
        // A signal cuts the sleep short, so that it is heard at once.
        ::poll(nullptr, 0, 100);
        if (::flock(file, LOCK_EX | LOCK_NB) == 0 || (errno != EWOULDBLOCK && errno != EINTR))
            return;
    }
}

Backup::Backup(int folder, const std::string& name, int file)
    : m_folder(folder), m_name(BackupName(folder, name))
{
    // A copy left by a save killed during its copy (it holds the lock now, so no save is
    // writing that one) holds the last text a save left whole: what the file holds now may be
    // torn.
    struct stat left;
    if (::fstatat(m_folder, m_name.c_str(), &left, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(left.st_mode))
        return;
    FileDescriptor old(
        ::openat(m_folder, name.c_str(), O_RDONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC));
    if (old.Get() < 0) {
        m_name.clear(); // unreadable to us: there is nothing we could keep
        return;
    }
    Make(old.Get(), file);
}

void Backup::Make(int old, int file)
{
    struct stat st;
    if (::fstat(file, &st) != 0) {
        m_name.clear();
        return;
    }
    // The copy takes its name only once it is whole and on disk: the next save trusts a copy
    // under that name to be the last whole text. It is made under a second name, which a save
    // killed while making it leaves behind, never trusted and removed by the next one.
    const std::string making = m_name + '~';
    ::unlinkat(m_folder, making.c_str(), 0);
    FileDescriptor copy(::openat(m_folder, making.c_str(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (copy.Get() < 0) {
        m_name.clear(); // a folder where no file can be made
        return;
    }
    const auto fail = [&] {
        ::unlinkat(m_folder, making.c_str(), 0);
        m_name.clear();
        RaiseStreamWriteError();
    };
    try {
        TakeRights(old, st, copy.Get());
        CopyInto(old, copy.Get(), st.st_size);
    } catch (...) {
        fail();
    }
    if (::fsync(copy.Get()) != 0 || !copy.Close() ||
        ::renameat(m_folder, making.c_str(), m_folder, m_name.c_str()) != 0)
        fail();
    ::fsync(m_folder);
}

Backup::~Backup()
{
    if (!m_name.empty() && ::unlinkat(m_folder, m_name.c_str(), 0) == 0)
        ::fsync(m_folder);
    if (!m_name.empty())
        ::unlinkat(m_folder, (m_name + '~').c_str(), 0); // a killed save's half-made copy
}

void Backup::PutBack(int file)
{
    if (m_name.empty())
        return;
    FileDescriptor copy(::openat(m_folder, m_name.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st;
    bool back = copy.Get() >= 0 && ::fstat(copy.Get(), &st) == 0;
    try {
        if (back)
            CopyInto(copy.Get(), file, st.st_size);
    } catch (const Failure&) {
        back = false;
    }
    if (!back || ::ftruncate(file, st.st_size) != 0 || ::fsync(file) != 0)
        m_name.clear();
}

void RemoveLeftoverBackup(int folder, const std::string& name)
{
    const std::string backup = BackupName(folder, name);
    bool removed = false;
    for (const std::string& left : {backup, backup + '~'}) {
        struct stat st;
        if (::fstatat(folder, left.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            removed |= ::unlinkat(folder, left.c_str(), 0) == 0;
    }
    if (removed)
        ::fsync(folder);
}
