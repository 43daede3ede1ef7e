/*
 * Lets code written against FileSystem, such as WriteRun and WholeFile, work on the real Linux
 * file system. A folder is opened first, and its descriptor then goes into the calls that take a
 * name; contents are written and flushed through the file's own descriptor. The class has no
 * fields, so everything a call depends on comes in through its arguments.
 */
#pragma once

#include "files/file_system.h"

// The file operations as Linux offers them, each a single system call
// relative to the folder's descriptor.
class PosixFileSystem final : public FileSystem {
public:
    SystemResult<int> OpenFolder(const QByteArray& path) override;
    SystemResult<int> OpenSubfolder(int folder, const QByteArray& name) override;
    SystemResult<NameStatus> Status(int folder, const QByteArray& name) override;
    SystemResult<NameStatus> Status(int file) override;
    // The file disappears if its descriptor is closed before Link names it.
    SystemResult<int> CreateUnnamed(int folder, mode_t mode) override;
    SystemResult<> CreateFolder(int folder, const QByteArray& name, mode_t mode) override;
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
    SystemResult<QList<QByteArray>> List(int folder) override;
    // False means that another opening of the file holds the lock; an error means that locking
    // itself failed.
    SystemResult<bool> TryLock(int file) override;
    // Promises nothing about durability, as it does not wait for the disk.
    SystemResult<> StartWriteBack(int file, qint64 offset, qint64 count) override;
    SystemResult<> WaitForWriteBack(int file) override;
    SystemResult<> Flush(int fileOrFolder) override;
    SystemResult<> FlushData(int file) override;
    SystemResult<> Touch(int fileOrFolder) override;
    SystemResult<> FlushFileSystem(int fileOrFolder) override;
    SystemResult<DiskSpace> FreeSpace(int fileOrFolder) override;
    SystemResult<qint64> FileSystemType(int fileOrFolder) override;
    SystemResult<> Close(int descriptor) override;
};
