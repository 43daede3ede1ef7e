#include "folder_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool DirExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    return QFileInfo(path).isDir();
}

void DeleteFilesIn(const QString& folder)
{
    if (folder.isEmpty())
        return;
    // System lists dangling links too; links to folders come with AllDirs.
    const QDir dir(folder);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // A link is removed as a link: unlinking never touches its target.
        if (entry.isSymbolicLink() || entry.isFile())
            QFile::remove(entry.filePath());
    }
}
