#pragma once

#include "base/error.h"
#include "files/durability.h"
#include "files/file_handle.h"
#include "files/file_system.h"
#include "files/flush_pool.h"
#include "files/run_folder.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <expected>
#include <memory>
#include <optional>
#include <vector>

class WholeFile;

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

    // The file operations the run's files go through.
    FileSystem& Files() const { return files; }

    // Begins the file that appears at `path`, whole, when it is committed;
    // until then whatever stood at `path` stays as it was. Refused where a
    // folder or a read-only file has the name; a link or anything else
    // that is no regular file is replaced as a name, never written through.
    std::expected<WholeFile, Error> Create(const QString& path);

    // Under Durability::Run, puts every file committed so far on the disk,
    // as each folder's file system allows (see FlushMethod): the whole file
    // system flushed once, or the run's own files written and waited for,
    // or each file flushed on its own from the moment it was named; then
    // the folder itself. Each failure names a file whose bytes may not have
    // reached the disk; nothing to do under the other durabilities.
    QList<Error> Finish();

private:
    // A file begun for writing, without a name or under a temporary one.
    struct BegunFile {
        FileHandle file;
        QByteArray temporaryName;
    };

    // The work of Create; `folderGone` tells that it failed because the
    // folder was removed since the run opened it.
    std::expected<WholeFile, Error> CreateIn(const QString& path, bool& folderGone);
    SystemResult<RunFolder*> FolderOf(const QString& path);
    void RemoveLeftovers(RunFolder& folder);
    // Unnamed where the folder's file system can, else under a temporary name.
    SystemResult<BegunFile> BeginFile(RunFolder& folder);
    // A hidden file of its own name in `folder`, locked so that no other
    // run takes it for a leftover.
    SystemResult<BegunFile> CreateTemporary(RunFolder& folder);
    // Waits for the files flushed one by one: those of the folders whose
    // own files are waited for at the end, queued now, and those flushed as
    // each was named. The failures, by path.
    QHash<QString, int> FlushFiles();
    // The folder's flush, or its file system's, once its files are done.
    QList<Error> FlushFolder(RunFolder& folder, const QHash<QString, int>& fileFailures);
    QList<Error> Unflushed(RunFolder& folder, SystemError failure);
    // The files of `folder` whose own flush failed (`fileFailures`, by
    // path), and all of them when the folder's flush failed too.
    QList<Error> Unflushed(RunFolder& folder, const QHash<QString, int>& fileFailures,
                           std::optional<SystemError> folderFailure);
    FlushPool& Flushes();

    FileSystem& files;
    Durability durability;
    std::vector<std::unique_ptr<RunFolder>> folders;
    // Folders removed since the run opened them, kept for the files still
    // open in them.
    std::vector<std::unique_ptr<RunFolder>> removedFolders;
    // Declared after the folders so that it stops, its threads done with
    // their descriptors, before they are closed.
    std::unique_ptr<FlushPool> flushPool;
};
