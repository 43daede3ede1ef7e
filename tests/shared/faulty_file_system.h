#pragma once

#include "files/file_system.h"

#include <QMap>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

// File system types (f_type of statfs) for FaultyFileSystem::AnswerType:
// one of each way a run's files are flushed.
namespace FileSystemType {
inline constexpr qint64 Btrfs = 0x9123683E;  // the whole file system flushed
inline constexpr qint64 Ext4 = 0xEF53;       // the run's own files, then the folder
inline constexpr qint64 Fuse = 0x65735546;   // each file on its own
}  // namespace FileSystemType

// The operations of FileSystem, to name the one a fault is put on.
enum class FileOperation {
    OpenFolder,
    OpenSubfolder,
    Status,
    CreateFolder,
    CreateUnnamed,
    CreateNew,
    OpenExisting,
    OpenForReading,
    Read,
    Write,
    WriteAt,
    SetPermissions,
    Link,
    Rename,
    Remove,
    RemoveFolder,
    List,
    TryLock,
    StartWriteBack,
    WaitForWriteBack,
    Flush,
    FlushData,
    Touch,
    FlushFileSystem,
    FreeSpace,
    FileSystemType,
    Close,
};

// The system's own file operations, except for the calls a test makes fail:
// a full disk, an input/output error, a refused permission, a name taken
// meanwhile, a flush that fails, a file system without unnamed files, or a
// process killed in the middle of a file. Encoding threads write through it
// at the same time as the run's own thread, so the counts are kept under a lock.
class FaultyFileSystem final : public FileSystem {
public:
    // Call `call` of `operation` (counted from 1 for each operation) fails
    // with `errorNumber` instead of reaching the system, and so does every
    // later call when `lasting`.
    void Fail(FileOperation operation, int errorNumber, int call = 1, bool lasting = false);
    // Runs `action` just before call `call` of `operation` reaches the system.
    void Before(FileOperation operation, int call, std::function<void()> action);
    // FreeSpace answers `space` for every file system, as a fuller or
    // emptier disk would, until it is asked to answer another.
    void AnswerSpace(DiskSpace space) { answeredSpace = space; }
    // Below `folder` FreeSpace answers `space` instead, as a second disk
    // there would: the folder asked of is found from its descriptor.
    void AnswerSpaceUnder(const QString& folder, DiskSpace space) { spaceUnder.insert(folder, space); }
    // FileSystemType answers `type` for every file system, so the run
    // flushes as on that one, until it is asked to answer another.
    void AnswerType(qint64 type) { answeredType = type; }
    // Every Read brings at most `bytes` bytes, as a pipe or a network
    // file system may; 0 lifts the limit.
    void LimitReads(qint64 bytes) { readLimit = bytes; }
    // The faults go and the counts start again; the answered spaces and
    // type and a read limit stay.
    void Clear();
    int Calls(FileOperation operation) const
    {
        const std::lock_guard hold(lock);
        return calls.value(operation);
    }

    SystemResult<int> OpenFolder(const QByteArray& path) override;
    SystemResult<int> OpenSubfolder(int folder, const QByteArray& name) override;
    SystemResult<NameStatus> Status(int folder, const QByteArray& name) override;
    SystemResult<NameStatus> Status(int file) override;
    SystemResult<> CreateFolder(int folder, const QByteArray& name, mode_t mode) override;
    SystemResult<int> CreateUnnamed(int folder, mode_t mode) override;
    SystemResult<int> CreateNew(int folder, const QByteArray& name, mode_t mode) override;
    SystemResult<int> OpenExisting(int folder, const QByteArray& name) override;
    SystemResult<int> OpenForReading(const QByteArray& path) override;
    SystemResult<qint64> Read(int file, char* bytes, qint64 count) override;
    SystemResult<> Write(int file, const char* bytes, qint64 count) override;
    SystemResult<> WriteAt(int file, qint64 offset, const char* bytes, qint64 count) override;
    SystemResult<> SetPermissions(int file, mode_t permissions) override;
    SystemResult<> Link(int file, int folder, const QByteArray& name) override;
    SystemResult<> Rename(int folder, const QByteArray& from, const QByteArray& to) override;
    SystemResult<> Remove(int folder, const QByteArray& name) override;
    SystemResult<> RemoveFolder(int folder, const QByteArray& name) override;
    SystemResult<QList<QByteArray>> List(int folder) override;
    SystemResult<bool> TryLock(int file) override;
    SystemResult<> StartWriteBack(int file, qint64 offset, qint64 count) override;
    SystemResult<> WaitForWriteBack(int file) override;
    SystemResult<> Flush(int fileOrFolder) override;
    SystemResult<> FlushData(int file) override;
    SystemResult<> Touch(int fileOrFolder) override;
    SystemResult<> FlushFileSystem(int fileOrFolder) override;
    SystemResult<DiskSpace> FreeSpace(int fileOrFolder) override;
    SystemResult<qint64> FileSystemType(int fileOrFolder) override;
    SystemResult<> Close(int descriptor) override;

private:
    struct Fault {
        int call = 0;
        int errorNumber = 0;
        bool lasting = false;
    };
    struct Action {
        int call = 0;
        std::function<void()> run;
    };

    // Counts the call and tells whether it is to fail, with what.
    int Injected(FileOperation operation);

    template <typename Result, typename Real>
    Result Pass(FileOperation operation, Real real)
    {
        if (const int errorNumber = Injected(operation))
            return std::unexpected(SystemError{errorNumber});
        return real(SystemFiles());
    }

    mutable std::mutex lock;
    QMap<FileOperation, int> calls;
    QMap<FileOperation, Fault> faults;
    QMap<FileOperation, Action> actions;
    std::optional<DiskSpace> answeredSpace;
    QMap<QString, DiskSpace> spaceUnder;
    std::optional<qint64> answeredType;
    std::atomic<qint64> readLimit = 0;
};
