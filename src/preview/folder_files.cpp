/*
 * Deletes the files and links directly inside a folder and gathers a reason for each one that
 * resists. The folder is opened once, and listing, status and removal then take bare names against
 * that one descriptor. Failing to open or list the folder ends the work with a single error, while
 * a failure on one name only adds to the list.
 */
#include "folder_files.h"

#include "base/folder_path.h"
#include "files/failure_reason.h"
#include "files/make_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// A link goes as a link, its target untouched; folders, pipes and the like stay.
bool Deletable(const NameStatus& status)
{
    return status.kind == NameStatus::Kind::RegularFile || status.kind == NameStatus::Kind::Link;
}

Error CannotDelete(const QString& path, SystemError failure)
{
    return Error{QDir::toNativeSeparators(path),
                 QStringLiteral("cannot be deleted: ") + FileFailureReason(failure.number)};
}

Error CannotEmpty(const QString& folder, SystemError failure)
{
    // Cleaning the path drops a trailing separator, so "pa1x/" is told as "pa1x".
    return Error{QDir::toNativeSeparators(QDir::cleanPath(folder)),
                 QStringLiteral("cannot be emptied: ") + FileFailureReason(failure.number)};
}

}  // namespace

bool DirExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    return QFileInfo(path).isDir();
}

QList<Error> DeleteFilesIn(const QString& folder, int ownNames, FileSystem& files)
{
    return DeleteFilesIn(folder, ownNames, [](const QByteArray&) { return true; }, files);
}

QList<Error> DeleteFilesIn(const QString& folder, int ownNames,
                           const std::function<bool(const QByteArray& name)>& chosen, FileSystem& files)
{
    // An empty name is no folder, least of all the current one.
    if (folder.isEmpty())
        return {};
    const auto opened = OpenOwnFolder(files, folder, ownNames);
    if (!opened)
        return {CannotEmpty(folder, opened.error())};
    // An open that succeeds without a folder is no failure, so the list stays empty.
    if (!*opened)
        return {};
    // `opened` keeps the handle, so it must outlive the loop that uses this number.
    const int descriptor = (*opened)->Descriptor();
    const auto names = files.List(descriptor);
    if (!names)
        return {CannotEmpty(folder, names.error())};
    QList<Error> failures;
    for (const QByteArray& name : *names) {
        if (!chosen(name))
            continue;
        // The decoded path serves the error messages alone; Status and Remove take the raw bytes
        // as listed.
        const QString path = PathInFolder(folder, QFile::decodeName(name));
        const auto status = files.Status(descriptor, name);
        if (!status) {
            failures.append(CannotDelete(path, status.error()));
            continue;
        }
        if (!Deletable(*status))
            continue;
        if (auto removed = files.Remove(descriptor, name); !removed)
            failures.append(CannotDelete(path, removed.error()));
    }
    return failures;
}
