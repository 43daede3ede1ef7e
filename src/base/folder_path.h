#pragma once

#include <QString>

// `path` as the file system names it. Qt takes any path that starts with
// ':' for one of its built-in resources, so such a path (a bank named
// ":RAM1.PCM" in the current folder) gets "./" in front.
QString FileSystemPath(const QString& path);

// The path of the file `name` inside `folder`, joined as text: QDir::filePath
// takes a name that starts with ':' for a resource and returns it alone.
QString PathInFolder(const QString& folder, const QString& name);
