#include "files/make_folders.h"

#include "files/file_handle.h"

#include <QDir>
#include <QFile>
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

} // namespace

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
