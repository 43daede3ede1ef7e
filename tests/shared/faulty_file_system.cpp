/*
 * Wraps the real file system so that a test can make a chosen call fail, run code just before it,
 * or answer it with made-up values. Fail and Before store what is to happen, and Injected counts
 * the calls of each operation and decides whether the current one fails. Most operations hand Pass
 * their kind and a lambda with the real call; Close asks Injected directly. The lock guards the
 * counts, faults and actions. Set these up before the call they aim at, since the counts run on
 * until Clear.
 */
#include "faulty_file_system.h"

#include <QFile>

#include <algorithm>

// The call number counts from 1 since the start or the last Clear, not from this request. With
// call 3, only the third call fails, or the third and all later ones when lasting is set. Injected
// looks up one fault per operation, so a second request for the same operation takes the place of
// the first.
void FaultyFileSystem::Fail(FileOperation operation, int errorNumber, int call, bool lasting)
{
    const std::lock_guard hold(lock);
    faults.insert(operation, Fault{call, errorNumber, lasting});
}

// Unlike a lasting fault, an action runs on the one call whose number matches. It doesn't replace
// the operation, which can still go on or fail afterwards.
void FaultyFileSystem::Before(FileOperation operation, int call, std::function<void()> action)
{
    const std::lock_guard hold(lock);
    actions.insert(operation, Action{call, std::move(action)});
}

// Restarts the counting at 1 along with dropping faults and actions. The read limit and the
// answers set for free space and file system type stay in force.
void FaultyFileSystem::Clear()
{
    const std::lock_guard hold(lock);
    calls.clear();
    faults.clear();
    actions.clear();
}

// Returns the error number to fail with, or 0 when the call may go ahead.
int FaultyFileSystem::Injected(FileOperation operation)
{
    std::unique_lock hold(lock);
    // The number is fixed before the action runs, so calls made by the action get later numbers
    // and don't set it off again.
    const int call = ++calls[operation];
    if (const auto action = actions.constFind(operation); action != actions.constEnd() && action->call == call) {
        // The action may itself use the file system, so it runs unlocked.
        const std::function<void()> run = action->run;
        hold.unlock();
        run();
        hold.lock();
    }
    // Looked up only after the action, so a fault the action itself sets for this call already
    // takes effect.
    const auto fault = faults.constFind(operation);
    if (fault == faults.constEnd())
        return 0;
    if (call == fault->call || (fault->lasting && call > fault->call))
        return fault->errorNumber;
    return 0;
}

SystemResult<int> FaultyFileSystem::OpenFolder(const QByteArray& path)
{
    // The lambda captures the arguments by reference, so it must run before this method returns.
    // The same holds for the operations below.
    return Pass<SystemResult<int>>(FileOperation::OpenFolder, [&](FileSystem& real) { return real.OpenFolder(path); });
}

SystemResult<int> FaultyFileSystem::OpenSubfolder(int folder, const QByteArray& name)
{
    return Pass<SystemResult<int>>(FileOperation::OpenSubfolder,
                                   [&](FileSystem& real) { return real.OpenSubfolder(folder, name); });
}

SystemResult<NameStatus> FaultyFileSystem::Status(int folder, const QByteArray& name)
{
    return Pass<SystemResult<NameStatus>>(FileOperation::Status,
                                          [&](FileSystem& real) { return real.Status(folder, name); });
}

// Shares its operation with the overload that takes a name, so calls to either one advance the
// same count.
SystemResult<NameStatus> FaultyFileSystem::Status(int file)
{
    return Pass<SystemResult<NameStatus>>(FileOperation::Status, [&](FileSystem& real) { return real.Status(file); });
}

SystemResult<> FaultyFileSystem::CreateFolder(int folder, const QByteArray& name, mode_t mode)
{
    return Pass<SystemResult<>>(FileOperation::CreateFolder,
                                [&](FileSystem& real) { return real.CreateFolder(folder, name, mode); });
}

SystemResult<int> FaultyFileSystem::CreateUnnamed(int folder, mode_t mode)
{
    return Pass<SystemResult<int>>(FileOperation::CreateUnnamed,
                                   [&](FileSystem& real) { return real.CreateUnnamed(folder, mode); });
}

SystemResult<int> FaultyFileSystem::CreateNew(int folder, const QByteArray& name, mode_t mode)
{
    return Pass<SystemResult<int>>(FileOperation::CreateNew,
                                   [&](FileSystem& real) { return real.CreateNew(folder, name, mode); });
}

SystemResult<int> FaultyFileSystem::OpenExisting(int folder, const QByteArray& name)
{
    return Pass<SystemResult<int>>(FileOperation::OpenExisting,
                                   [&](FileSystem& real) { return real.OpenExisting(folder, name); });
}

SystemResult<int> FaultyFileSystem::OpenForReading(const QByteArray& path)
{
    return Pass<SystemResult<int>>(FileOperation::OpenForReading,
                                   [&](FileSystem& real) { return real.OpenForReading(path); });
}

SystemResult<qint64> FaultyFileSystem::Read(int file, char* bytes, qint64 count)
{
    return Pass<SystemResult<qint64>>(FileOperation::Read, [&](FileSystem& real) {
        // Read once, so that the test and the minimum use the same value. A limit of 0 or less
        // means none; with 4096, a request for 10000 bytes asks for 4096, which lets a test
        // exercise callers on short reads.
        const qint64 limit = readLimit;
        return real.Read(file, bytes, limit > 0 ? std::min(count, limit) : count);
    });
}

SystemResult<> FaultyFileSystem::Write(int file, const char* bytes, qint64 count)
{
    return Pass<SystemResult<>>(FileOperation::Write, [&](FileSystem& real) { return real.Write(file, bytes, count); });
}

SystemResult<> FaultyFileSystem::WriteAt(int file, qint64 offset, const char* bytes, qint64 count)
{
    return Pass<SystemResult<>>(FileOperation::WriteAt,
                                [&](FileSystem& real) { return real.WriteAt(file, offset, bytes, count); });
}

SystemResult<> FaultyFileSystem::SetPermissions(int file, mode_t permissions)
{
    return Pass<SystemResult<>>(FileOperation::SetPermissions,
                                [&](FileSystem& real) { return real.SetPermissions(file, permissions); });
}

SystemResult<> FaultyFileSystem::Link(int file, int folder, const QByteArray& name)
{
    return Pass<SystemResult<>>(FileOperation::Link, [&](FileSystem& real) { return real.Link(file, folder, name); });
}

SystemResult<> FaultyFileSystem::Rename(int folder, const QByteArray& from, const QByteArray& to)
{
    return Pass<SystemResult<>>(FileOperation::Rename, [&](FileSystem& real) { return real.Rename(folder, from, to); });
}

SystemResult<> FaultyFileSystem::Remove(int folder, const QByteArray& name)
{
    return Pass<SystemResult<>>(FileOperation::Remove, [&](FileSystem& real) { return real.Remove(folder, name); });
}

SystemResult<> FaultyFileSystem::RemoveFolder(int folder, const QByteArray& name)
{
    return Pass<SystemResult<>>(FileOperation::RemoveFolder,
                                [&](FileSystem& real) { return real.RemoveFolder(folder, name); });
}

SystemResult<QList<QByteArray>> FaultyFileSystem::List(int folder)
{
    return Pass<SystemResult<QList<QByteArray>>>(FileOperation::List,
                                                 [&](FileSystem& real) { return real.List(folder); });
}

SystemResult<bool> FaultyFileSystem::TryLock(int file)
{
    return Pass<SystemResult<bool>>(FileOperation::TryLock, [&](FileSystem& real) { return real.TryLock(file); });
}

SystemResult<> FaultyFileSystem::StartWriteBack(int file, qint64 offset, qint64 count)
{
    return Pass<SystemResult<>>(FileOperation::StartWriteBack,
                                [&](FileSystem& real) { return real.StartWriteBack(file, offset, count); });
}

SystemResult<> FaultyFileSystem::WaitForWriteBack(int file)
{
    return Pass<SystemResult<>>(FileOperation::WaitForWriteBack,
                                [&](FileSystem& real) { return real.WaitForWriteBack(file); });
}

// Flush, FlushData and FlushFileSystem are separate operations with counts of their own, so a
// fault on one leaves the other two alone.
SystemResult<> FaultyFileSystem::Flush(int fileOrFolder)
{
    return Pass<SystemResult<>>(FileOperation::Flush, [&](FileSystem& real) { return real.Flush(fileOrFolder); });
}

SystemResult<> FaultyFileSystem::FlushData(int file)
{
    return Pass<SystemResult<>>(FileOperation::FlushData, [&](FileSystem& real) { return real.FlushData(file); });
}

SystemResult<> FaultyFileSystem::Touch(int fileOrFolder)
{
    return Pass<SystemResult<>>(FileOperation::Touch, [&](FileSystem& real) { return real.Touch(fileOrFolder); });
}

SystemResult<> FaultyFileSystem::FlushFileSystem(int fileOrFolder)
{
    return Pass<SystemResult<>>(FileOperation::FlushFileSystem,
                                [&](FileSystem& real) { return real.FlushFileSystem(fileOrFolder); });
}

SystemResult<DiskSpace> FaultyFileSystem::FreeSpace(int fileOrFolder)
{
    return Pass<SystemResult<DiskSpace>>(FileOperation::FreeSpace, [&](FileSystem& real) -> SystemResult<DiskSpace> {
        // The descriptor is turned back into a path through Linux's /proc, because the answers in
        // spaceUnder are kept by folder path.
        const QString path = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(fileOrFolder));
        for (auto under = spaceUnder.constBegin(); under != spaceUnder.constEnd(); ++under) {
            // The added slash keeps the match to whole path parts: the key /a/b covers /a/b and
            // /a/b/c but not /a/bc. The first match wins, so the result for nested keys depends on
            // the order of iteration.
            if (path == under.key() || path.startsWith(under.key() + u'/'))
                return under.value();
        }
        // The general answer comes second, so an answer for a particular folder takes precedence
        // over it.
        if (answeredSpace)
            return *answeredSpace;
        return real.FreeSpace(fileOrFolder);
    });
}

SystemResult<qint64> FaultyFileSystem::FileSystemType(int fileOrFolder)
{
    // The return type is spelled out because the stored answer and the real result have to become
    // the same type.
    return Pass<SystemResult<qint64>>(FileOperation::FileSystemType, [&](FileSystem& real) -> SystemResult<qint64> {
        if (answeredType)
            return *answeredType;
        return real.FileSystemType(fileOrFolder);
    });
}

SystemResult<> FaultyFileSystem::Close(int descriptor)
{
    // An injected failure still closes: a failing close frees the descriptor too.
    if (const int errorNumber = Injected(FileOperation::Close)) {
        (void)SystemFiles().Close(descriptor);
        return std::unexpected(SystemError{errorNumber});
    }
    return SystemFiles().Close(descriptor);
}
