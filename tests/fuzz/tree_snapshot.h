#pragma once

#include <QByteArray>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

// Everything below a folder, by path relative to it: each file with its
// bytes, each link with its target (never followed) and each folder; a
// pipe or device counts as a file and is never opened.
struct TreeSnapshot {
    QMap<QString, QByteArray> files;
    QMap<QString, QString> links;
    QSet<QString> folders;
};

TreeSnapshot SnapshotTree(const QString& root);

// How `actual` differs from `expected`; folders in `tolerated` may be
// there or not.
QStringList CompareTrees(const TreeSnapshot& actual, const TreeSnapshot& expected, const QSet<QString>& tolerated = {});
