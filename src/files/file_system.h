#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <expected>

#include <sys/types.h>

// A failed system call: the error number caught right after it.
struct SystemError {
    int number = 0;
};

template <typename Value = void>
using SystemResult = std::expected<Value, SystemError>;

// What stands at a name, seen without following a link.
struct NameStatus {
    enum class Kind { Missing, RegularFile, Folder, Link, Other };
    Kind kind = Kind::Missing;
    mode_t permissions = 0;  // the permission bits of what is there
    bool writable = false;   // a regular file this process may write into
    nlink_t links = 0;       // its names; none for a folder that was removed while open
    qint64 size = 0;         // its length in bytes, for a regular file
    // For a link, what it leads to in the end: Missing when that is nothing,
    // Other for a loop. Only looked at, never opened.
    Kind target = Kind::Missing;
};

// The room on a file system, in bytes.
struct DiskSpace {
    qint64 free = 0;  // what an unprivileged process may still write
    qint64 size = 0;  // the whole file system
};

// The file operations of the core, one system call each, behind one
// interface so that tests can make any of them fail. A folder is an open
// descriptor and a name is one component in the file system's own bytes,
// so no name can lead outside its folder; names are never followed when
// they are links. Every operation may be called from any thread.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    // A folder, opened for the operations below, for listing and for flushing.
    virtual SystemResult<int> OpenFolder(const QByteArray& path) = 0;
    // The folder `name` inside `folder`, opened as OpenFolder opens one but
    // never through a link: ENOTDIR when a link, or anything else that is
    // not a folder, has the name.
    virtual SystemResult<int> OpenSubfolder(int folder, const QByteArray& name) = 0;
    virtual SystemResult<NameStatus> Status(int folder, const QByteArray& name) = 0;
    // What an open descriptor is: its kind, permissions, names and size, as
    // Status tells them of a name (neither `writable` nor `target`).
    virtual SystemResult<NameStatus> Status(int file) = 0;
    // A file without a name in `folder`, which vanishes when closed unless
    // it is given one; EOPNOTSUPP, EISDIR or EINVAL where the file system
    // cannot make one.
    virtual SystemResult<int> CreateUnnamed(int folder, mode_t mode) = 0;
    // A new folder; EEXIST when anything, a link too, has the name.
    virtual SystemResult<> CreateFolder(int folder, const QByteArray& name, mode_t mode) = 0;
    // A new file for writing; EEXIST when anything, a link too, has the name.
    virtual SystemResult<int> CreateNew(int folder, const QByteArray& name, mode_t mode) = 0;
    // An existing file for reading, never through a link (ELOOP) and never
    // waiting on a pipe.
    virtual SystemResult<int> OpenExisting(int folder, const QByteArray& name) = 0;
    // A file at `path` for reading, through links as a user's path is meant,
    // and never waiting on a pipe: whoever reads asks Status what it is.
    virtual SystemResult<int> OpenForReading(const QByteArray& path) = 0;
    // Up to `count` bytes into `bytes`: how many came, 0 at the file's end.
    // A read may bring fewer than asked before the end.
    virtual SystemResult<qint64> Read(int file, char* bytes, qint64 count) = 0;
    // All `count` bytes, or the error that stopped them.
    virtual SystemResult<> Write(int file, const char* bytes, qint64 count) = 0;
    // The same at `offset`, leaving the position of Write where it was: for
    // formats whose header is finished once the data is written.
    virtual SystemResult<> WriteAt(int file, qint64 offset, const char* bytes, qint64 count) = 0;
    virtual SystemResult<> SetPermissions(int file, mode_t permissions) = 0;
    // Gives an unnamed file its name; EEXIST when the name is taken.
    virtual SystemResult<> Link(int file, int folder, const QByteArray& name) = 0;
    // Moves `from` to `to` in one step, replacing whatever file or link `to` was.
    virtual SystemResult<> Rename(int folder, const QByteArray& from, const QByteArray& to) = 0;
    // Removes a name; a link goes as a link, its target untouched.
    virtual SystemResult<> Remove(int folder, const QByteArray& name) = 0;
    // Every name in the folder, hidden ones too, without "." and "..".
    virtual SystemResult<QList<QByteArray>> List(int folder) = 0;
    // Takes the file's exclusive lock without waiting: false when another
    // open file holds it. The lock lasts until the file is closed.
    virtual SystemResult<bool> TryLock(int file) = 0;
    // Starts writing `count` bytes of the file from `offset` to the disk,
    // without waiting for them.
    virtual SystemResult<> StartWriteBack(int file, qint64 offset, qint64 count) = 0;
    // Writes whatever of the file is not yet on the disk and waits until all
    // of it is there: its bytes only, neither its size nor the disk's cache.
    virtual SystemResult<> WaitForWriteBack(int file) = 0;
    // The file's bytes and what finds them on the disk, waited for.
    virtual SystemResult<> Flush(int fileOrFolder) = 0;
    // The same for the file's bytes and its size, not its times.
    virtual SystemResult<> FlushData(int file) = 0;
    // Sets the times of the file or folder to now.
    virtual SystemResult<> Touch(int fileOrFolder) = 0;
    // Everything written to the file system that holds `fileOrFolder`, waited for.
    virtual SystemResult<> FlushFileSystem(int fileOrFolder) = 0;
    // The room on the file system that holds `fileOrFolder`.
    virtual SystemResult<DiskSpace> FreeSpace(int fileOrFolder) = 0;
    // The type of the file system that holds `fileOrFolder`, as the kernel
    // numbers them (f_type of statfs).
    virtual SystemResult<qint64> FileSystemType(int fileOrFolder) = 0;
    // Closes the descriptor, which is gone whatever the result.
    virtual SystemResult<> Close(int descriptor) = 0;
};

// The operating system's own file operations.
FileSystem& SystemFiles();
