#pragma once

#include <QString>
#include <string>
#include <sys/types.h>

// What an in-place save of a file does around its copy: it takes its turn on the file, and keeps
// the old text beside it until the new one is on disk.

// Copies `size` bytes from the start of `from` to the start of `to`; raises Failure on error.
void CopyInto(int from, int to, off_t size);

// Waits until no other program is saving `file` in place (an advisory lock on it, as flock takes
// it), saying so through the program's SaveWait; a file system without locks does not wait.
void TakeTurn(int file, const QString& shown);

// The old text of file `name` in `folder`, about to be overwritten in place through `file`, kept
// beside it under a hidden name of its own until the new text is wholly on disk, so that a kill
// during the copy leaves it to be had back. Nobody the file denies can read it: it takes the
// file's owner, ACL and attributes, or is its owner's only where they cannot be kept. A copy an
// earlier save left behind, killed during its copy, is the last whole text and is kept as it is.
// A folder where no file can be made keeps none; a disk without room for it fails the save
// before anything is overwritten.
class Backup
{
public:
    Backup(int folder, const std::string& name, int file);
    // Gone once the new text is on disk, or when the save fails before the file is touched, or
    // once the old text is back in it.
    ~Backup();
    Backup(const Backup&) = delete;
    Backup& operator=(const Backup&) = delete;

    // After a copy into `file` failed half way: the old text goes back in, and the backup stays,
    // for the user, where that fails too.
    void PutBack(int file);

private:
    void Make(int old, int file);

    int m_folder;
    std::string m_name;
};

// Removes the copy that a killed in-place save of file `name` left in `folder`, now that the
// file is whole again.
void RemoveLeftoverBackup(int folder, const std::string& name);
