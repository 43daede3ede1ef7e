/*
 * Turns Linux file calls into results that carry errno as a value. Checked and Descriptor read
 * errno straight after the call they wrap, before another call can change it, and both write
 * methods share the loop in WriteAll. Names are resolved against an open folder descriptor, so
 * work stays in the same folder even if its path is renamed meanwhile. Descriptors are handed out
 * as plain ints that the caller must pass to Close.
 */
#include "files/posix_file_system.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

SystemError LastError()
{
    return SystemError{errno};
}

// Suits only calls that answer 0 on success; a returned descriptor or byte count would read as a
// failure here.
SystemResult<> Checked(int result)
{
    if (result != 0)
        return std::unexpected(LastError());
    return {};
}

SystemResult<int> Descriptor(int descriptor)
{
    // 0 is a valid descriptor, so only a negative result means failure.
    if (descriptor < 0)
        return std::unexpected(LastError());
    return descriptor;
}

// All `count` bytes through `call` (a write of `size` bytes from `from`,
// `done` bytes after the first), or the error that stopped them.
template <typename Call>
SystemResult<> WriteAll(const char* bytes, qint64 count, const Call& call)
{
    // Short writes are resumed: if a call takes 4 of 10 bytes, the next is asked for 6, starting
    // at bytes + 4. A count of 0 makes no call and succeeds.
    for (qint64 done = 0; done < count;) {
        const ssize_t written = call(bytes + done, std::size_t(std::min<qint64>(count - done, SSIZE_MAX)), done);
        if (written < 0) {
            // The signal came before any byte was taken, so the same piece is tried again with
            // `done` unchanged.
            if (errno == EINTR)
                continue;
            return std::unexpected(LastError());
        }
        // A write that takes nothing would loop for ever; the disk is full.
        if (written == 0)
            return std::unexpected(SystemError{ENOSPC});
        done += written;
    }
    return {};
}

NameStatus::Kind KindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return NameStatus::Kind::RegularFile;
    if (S_ISDIR(mode))
        return NameStatus::Kind::Folder;
    if (S_ISLNK(mode))
        return NameStatus::Kind::Link;
    return NameStatus::Kind::Other;
}

NameStatus StatusOf(const struct stat& status)
{
    NameStatus result;
    result.kind = KindOf(status.st_mode);
    // Drops the file type but keeps the set-ID and sticky bits: 0100644 becomes 0644.
    result.permissions = status.st_mode & 07777;
    // An open folder that has been removed shows 0 links here, which WriteRun::CreateIn tests for.
    result.links = status.st_nlink;
    result.size = qint64(status.st_size);
    return result;
}

// What a link leads to, followed by the system to its end.
NameStatus::Kind TargetKind(int folder, const QByteArray& name)
{
    struct stat status{};
    if (::fstatat(folder, name.constData(), &status, 0) == 0)
        return KindOf(status.st_mode);
    // A link whose target does not exist counts as missing; a target that cannot be examined, as
    // in a loop of links, counts as Other.
    return errno == ENOENT ? NameStatus::Kind::Missing : NameStatus::Kind::Other;
}

// An unnamed file is named through its entry in /proc, the one way that
// needs no privilege; without /proc it could never be named, so none is made.
bool CanNameUnnamedFiles()
{
    // Asked once; the answer holds for the life of the process, even if /proc is mounted later.
    static const bool available = ::access("/proc/self/fd", X_OK) == 0;
    return available;
}

}  // namespace

SystemResult<int> PosixFileSystem::OpenFolder(const QByteArray& path)
{
    return Descriptor(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// With O_DIRECTORY, Linux answers a link at the name with ENOTDIR, not ELOOP.
SystemResult<int> PosixFileSystem::OpenSubfolder(int folder, const QByteArray& name)
{
    return Descriptor(::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

SystemResult<NameStatus> PosixFileSystem::Status(int folder, const QByteArray& name)
{
    struct stat status{};
    if (::fstatat(folder, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        // A free name is an answer, not an error, so callers need not pick ENOENT out of the
        // failures.
        if (errno == ENOENT)
            return NameStatus{};
        return std::unexpected(LastError());
    }
    NameStatus result = StatusOf(status);
    // AT_EACCESS checks the effective user, as opening the file would. This also notices a
    // read-only file system, which the mode bits do not show, but an administrator passes it
    // whatever the bits say, so CreateIn looks at those too.
    if (result.kind == NameStatus::Kind::RegularFile)
        result.writable = ::faccessat(folder, name.constData(), W_OK, AT_EACCESS) == 0;
    if (result.kind == NameStatus::Kind::Link)
        result.target = TargetKind(folder, name);
    return result;
}

// Leaves `writable` and `target` at their defaults, since finding either takes a name.
SystemResult<NameStatus> PosixFileSystem::Status(int file)
{
    struct stat status{};
    if (::fstat(file, &status) != 0)
        return std::unexpected(LastError());
    return StatusOf(status);
}

SystemResult<int> PosixFileSystem::CreateUnnamed(int folder, mode_t mode)
{
#ifdef O_TMPFILE
    // WriteRun takes this error as a sign to use temporary names in the folder from then on.
    if (!CanNameUnnamedFiles())
        return std::unexpected(SystemError{EOPNOTSUPP});
    // O_EXCL must stay out of these flags: with O_TMPFILE it would forbid giving the file a name
    // later, and Link would fail.
    return Descriptor(::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
#else
    Q_UNUSED(folder);
    Q_UNUSED(mode);
    return std::unexpected(SystemError{EOPNOTSUPP});
#endif
}

SystemResult<> PosixFileSystem::CreateFolder(int folder, const QByteArray& name, mode_t mode)
{
    return Checked(::mkdirat(folder, name.constData(), mode));
}

SystemResult<int> PosixFileSystem::CreateNew(int folder, const QByteArray& name, mode_t mode)
{
    // O_EXCL makes a taken name fail with EEXIST, even one held by a dangling link;
    // WriteRun::CreateTemporary then tries another name.
    return Descriptor(::openat(folder, name.constData(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, mode));
}

SystemResult<int> PosixFileSystem::OpenExisting(int folder, const QByteArray& name)
{
    // A link at the name fails with ELOOP, which WriteRun::RemoveLeftovers relies on. O_NONBLOCK
    // keeps a named pipe from holding up the open.
    return Descriptor(::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
}

// Opened without blocking, as a named pipe would wait for a writer; a
// regular file reads the same either way, so the flag goes once it is one.
SystemResult<int> PosixFileSystem::OpenForReading(const QByteArray& path)
{
    const int file = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file < 0)
        return std::unexpected(LastError());
    struct stat status{};
    if (::fstat(file, &status) == 0 && S_ISREG(status.st_mode))
        (void)::fcntl(file, F_SETFL, ::fcntl(file, F_GETFL) & ~O_NONBLOCK);
    return file;
}

// May return fewer bytes than asked for; 0 means the end of the file when `count` is above 0.
SystemResult<qint64> PosixFileSystem::Read(int file, char* bytes, qint64 count)
{
    for (;;) {
        const ssize_t got = ::read(file, bytes, std::size_t(std::min<qint64>(count, SSIZE_MAX)));
        if (got >= 0)
            return qint64(got);
        if (errno != EINTR)
            return std::unexpected(LastError());
    }
}

SystemResult<> PosixFileSystem::Write(int file, const char* bytes, qint64 count)
{
    return WriteAll(bytes, count,
                    [&](const char* from, std::size_t size, qint64) { return ::write(file, from, size); });
}

SystemResult<> PosixFileSystem::WriteAt(int file, qint64 offset, const char* bytes, qint64 count)
{
    // pwrite leaves the file position alone, so later calls to Write still append. With offset 100
    // and 4 bytes done, the next piece goes to 104.
    return WriteAll(bytes, count, [&](const char* from, std::size_t size, qint64 done) {
        return ::pwrite(file, from, size, off_t(offset + done));
    });
}

SystemResult<> PosixFileSystem::SetPermissions(int file, mode_t permissions)
{
    return Checked(::fchmod(file, permissions));
}

SystemResult<> PosixFileSystem::Link(int file, int folder, const QByteArray& name)
{
    // Descriptor 7 gives "/proc/self/fd/7". AT_SYMLINK_FOLLOW leads through that entry to the open
    // file; without it the call would try to link the entry itself. A taken name is never replaced
    // but fails with EEXIST, on which WholeFile::GiveName depends.
    const QByteArray source = "/proc/self/fd/" + QByteArray::number(file);
    return Checked(::linkat(AT_FDCWD, source.constData(), folder, name.constData(), AT_SYMLINK_FOLLOW));
}

SystemResult<> PosixFileSystem::Rename(int folder, const QByteArray& from, const QByteArray& to)
{
    // Replaces a file already at `to` in one step, so that name leads to either the old file or
    // the new one.
    return Checked(::renameat(folder, from.constData(), folder, to.constData()));
}

SystemResult<> PosixFileSystem::Remove(int folder, const QByteArray& name)
{
    return Checked(::unlinkat(folder, name.constData(), 0));
}

SystemResult<> PosixFileSystem::RemoveFolder(int folder, const QByteArray& name)
{
    return Checked(::unlinkat(folder, name.constData(), AT_REMOVEDIR));
}

SystemResult<QList<QByteArray>> PosixFileSystem::List(int folder)
{
    // A descriptor of its own, so the listing starts at the beginning
    // however often the folder is listed.
    const int own = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (own < 0)
        return std::unexpected(LastError());
    // On success the listing owns the descriptor and closedir closes it; only on failure must it
    // be closed here.
    DIR* listing = ::fdopendir(own);
    if (!listing) {
        // Saved first, as close may change errno.
        const SystemError error = LastError();
        ::close(own);
        return std::unexpected(error);
    }
    QList<QByteArray> names;
    // readdir returns null both at the end and on failure, and only errno tells them apart, so it
    // is cleared before each call.
    errno = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
        errno = 0;
    }
    // Read before closedir can overwrite it. After a failure the names gathered so far are
    // dropped, so a partial list is not taken for a whole one.
    const int failure = errno;
    ::closedir(listing);
    if (failure != 0)
        return std::unexpected(SystemError{failure});
    return names;
}

SystemResult<bool> PosixFileSystem::TryLock(int file)
{
    // The lock belongs to this opening of the file: a second open is refused it even within the
    // same process, and it goes when the last descriptor of this opening is closed.
    if (::flock(file, LOCK_EX | LOCK_NB) == 0)
        return true;
    if (errno == EWOULDBLOCK)
        return false;
    return std::unexpected(LastError());
}

SystemResult<> PosixFileSystem::StartWriteBack(int file, qint64 offset, qint64 count)
{
    return Checked(::sync_file_range(file, offset, count, SYNC_FILE_RANGE_WRITE));
}

// A length of 0 reaches to the file's end, wherever that is by then.
SystemResult<> PosixFileSystem::WaitForWriteBack(int file)
{
    // Waits for writes under way, starts the remaining ones and waits for those too. Metadata such
    // as a new file size is not covered, which is why WriteRun::FlushFolder touches and flushes
    // the folder afterwards.
    return Checked(::sync_file_range(file, 0, 0,
                                     SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER));
}

SystemResult<> PosixFileSystem::Flush(int fileOrFolder)
{
    return Checked(::fsync(fileOrFolder));
}

SystemResult<> PosixFileSystem::FlushData(int file)
{
    return Checked(::fdatasync(file));
}

SystemResult<> PosixFileSystem::Touch(int fileOrFolder)
{
    // Null sets both times to now.
    return Checked(::futimens(fileOrFolder, nullptr));
}

SystemResult<> PosixFileSystem::FlushFileSystem(int fileOrFolder)
{
    return Checked(::syncfs(fileOrFolder));
}

SystemResult<DiskSpace> PosixFileSystem::FreeSpace(int fileOrFolder)
{
    struct statvfs status{};
    if (::fstatvfs(fileOrFolder, &status) != 0)
        return std::unexpected(LastError());
    // The counts are in units of f_frsize, not f_bsize: 1000 blocks of 4096 give 4096000 bytes.
    // f_bavail leaves out the blocks reserved for administrators.
    const qint64 block = qint64(status.f_frsize);
    return DiskSpace{qint64(status.f_bavail) * block, qint64(status.f_blocks) * block};
}

SystemResult<qint64> PosixFileSystem::FileSystemType(int fileOrFolder)
{
    struct statfs status{};
    if (::fstatfs(fileOrFolder, &status) != 0)
        return std::unexpected(LastError());
    return qint64(status.f_type);
}

SystemResult<> PosixFileSystem::Close(int descriptor)
{
    // Linux frees the descriptor even when close is interrupted, so it is
    // never closed twice.
    if (::close(descriptor) != 0 && errno != EINTR)
        return std::unexpected(LastError());
    return {};
}

FileSystem& SystemFiles()
{
    // Built on the first call, which the language makes thread-safe.
    static PosixFileSystem files;
    return files;
}
