#pragma once

#include "bank/error.h"
#include "files/file_handle.h"
#include "files/file_system.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <expected>
#include <memory>
#include <vector>

class WholeFile;

// How soon the files of a run must be safe on the disk.
enum class Durability {
    // Left to the system's own write-back: files rebuilt at will, as the
    // preview cache and the dragged-out files are.
    None,
    // Each file on the disk, under its name, before its commit returns.
    EachFile,
    // Every file on the disk once Finish() returns, with one flush for the
    // whole run instead of one per file: an export.
    Run,
};

// The files written in one go (an export, a preview conversion) and the
// folders they go to. Each folder is opened once, and on first use the
// temporary files that an interrupted run left in it are removed. One
// thread at a time.
class WriteRun {
public:
    explicit WriteRun(Durability durability, FileSystem& files = SystemFiles());
    ~WriteRun();
    WriteRun(const WriteRun&) = delete;
    WriteRun& operator=(const WriteRun&) = delete;

    // Begins the file that appears at `path`, whole, when it is committed;
    // until then whatever stood at `path` stays as it was. Refused where a
    // folder or a read-only file has the name; a link or anything else
    // that is no regular file is replaced as a name, never written through.
    std::expected<WholeFile, Error> Create(const QString& path);

    // Under Durability::Run, puts every file committed so far on the disk:
    // the file system of each folder flushed once, then the folder itself.
    // Each failure names a file whose bytes may not have reached the disk;
    // nothing to do under the other durabilities.
    QList<Error> Finish();

private:
    friend class WholeFile;

    struct Folder {
        QString path;
        FileHandle handle;
        // Cleared once the file system refuses unnamed files (vfat, some
        // network file systems), so the rest go by a temporary name at once.
        bool unnamedFiles = true;
        // The files committed since the last flush, for naming the ones a
        // failed flush concerns.
        QStringList committed;
    };

    // A hidden file of its own name in `folder`, locked so that no other
    // run takes it for a leftover.
    struct Temporary {
        QByteArray name;
        FileHandle file;
    };

    SystemResult<Folder*> FolderOf(const QString& path);
    void RemoveLeftovers(Folder& folder);
    SystemResult<Temporary> CreateTemporary(Folder& folder);
    // Under Durability::Run, a committed file waits for Finish().
    void Committed(Folder& folder, const QString& path);
    QList<Error> Unflushed(Folder& folder, SystemError failure);

    FileSystem& files;
    Durability durability;
    std::vector<std::unique_ptr<Folder>> folders;
};
