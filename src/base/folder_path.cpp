/*
 * Joins folder and file names; the ':' guard sees the joined text, so it covers such folders too.
 */
#include "folder_path.h"

QString FileSystemPath(const QString& path)
{
    return path.startsWith(u':') ? QStringLiteral("./") + path : path;
}

QString PathInFolder(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return FileSystemPath(name);
    return FileSystemPath(folder.endsWith(u'/') ? folder + name : folder + u'/' + name);
}
