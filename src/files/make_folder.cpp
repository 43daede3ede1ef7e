#include "make_folder.h"

#include "file_failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>

namespace {

// Paths are taken apart as text: Qt's path classes read a leading ':' as
// one of the program's built-in resources.
QString Absolute(const QString& path)
{
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::currentPath() + u'/' + path);
}

QString Parent(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

QString Child(const QString& folder, const QString& name)
{
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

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

// `path` taken apart as text into the user's folder and the program's own names below it.
struct OwnPath {
    QString parent;
    QStringList names;
};

OwnPath Split(const QString& path, int ownNames)
{
    OwnPath split{QDir::cleanPath(path), {}};
    for (int k = 0; k < ownNames; ++k) {
        const qsizetype slash = split.parent.lastIndexOf(u'/');
        split.names.prepend(split.parent.mid(slash + 1));
        split.parent = slash <= 0 ? QStringLiteral("/") : split.parent.left(slash);
    }
    return split;
}

// The own folder `name` in `folder`; what else stands at the name goes as a
// name. With `mode`, a missing folder is made; without, a closed handle
// stands for it (a closed handle rather than an optional one, which GCC 12
// wrongly warns of as used uninitialised).
SystemResult<FileHandle> Enter(FileSystem& files, int folder, const QByteArray& name, std::optional<mode_t> mode)
{
    auto opened = files.OpenSubfolder(folder, name);
    if (opened)
        return FileHandle(files, *opened);
    if (opened.error().number == ENOTDIR) {
        if (auto removed = files.Remove(folder, name); !removed && removed.error().number != ENOENT)
            return std::unexpected(removed.error());
    } else if (opened.error().number != ENOENT) {
        return std::unexpected(opened.error());
    }
    if (!mode)
        return FileHandle();
    // Another copy of the program may make the same folder meanwhile; it is there all the same.
    if (auto made = files.CreateFolder(folder, name, *mode); !made && made.error().number != EEXIST)
        return std::unexpected(made.error());
    opened = files.OpenSubfolder(folder, name);
    if (!opened)
        return std::unexpected(opened.error());
    return FileHandle(files, *opened);
}

SystemResult<FileHandle> Open(FileSystem& files, const QString& path, int ownNames, std::optional<mode_t> mode)
{
    const OwnPath split = Split(path, ownNames);
    const QByteArray parentPath = QFile::encodeName(split.parent);
    auto opened = files.OpenFolder(parentPath);
    if (!opened && mode && opened.error().number == ENOENT) {
        if (auto made = MakeFolders(files, split.parent, *mode); !made)
            return std::unexpected(made.error());
        opened = files.OpenFolder(parentPath);
    }
    if (!opened) {
        // Without the user's folder there is nothing of the program's in it.
        if (!mode && (opened.error().number == ENOENT || opened.error().number == ENOTDIR))
            return FileHandle();
        return std::unexpected(opened.error());
    }
    FileHandle folder(files, *opened);
    for (const QString& name : split.names) {
        auto next = Enter(files, folder.Descriptor(), QFile::encodeName(name), mode);
        if (!next || !next->IsOpen())
            return next;
        folder = std::move(*next);
    }
    return folder;
}

}  // namespace

SystemResult<> MakeFolders(FileSystem& files, const QString& path, mode_t mode)
{
    QString existing = Absolute(path);
    QStringList missing;
    auto opened = files.OpenFolder(QFile::encodeName(existing));
    while (!opened && opened.error().number == ENOENT && existing != QStringLiteral("/")) {
        missing.prepend(existing.mid(existing.lastIndexOf(u'/') + 1));
        existing = Parent(existing);
        opened = files.OpenFolder(QFile::encodeName(existing));
    }
    if (!opened)
        return std::unexpected(opened.error());
    FileHandle parent(files, *opened);
    for (const QString& name : missing) {
        // Another program may make the same folder meanwhile; it is there all the same.
        const auto made = files.CreateFolder(parent.Descriptor(), QFile::encodeName(name), mode);
        if (!made && made.error().number != EEXIST)
            return made;
        existing = Child(existing, name);
        const auto next = files.OpenFolder(QFile::encodeName(existing));
        if (!next)
            return std::unexpected(next.error());
        parent = FileHandle(files, *next);
    }
    return {};
}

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

SystemResult<std::optional<FileHandle>> OpenOwnFolder(FileSystem& files, const QString& path, int ownNames)
{
    auto opened = Open(files, path, ownNames, std::nullopt);
    if (!opened)
        return std::unexpected(opened.error());
    if (!opened->IsOpen())
        return std::optional<FileHandle>();
    return std::move(*opened);
}

SystemResult<FileHandle> MakeOwnFolder(FileSystem& files, const QString& path, int ownNames, mode_t mode)
{
    return Open(files, path, ownNames, mode);
}
