#include "make_folder.h"

#include "file_failure.h"
#include "files/file_handle.h"
#include "files/make_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace {

// New folders get what the user's umask leaves of every permission, as
// any program's do.
constexpr mode_t NewFolderMode = 0777;

// Why the name of `folder` cannot become a folder when something else
// stands there; nothing when nothing does, or when that cannot be seen.
std::optional<QString> InTheWay(const QString& folder, FileSystem& files)
{
    const QFileInfo info(folder);
    const auto parent = files.OpenFolder(QFile::encodeName(info.path()));
    if (!parent)
        return std::nullopt;
    const FileHandle handle(files, *parent);
    const auto status = files.Status(handle.Descriptor(), QFile::encodeName(info.fileName()));
    if (!status)
        return std::nullopt;
    using Kind = NameStatus::Kind;
    if (status->kind == Kind::Link && status->target == Kind::Missing)
        return QStringLiteral("\"%1\" is a link to something that does not exist").arg(info.fileName());
    if (status->kind == Kind::Missing || status->kind == Kind::Folder
        || (status->kind == Kind::Link && status->target == Kind::Folder))
        return std::nullopt;
    return QStringLiteral("a file named \"%1\" is in its place").arg(info.fileName());
}

} // namespace

std::expected<void, Error> MakeFolder(const QString& folder, const QString& role, FileSystem& files)
{
    // A folder, or a link to one, is there already.
    if (const auto opened = files.OpenFolder(QFile::encodeName(folder))) {
        (void)files.Close(*opened);
        return {};
    }
    const auto failed = [&](const QString& reason) {
        return std::unexpected(
            Error{QDir::toNativeSeparators(folder), role + QStringLiteral(" cannot be created: ") + reason});
    };
    if (const auto obstacle = InTheWay(folder, files))
        return failed(*obstacle);
    if (const auto made = MakeFolders(files, folder, NewFolderMode); !made)
        return failed(FileFailureReason(made.error().number));
    return {};
}
