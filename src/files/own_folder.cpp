#include "files/own_folder.h"

#include "files/make_folders.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <cerrno>

namespace {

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
SystemResult<FileHandle> Enter(FileSystem& files, int folder, const QByteArray& name,
                                              std::optional<mode_t> mode)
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

} // namespace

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
