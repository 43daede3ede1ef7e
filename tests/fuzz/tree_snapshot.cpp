/*
 * Records a folder tree as maps and a set keyed by relative path, and lists how two such records
 * differ. A caller takes one snapshot before an action and one after it, then compares them; the
 * disk is read during the snapshot alone.
 */
#include "tree_snapshot.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// The marker text keeps an unreadable file apart from an empty one.
QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// Two passes are needed: the first finds extra and changed paths, the second missing ones. A file
// replaced by a link is thus reported as a missing file and an unexpected link.
template <typename Map>
QStringList CompareMaps(const Map& actual, const Map& expected, const QString& kind)
{
    QStringList breaches;
    for (auto it = actual.begin(); it != actual.end(); ++it) {
        if (!expected.contains(it.key()))
            breaches.append(QStringLiteral("unexpected %1 %2").arg(kind, it.key()));
        else if (expected.value(it.key()) != it.value())
            breaches.append(QStringLiteral("the %1 %2 is not as expected").arg(kind, it.key()));
    }
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        if (!actual.contains(it.key()))
            breaches.append(QStringLiteral("the %1 %2 is missing").arg(kind, it.key()));
    }
    return breaches;
}

}  // namespace

TreeSnapshot SnapshotTree(const QString& root)
{
    TreeSnapshot tree;
    const QDir top(root);
    // Hidden takes in dot files, and System takes in broken links and pipes, which would otherwise
    // go unnoticed.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        const QString path = top.relativeFilePath(info.filePath());
        // Links must be tested first, since isDir and isFile answer for the target of a link.
        if (info.isSymLink())
            tree.links.insert(path, info.symLinkTarget());
        else if (info.isDir())
            tree.folders.insert(path);
        else if (info.isFile())
            tree.files.insert(path, Contents(info.filePath()));
        else  // a pipe or device, never opened: it could block the reader
            tree.files.insert(path, QByteArray("(not a regular file)"));
    }
    return tree;
}

QStringList CompareTrees(const TreeSnapshot& actual, const TreeSnapshot& expected, const QSet<QString>& tolerated)
{
    QStringList breaches = CompareMaps(actual.files, expected.files, QStringLiteral("file"));
    breaches += CompareMaps(actual.links, expected.links, QStringLiteral("link"));
    for (const QString& folder : actual.folders) {
        if (!expected.folders.contains(folder) && !tolerated.contains(folder))
            breaches.append(QStringLiteral("unexpected folder %1").arg(folder));
    }
    for (const QString& folder : expected.folders) {
        if (!actual.folders.contains(folder))
            breaches.append(QStringLiteral("the folder %1 is missing").arg(folder));
    }
    // A QSet has no fixed order, so sorting makes the result repeatable.
    std::sort(breaches.begin(), breaches.end());
    return breaches;
}
