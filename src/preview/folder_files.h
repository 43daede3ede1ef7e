#pragma once

#include <QString>

// True when `path` names an existing directory (or a link to one); false
// when nothing is there, when it is a file, or when the test itself fails.
bool DirExists(const QString& path);

// Deletes the regular files in `folder` and its links themselves, never what
// a link points to; subfolders and their contents stay. A file that cannot
// be deleted is left and the rest still go.
void DeleteFilesIn(const QString& folder);
