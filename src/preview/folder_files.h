#pragma once

#include "base/error.h"
#include "files/file_system.h"

#include <QList>
#include <QString>

#include <functional>

// True when `path` names an existing directory (or a link to one); false
// when nothing is there, when it is a file, or when the test itself fails.
bool DirExists(const QString& path);

// Deletes the regular files in `folder` and its links themselves, never what
// a link points to; subfolders and their contents stay. The folder is one
// the program makes for itself, the last `ownNames` names of its path its
// own (see OpenOwnFolder): whatever stands at one of them and is not a
// folder goes as a name, never followed, and leaves nothing to delete. A
// file that cannot be deleted is left, with the reason, and the rest still
// go; a missing folder has nothing to delete.
QList<Error> DeleteFilesIn(const QString& folder, int ownNames, FileSystem& files = SystemFiles());
// The same for the names `chosen` takes, the others staying too.
QList<Error> DeleteFilesIn(const QString& folder, int ownNames,
                           const std::function<bool(const QByteArray& name)>& chosen,
                           FileSystem& files = SystemFiles());
